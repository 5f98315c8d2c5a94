// Exports through a camera that moves and turns on every frame against the same exports with
// the default camera (first argument 0: default camera, 1: a camera that pans, zooms in and turns,
// 2: the same camera on every frame, which costs the drawing through the camera without changing
// what the encoders see from frame to frame, 3: a camera that pans and turns at 100 %; second
// argument 1 for a smooth project). The target: at most 1.1 x. A zoom in enlarges the figures,
// so the encoders have more to write whatever draws them: kind 3 against kind 0 is the camera's
// own cost, kind 1 against kind 2 the cost of moving it.
// The frame source's own time against the export's tells the drawing from the encoder's work.

#include "BenchProject.h"

#include "export/ApngExport.h"
#include "export/Export.h"
#include "export/FrameSource.h"
#include "gif/GIFImage.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// 30 frames of 505 x 425 with five Stickmen, seen through the camera of `kind` (see above).
void CameraProject(TProject& project, int64_t kind, int64_t smooth)
{
    FillBenchProject(project, 30);
    project.SmoothLines = smooth != 0;
    for (int f = 0; f < project.FrameCount() && kind != 0; ++f) {
        const int at = kind == 2 ? 10 : f;
        const double zoom = kind == 3 ? 1.0 : 1.0 + 0.05 * at;
        project.Frames[size_t(f)].Camera = TCamera{2.0 * at - 30, at - 15.0, zoom, 3.0 * at - 45};
    }
}

}  // namespace

// The frames every export reads: drawn and seen through the camera.
static void BM_FrameSourceThroughCamera(benchmark::State& state)
{
    TProject project;
    CameraProject(project, state.range(0), state.range(1));
    for (auto _ : state) {
        TFrameSource frames(project);
        while (frames.Next())
            benchmark::DoNotOptimize(frames.Image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * project.FrameCount());
}
BENCHMARK(BM_FrameSourceThroughCamera)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// The GIF with its optimisations (no merge benefit is lost to the camera: both walk).
static void BM_GifThroughCamera(benchmark::State& state)
{
    TProject project;
    CameraProject(project, state.range(0), state.range(1));
    TGifOptions options;
    for (auto _ : state) {
        const auto image = BuildGif(project, options);
        benchmark::DoNotOptimize(image->SaveToBytes());
    }
    state.SetItemsProcessed(state.iterations() * project.FrameCount());
}
BENCHMARK(BM_GifThroughCamera)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// An animated PNG written to a file.
static void BM_ApngThroughCamera(benchmark::State& state)
{
    TProject project;
    CameraProject(project, state.range(0), state.range(1));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("walk.png"));
    for (auto _ : state)
        ExportApng(project, path, TApngOptions{}, {});
    state.SetItemsProcessed(state.iterations() * project.FrameCount());
}
BENCHMARK(BM_ApngThroughCamera)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMillisecond);

// Playback through the camera: one frame of 255 Stickmen drawn through a turned camera at the
// canvas pane's size (the canvas at 100 %) must take well under the 40 ms of a frame at 25 frames
// a second (first argument: camera, second: smooth).
static void BM_PlaybackFrameThroughCamera(benchmark::State& state)
{
    TProject project;
    FillBenchProject(project, 1, 505, 425, 255);
    project.SmoothLines = state.range(1) != 0;
    TFigures frame = project.Frames[0];
    if (state.range(0))
        frame.Camera = TCamera{20, -10, 1.8, 25};
    QImage canvas = NewCanvas(505, 425);
    TCameraView view;
    const TFrameLook look = FrameLookOf(project);
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawSeenFrame(canvas, project, frame, look, view).constBits());
}
BENCHMARK(BM_PlaybackFrameThroughCamera)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
