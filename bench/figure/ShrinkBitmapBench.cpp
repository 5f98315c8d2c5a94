/*
 * Times ShrinkBitmap reducing a random 2020 x 1700 RGB888 frame by a factor of 4 into a 505 x 425
 * one. It reports source pixels per second.
 */
#include "figure/ShrinkBitmap.h"

#include <benchmark/benchmark.h>

#include <random>

// A 2020 x 1700 frame (an export at four times the usual size) shrunk by 4.
static void BM_ShrinkBitmapFactor4(benchmark::State& state)
{
    QImage source(2020, 1700, QImage::Format_RGB888);
    std::mt19937 rng(1);
    for (int y = 0; y < source.height(); ++y) {
        uchar* row = source.scanLine(y);
        // RGB888 stores three bytes per pixel, so a row holds 6060 bytes to fill.
        for (int x = 0; x < source.width() * 3; ++x)
            row[x] = static_cast<uchar>(rng());
    }
    QImage dest(505, 425, QImage::Format_RGB888);
    for (auto _ : state) {
        ShrinkBitmap(source, dest, 4);
        benchmark::DoNotOptimize(dest.constBits());
    }
    state.counters["src_pixels_per_s"] = benchmark::Counter(
        static_cast<double>(source.width()) * source.height() * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShrinkBitmapFactor4)->Unit(benchmark::kMillisecond);
