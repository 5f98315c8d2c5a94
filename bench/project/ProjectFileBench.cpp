// Project files of 10,000 frames with 10 Stickmen each. Loading is compared with inflating the
// same file alone, saving with zlib level-9 compression of the same uncompressed bytes, both in
// the same run; the ratios are printed as counters of the load and save benchmarks.
// Memory: the heap in use (glibc mallinfo2) before and after a load, against the size of the
// uncompressed data.
#include "StickmenProject.h"

#include "project/Project.h"
#include "project/ProjectFile.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <zlib.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int FrameCount = 10000;
constexpr int FiguresPerFrame = 10;

using Files = TStickmenProject;

const Files& TestFiles()
{
    static const Files files = MakeStickmenProject(FrameCount, FiguresPerFrame);
    return files;
}

// Process CPU time: the machine is shared, and wall time would measure the neighbours.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

double Seconds(const std::function<void()>& work, int repeats)
{
    const double start = CpuSeconds();
    for (int i = 0; i < repeats; ++i)
        work();
    return (CpuSeconds() - start) / repeats;
}

void InflateAlone(const Files& files)
{
    QByteArray out(files.Data.size(), '\0');
    uLongf length = static_cast<uLongf>(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(files.File.constData()),
               static_cast<uLong>(files.File.size()));
    benchmark::DoNotOptimize(out.data());
}

void DeflateAlone(const Files& files)
{
    QByteArray out(static_cast<qsizetype>(compressBound(static_cast<uLong>(files.Data.size()))), '\0');
    uLongf length = static_cast<uLongf>(out.size());
    compress2(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(files.Data.constData()),
              static_cast<uLong>(files.Data.size()), 9);
    benchmark::DoNotOptimize(out.data());
}

void BM_InflateFileAlone(benchmark::State& state)
{
    const Files& files = TestFiles();
    for (auto _ : state)
        InflateAlone(files);
    state.counters["uncompressed_MB"] = files.Data.size() / 1e6;
    state.counters["file_MB"] = files.File.size() / 1e6;
}
BENCHMARK(BM_InflateFileAlone)->Unit(benchmark::kMillisecond);

// The project loader's own inflate (growing its buffer as the stream unfolds), for telling
// the inflate from the parsing in the load.
void BM_InflateProjectFile(benchmark::State& state)
{
    const Files& files = TestFiles();
    for (auto _ : state) {
        const QByteArray data = InflateProjectFile(files.File);
        benchmark::DoNotOptimize(data.data());
    }
}
BENCHMARK(BM_InflateProjectFile)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state)
{
    const Files& files = TestFiles();
    // Freeing a loaded project is not part of loading: it happens outside the timed part.
    for (auto _ : state) {
        auto project = LoadProjectFromBytes(files.File, 50);
        benchmark::DoNotOptimize(project.get());
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    // The peer measured again in the same run, for the ratio.
    std::vector<std::unique_ptr<TProject>> loaded;
    const double load = Seconds([&] { loaded.push_back(LoadProjectFromBytes(files.File, 50)); }, 3);
    loaded.clear();
    const double inflate = Seconds([&] { InflateAlone(files); }, 3);
    state.counters["load_over_inflate"] = load / inflate;

    const size_t before = mallinfo2().uordblks;
    auto project = LoadProjectFromBytes(files.File, 50);
    const size_t after = mallinfo2().uordblks;
    state.counters["heap_MB"] = static_cast<double>(after - before) / 1e6;
    state.counters["heap_over_data"] = static_cast<double>(after - before) / files.Data.size();
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

void BM_DeflateLevel9Alone(benchmark::State& state)
{
    const Files& files = TestFiles();
    for (auto _ : state)
        DeflateAlone(files);
}
BENCHMARK(BM_DeflateLevel9Alone)->Unit(benchmark::kMillisecond);

void BM_SaveProjectToMemory(benchmark::State& state)
{
    const Files& files = TestFiles();
    const auto project = LoadProjectFromBytes(files.File, 50);
    auto save = [&] {
        const QByteArray file = ProjectFileBytes(*project);
        benchmark::DoNotOptimize(file.data());
    };
    for (auto _ : state)
        save();
    const double saving = Seconds(save, 2);
    const double deflate = Seconds([&] { DeflateAlone(files); }, 2);
    state.counters["save_over_deflate9"] = saving / deflate;
}
BENCHMARK(BM_SaveProjectToMemory)->Unit(benchmark::kMillisecond);

}  // namespace
