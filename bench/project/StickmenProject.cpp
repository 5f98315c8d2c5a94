/*
 * Builds the benchmark project from a fixed seed, placing each Stickman at a random offset within
 * ±200. It then appends `frames` frames, each after every figure turns one of segments 0 to 9 by
 * up to ±0.5 and steps −1, 0 or +1 in x. It returns both the uncompressed project data and the
 * file bytes.
 */
#include "StickmenProject.h"

#include "core/Compression.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <random>

TStickmenProject MakeStickmenProject(int frames, int figures)
{
    TProject project;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> turn(-0.5, 0.5);
    std::uniform_int_distribution<int> place(0, 400);
    TFigures frame;
    for (int i = 0; i < figures; ++i) {
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[i].MoveBy(TFloatPoint{static_cast<float>(place(random) - 200), static_cast<float>(place(random) - 200)});
    }
    for (int f = 0; f < frames; ++f) {
        for (TFigure& figure : frame.Items) {
            figure.RotateSegment(project.FigureTypes, static_cast<int>(random() % 10), turn(random));
            figure.MoveBy(TFloatPoint{static_cast<float>(random() % 3) - 1, 0});
        }
        // Each frame is appended with the poses it holds at that point, so every frame builds on
        // the one before.
        project.AppendFrame(frame, 1);
    }
    TStickmenProject result;
    result.Data = ProjectData(project);
    result.File = ProjectFileBytes(project);
    return result;
}
