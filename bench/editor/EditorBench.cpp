// Speed of the edit canvas at 505 x 425: one drag step among overlapping figures, a full
// redraw of a crowded frame, and Next Frame with its thumbnail.
#include "editor/Editor.h"
#include "editor/Interaction.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TSilentInteraction : public TInteraction {
public:
    void ShowMessage(const QString&) override {}
    bool AskYesNo(const QString&, TQuestionKind) override { return false; }
    std::optional<QString> OpenFile(const TOpenRequest&) override { return std::nullopt; }
    QStringList OpenFiles(const TOpenRequest&) override { return {}; }
    std::optional<TSaveAnswer> SaveFile(const TSaveRequest&) override { return std::nullopt; }
    std::optional<TColor> ChooseColor(TColor) override { return std::nullopt; }
    std::optional<QString> PromptText(const QString&, const QString&, const QString&) override { return std::nullopt; }
    void OpenExternally(const QString&) override {}
};

void EnsureApplication()
{
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        new QGuiApplication(argc, argv);
    }
}

// An editor whose edited frame holds `count` Stickmen, all over one another at the centre.
std::unique_ptr<TEditor> CrowdedEditor(TInteraction& ui, int count)
{
    EnsureApplication();
    auto editor = std::make_unique<TEditor>(ui);
    for (int i = 1; i < count; ++i)
        editor->AddFigure(1);
    return editor;
}

void BM_DragStepWith50OverlappingStickmen(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = CrowdedEditor(ui, 50);
    // Take the left hand of the front figure and swing it back and forth.
    const TFigure& front = editor->EditedFigures()[49];
    const TFloatPoint hand = front.Points[5];
    editor->MouseDown(TPoint{static_cast<int>(hand.X + 0.5f), static_cast<int>(hand.Y + 0.5f)});
    if (editor->DragTarget() < 0)
        state.SkipWithError("no handle taken");
    int step = 0;
    for (auto _ : state) {
        editor->MouseMove(TPoint{150 + (step % 40) * 3, 120 + (step % 17) * 4});
        ++step;
    }
    editor->MouseUp();
}
BENCHMARK(BM_DragStepWith50OverlappingStickmen)->Unit(benchmark::kMicrosecond);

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
    EnsureApplication();
    auto editor = std::make_unique<TEditor>(ui);
    int frames = 0;
    for (auto _ : state) {
        editor->NextFrame();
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
