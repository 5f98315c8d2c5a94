// The history and crash recovery: undo and redo of a drag in a 10,000-frame project (target
// 1 ms each), the memory of 1,000 drag steps on one Stickman (target 1 MB) and the time an
// autosave of a 10,000-frame project holds the user-interface thread (target 16 ms).
#include "SilentEditor.h"

#include "editor/Autosave.h"
#include "editor/Editor.h"
#include "project/RecoveryStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <memory>

namespace {

TPoint RootOf(const TEditor& editor)
{
    const TFloatPoint root = editor.EditedFigures()[0].Points()[0];
    return TPoint{static_cast<int>(root.X + 0.5f), static_cast<int>(root.Y + 0.5f)};
}

void DragRoot(TEditor& editor, int dx)
{
    const TPoint root = RootOf(editor);
    editor.MouseDown(root);
    editor.MouseMove(TPoint{root.X + dx / 2, root.Y + 1});
    editor.MouseMove(TPoint{root.X + dx, root.Y});
    editor.MouseUp();
}

template <typename Action>
double Seconds(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_UndoDragIn10000Frames(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    DragRoot(*editor, 30);
    for (auto _ : state) {
        state.SetIterationTime(Seconds([&] { editor->Undo(); }));
        editor->Redo();
    }
}
BENCHMARK(BM_UndoDragIn10000Frames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RedoDragIn10000Frames(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    DragRoot(*editor, 30);
    for (auto _ : state) {
        editor->Undo();
        state.SetIterationTime(Seconds([&] { editor->Redo(); }));
    }
}
BENCHMARK(BM_RedoDragIn10000Frames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The heap the history holds after 1,000 drags of one Stickman, as glibc counts it.
void BM_MemoryOf1000DragSteps(benchmark::State& state)
{
    TSilentInteraction ui;
    EnsureBenchApplication();
    for (auto _ : state) {
        auto editor = std::make_unique<TEditor>(ui);
        DragRoot(*editor, 2);  // the canvas's own buffers are in place before counting
        editor->Undo();
        const size_t before = mallinfo2().uordblks;
        for (int i = 0; i < 1000; ++i)
            DragRoot(*editor, i % 2 == 0 ? 3 : -2);
        const size_t after = mallinfo2().uordblks;
        state.counters["history_bytes"] = static_cast<double>(after - before);
        state.counters["steps"] = editor->History().Count();
    }
}
BENCHMARK(BM_MemoryOf1000DragSteps)->Iterations(3)->Unit(benchmark::kMillisecond);

// What an autosave costs the user-interface thread: the content made from the project; the
// compression and the write run on the store's thread and are waited for outside the timing.
void BM_AutosaveOf10000FramesOnTheUiThread(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    QTemporaryDir folder;
    TRecoveryStore store(folder.filePath(QStringLiteral("recovery")));
    TAutosave autosave(*editor, store);
    int step = 0;
    for (auto _ : state) {
        DragRoot(*editor, ++step % 2 == 0 ? 3 : -3);
        autosave.EditorChanged();
        state.SetIterationTime(Seconds([&] { autosave.WriteNow(); }));
        store.WaitForWrites();
    }
}
BENCHMARK(BM_AutosaveOf10000FramesOnTheUiThread)->UseManualTime()->Unit(benchmark::kMillisecond);

// For comparison: the whole write, compression included, as it runs on the store's thread.
void BM_AutosaveOf10000FramesWholeWrite(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    QTemporaryDir folder;
    TRecoveryStore store(folder.filePath(QStringLiteral("recovery")));
    TAutosave autosave(*editor, store);
    int step = 0;
    for (auto _ : state) {
        DragRoot(*editor, ++step % 2 == 0 ? 3 : -3);
        autosave.EditorChanged();
        state.SetIterationTime(Seconds([&] {
            autosave.WriteNow();
            store.WaitForWrites();
        }));
    }
}
BENCHMARK(BM_AutosaveOf10000FramesWholeWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
