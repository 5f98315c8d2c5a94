// Speed of the edit canvas at 505 x 425: one drag step among overlapping figures (also with an
// onion skin of three previous frames and the next, and as shown at a zoom), a full redraw of a
// crowded frame, Next Frame with its thumbnail, and 100 in-betweens of crowded frames with their
// thumbnails.
#include "SilentEditor.h"
#include "windows/CanvasView.h"
#include "editor/Editor.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An editor whose edited frame holds `count` Stickmen, all over one another at the centre.
std::unique_ptr<TEditor> CrowdedEditor(TInteraction& ui, int count)
{
    EnsureBenchApplication();
    auto editor = std::make_unique<TEditor>(ui);
    for (int i = 1; i < count; ++i)
        editor->AddFigure(1);
    return editor;
}

// Takes the left hand of the front figure and swings it back and forth, a step per iteration.
void SwingFrontHand(benchmark::State& state, TEditor& editor)
{
    const TFigure& front = editor.EditedFigures()[editor.EditedFigures().Count() - 1];
    const TFloatPoint hand = front.Points()[5];
    editor.MouseDown(TPoint{static_cast<int>(hand.X + 0.5f), static_cast<int>(hand.Y + 0.5f)});
    if (editor.DragTarget() < 0)
        state.SkipWithError("no handle taken");
    int step = 0;
    for (auto _ : state) {
        editor.MouseMove(TPoint{150 + (step % 40) * 3, 120 + (step % 17) * 4});
        ++step;
    }
    editor.MouseUp();
}

// Turns every figure of the edited frame a little and moves it, so that stored frames differ.
void ShiftEditedFigures(TEditor& editor, int dx)
{
    const int count = editor.EditedFigures().Count();
    for (int i = count - 1; i >= 0; --i) {
        const TFloatPoint root = editor.EditedFigures()[i].Points()[0];
        const TPoint at{static_cast<int>(root.X + 0.5f), static_cast<int>(root.Y + 0.5f)};
        editor.MouseDown(at);
        editor.MouseMove(TPoint{at.X + dx, at.Y + (i % 7)});
        editor.MouseUp();
    }
}

void BM_DragStepWith50OverlappingStickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50);
    SwingFrontHand(state, *editor);
}
BENCHMARK(BM_DragStepWith50OverlappingStickmen)->Unit(benchmark::kMicrosecond);

// The same drag on stored frame 3 of 5, with the onion skin showing frames 0, 1 and 2 and 4.
void BM_DragStepWith50OverlappingStickmenAndOnionSkin(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50);
    for (int i = 0; i < 5; ++i) {
        editor->NextFrame();
        ShiftEditedFigures(*editor, 12);
    }
    editor->FrameClick(3);
    editor->SetOnionSkin(TOnionSkin{3, true});
    SwingFrontHand(state, *editor);
}
BENCHMARK(BM_DragStepWith50OverlappingStickmenAndOnionSkin)->Unit(benchmark::kMicrosecond);

// The same drag step as the person sees it on a zoomed canvas: the editor's partial redraw,
// then the changed part of the canvas painted enlarged into the control's picture, as the
// control's paint event does. Argument: the zoom in percent.
void BM_DragStepZoomedWith50Stickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50);
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    const QImage& canvas = editor->Canvas().Image();
    QImage shown(static_cast<int>(canvas.width() * zoom), static_cast<int>(canvas.height() * zoom),
                 QImage::Format_RGB32);
    shown.fill(Qt::white);
    const TFigure& front = editor->EditedFigures()[49];
    const TFloatPoint hand = front.Points()[5];
    editor->MouseDown(TPoint{static_cast<int>(hand.X + 0.5f), static_cast<int>(hand.Y + 0.5f)});
    if (editor->DragTarget() < 0)
        state.SkipWithError("no handle taken");
    editor->Canvas().TakeChangedRegion();
    int step = 0;
    for (auto _ : state) {
        editor->MouseMove(TPoint{150 + (step % 40) * 3, 120 + (step % 17) * 4});
        // The control repaints the part of it showing the changed region (UpdateCanvasArea), as
        // its paint event is given it.
        const QRegion area =
            TCanvasView::ViewArea(editor->Canvas().TakeChangedRegion(), zoom).intersected(QRegion(shown.rect()));
        QPainter painter(&shown);
        TCanvasView::PaintCanvas(painter, canvas, area, zoom);
        ++step;
    }
    editor->MouseUp();
}
BENCHMARK(BM_DragStepZoomedWith50Stickmen)->Arg(100)->Arg(200)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_DrawFiguresWith255Stickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 255);
    for (auto _ : state)
        editor->DrawFigures();
}
BENCHMARK(BM_DrawFiguresWith255Stickmen)->Unit(benchmark::kMillisecond);

void BM_NextFrameWithThumbnail(benchmark::State& state)
{
    TSilentInteraction ui;
    EnsureBenchApplication();
    auto editor = std::make_unique<TEditor>(ui);
    int frames = 0;
    for (auto _ : state) {
        editor->NextFrame();
        // The strip shows the new frame at once, which makes its thumbnail.
        benchmark::DoNotOptimize(editor->Thumbnail(editor->FrameCount() - 1));
        // Keep memory flat: start again now and then, outside the timing.
        if (++frames == 500) {
            state.PauseTiming();
            editor = std::make_unique<TEditor>(ui);
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_NextFrameWithThumbnail)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// Two stored frames of 255 Stickmen in different poses; each iteration inserts 100 in-betweens
// between them through the timeline, thumbnails included.
void BM_100InBetweensOf255StickmenWithThumbnails(benchmark::State& state)
{
    TSilentInteraction ui;
    ui.inBetweens = TInteraction::TInBetweenChoice{100, TEasing::InOut};
    std::unique_ptr<TEditor> editor;
    for (auto _ : state) {
        state.PauseTiming();
        editor = CrowdedEditor(ui, 255);
        editor->NextFrame();
        ShiftEditedFigures(*editor, 60);
        editor->NextFrame();
        editor->FramePopup(0);
        state.ResumeTiming();
        editor->InsertInBetweens();
    }
    if (editor && editor->FrameCount() != 102)
        state.SkipWithError("in-betweens not inserted");
}
BENCHMARK(BM_100InBetweensOf255StickmenWithThumbnails)->Unit(benchmark::kMillisecond);

}  // namespace
