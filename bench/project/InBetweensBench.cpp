// The in-betweens operation alone: 100 frames between two frames of 255 Stickmen, posed
// differently (the editor benchmark times the same with the timeline's thumbnails).
#include "project/InBetweens.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_100InBetweensOf255Stickmen(benchmark::State& state)
{
    TProject project;
    // The fixed seed gives the same placements and turns in every run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> turn(-1.5, 1.5);
    std::uniform_int_distribution<int> place(-200, 200);
    TFigures a;
    TFigures b;
    for (int i = 0; i < TProject::MaxFiguresPerFrame; ++i) {
        a.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        // Each frame-b figure is a copy of its frame-a figure, moved by up to ±200 on each axis
        // and turned by up to ±1.5 on every segment.
        TFigure moved = a.Items.back();
        moved.MoveBy(TFloatPoint{static_cast<float>(place(random)), static_cast<float>(place(random))});
        for (int segment = 0; segment < static_cast<int>(moved.Angles.size()); ++segment)
            moved.RotateSegment(project.FigureTypes, segment, turn(random));
        b.Items.push_back(moved);
    }
    for (auto _ : state) {
        // All 100 in-between frames are rebuilt with InOut easing on each iteration.
        std::vector<TFigures> frames = MakeInBetweens(project.FigureTypes, a, b, 100, TEasing::InOut);
        benchmark::DoNotOptimize(frames.data());
    }
}
BENCHMARK(BM_100InBetweensOf255Stickmen)->Unit(benchmark::kMillisecond);

}  // namespace
