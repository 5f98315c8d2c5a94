#include "BenchProject.h"

#include "export/Export.h"
#include "gif/GIFImage.h"
#include "project/Project.h"

#include <benchmark/benchmark.h>

// Building the GIF of 30 frames of 505 x 425 with five Stickmen each, all optimisations on,
// and the file bytes; reported per frame.
static void BM_BuildGif(benchmark::State& state)
{
    TProject project;
    FillBenchProject(project, 30);
    TGifOptions options;
    options.Delay = 5;
    options.Shrink = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto image = BuildGif(project, options);
        benchmark::DoNotOptimize(image->SaveToBytes());
    }
    state.SetItemsProcessed(state.iterations() * project.FrameCount());
}
BENCHMARK(BM_BuildGif)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
