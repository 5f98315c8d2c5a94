// Speed of the edit canvas at 505 x 425: one drag step among overlapping figures (also with an
// onion skin of three previous frames and the next, and as shown at a zoom), a full redraw of a
// crowded frame (Stickmen, or styled figures of the library), Next Frame with its thumbnail, and
// 100 in-betweens of crowded frames with their thumbnails.
//
// The drag and redraw benchmarks run in both looks, named by their "smooth" argument: 0 draws
// by the pixel rules (a project opened from an old file), 1 in smooth lines (a new project).
#include "SilentEditor.h"
#include "windows/CanvasView.h"
#include "editor/Editor.h"
#include "figure/FigureType.h"
#include "project/Project.h"

#include "FigureLibrary.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An editor whose edited frame holds `count` Stickmen, all over one another at the centre,
// drawn in smooth lines or by the pixel rules.
std::unique_ptr<TEditor> CrowdedEditor(TInteraction& ui, int count, bool smooth = false)
{
    EnsureBenchApplication();
    auto editor = std::make_unique<TEditor>(ui);
    editor->SetSmoothLines(smooth);
    for (int i = 1; i < count; ++i)
        editor->AddFigure(1);
    return editor;
}

// An editor whose edited frame holds `count` figures of the library's styled types in turn
// (fills, coloured segments and circle insides), all over one another at the centre.
std::unique_ptr<TEditor> StyledCrowdEditor(TInteraction& ui, int count, bool smooth)
{
    EnsureBenchApplication();
    auto editor = std::make_unique<TEditor>(ui);
    editor->SetSmoothLines(smooth);
    editor->DeleteCurrentFigure();
    std::vector<int> styled;
    for (const TLibraryFigure& figure : FigureLibrary()) {
        auto type = std::make_unique<TFigureType>();
        figure.Build(*type);
        if (type->Styles.IsStyled())
            styled.push_back(editor->Project().FigureTypes.Add(std::move(type), figure.FileName));
    }
    for (int i = 0; i < count; ++i)
        editor->AddFigure(styled[static_cast<size_t>(i) % styled.size()]);
    return editor;
}

bool SmoothArgument(const benchmark::State& state, int index) { return state.range(index) != 0; }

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
    auto editor = CrowdedEditor(ui, 50, SmoothArgument(state, 0));
    SwingFrontHand(state, *editor);
}
BENCHMARK(BM_DragStepWith50OverlappingStickmen)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same drag on stored frame 3 of 5, with the onion skin showing frames 0, 1 and 2 and 4.
void BM_DragStepWith50OverlappingStickmenAndOnionSkin(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50, SmoothArgument(state, 0));
    for (int i = 0; i < 5; ++i) {
        editor->NextFrame();
        ShiftEditedFigures(*editor, 12);
    }
    editor->FrameClick(3);
    editor->SetOnionSkin(TOnionSkin{3, true});
    SwingFrontHand(state, *editor);
}
BENCHMARK(BM_DragStepWith50OverlappingStickmenAndOnionSkin)
    ->ArgName("smooth")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The control's paint event for `area` (control pixels): a pixel project's canvas enlarged, a
// smooth one's image (drawn by the editor at the view's scale) one image pixel per pixel.
void PaintShown(QPainter& painter, const TEditCanvas& canvas, const QRegion& area, double zoom)
{
    if (!canvas.Smooth()) {
        TCanvasView::PaintCanvas(painter, canvas.Image(), area, zoom);
        return;
    }
    QImage image = canvas.Image();
    image.setDevicePixelRatio(canvas.Scale() / zoom);
    painter.setClipRegion(area);
    painter.drawImage(QPoint(0, 0), image);
}

// The same drag step as the person sees it on a zoomed canvas: the editor's partial redraw,
// then the changed part of the canvas painted into the control's picture, as the control's
// paint event does. A smooth project is drawn by the editor at the zoom (the view tells it the
// scale), a pixel project at 100 % and enlarged. Arguments: the zoom in percent, smooth.
void BM_DragStepZoomedWith50Stickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50, SmoothArgument(state, 1));
    const double zoom = static_cast<double>(state.range(0)) / 100.0;
    editor->SetViewScale(zoom);
    const TEditCanvas& canvas = editor->Canvas();
    QImage shown(static_cast<int>(canvas.Width() * zoom), static_cast<int>(canvas.Height() * zoom),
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
        const double imageZoom = zoom / canvas.Scale();
        const QRegion area =
            TCanvasView::ViewArea(editor->Canvas().TakeChangedRegion(), imageZoom).intersected(QRegion(shown.rect()));
        QPainter painter(&shown);
        PaintShown(painter, canvas, area, zoom);
        ++step;
    }
    editor->MouseUp();
}
BENCHMARK(BM_DragStepZoomedWith50Stickmen)
    ->ArgNames({"zoom", "smooth"})
    ->ArgsProduct({{100, 200, 400}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_DrawFiguresWith255Stickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 255, SmoothArgument(state, 0));
    for (auto _ : state)
        editor->DrawFigures();
}
BENCHMARK(BM_DrawFiguresWith255Stickmen)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A full redraw of 255 figures of the library's styled types: dresses, car bodies and crowns
// filled, coloured segments and heads.
void BM_DrawFiguresWith255StyledFigures(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = StyledCrowdEditor(ui, 255, SmoothArgument(state, 0));
    if (editor->EditedFigures().Count() != 255)
        state.SkipWithError("figures missing");
    for (auto _ : state)
        editor->DrawFigures();
}
BENCHMARK(BM_DrawFiguresWith255StyledFigures)->ArgName("smooth")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
