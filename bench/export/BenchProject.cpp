/*
 * Builds the benchmark animation: each frame gets `figures` new Stickmen, each moved by its own
 * offset, with segments 2 to 9 turned by a sine swing in alternating directions and its bounds
 * recalculated, and the frame is then appended.
 */
#include "BenchProject.h"

#include "project/Project.h"

#include <cmath>

void FillBenchProject(TProject& project, int frameCount, int width, int height, int figures)
{
    project.AnimationWidth = width;
    project.AnimationHeight = height;
    for (int f = 0; f < frameCount; ++f) {
        TFigures frame;
        for (int k = 0; k < figures; ++k) {
            TFigure figure = project.NewFigure(TFigureTypeList::StickmanSlot);
            // Spread across the canvas, each walking at its own pace.
            const float dx = static_cast<float>((k - 2) * width / 6 + ((f * (k + 1)) % 40) - 20);
            const float dy = static_cast<float>((k % 2) * 20 - 10);
            figure.MoveBy({dx, dy});
            const double swing = 0.4 * std::sin(0.2 * f + k);
            for (int segment = 2; segment < 10; ++segment)
                figure.RotateSegment(project.FigureTypes, segment, segment % 2 ? swing : -swing);
            figure.Color = static_cast<TColor>(0x3F * k);
            figure.CalculateBounds(project.FigureTypes);
            frame.Items.push_back(figure);
        }
        project.AppendFrame(frame, 1);
    }
}
