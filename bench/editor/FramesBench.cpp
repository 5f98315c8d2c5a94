// The timeline's frame commands in a 10,000-frame project, through the editor object. Targets:
// select all and duplicate at most 150 ms and under 100 MB more memory, paste of 1,000 frames at
// most 50 ms, moving 1,000 frames at most 20 ms; undo of each no slower than the command
// (the "undo_ms" counter).
#include "SilentEditor.h"

#include "editor/Editor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <malloc.h>
#include <memory>

namespace {

void SelectRange(TEditor& editor, int first, int last)
{
    editor.ClearFrameSelection();
    editor.ToggleFrameSelection(first);
    editor.ExtendSelectionTo(last);
}

template <typename Action>
double Seconds(Action action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `command` per iteration and the undo after it in the "undo_ms" counter.
template <typename Prepare, typename Command>
void CommandAndUndo(benchmark::State& state, TEditor& editor, Prepare prepare, Command command)
{
    double undo = 0;
    for (auto _ : state) {
        prepare();
        state.SetIterationTime(Seconds(command));
        undo += Seconds([&] { editor.Undo(); });
    }
    state.counters["undo_ms"] = undo * 1000 / static_cast<double>(state.iterations());
}

void BM_SelectAllAndDuplicate10000Frames(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    CommandAndUndo(state, *editor, [] {}, [&] {
        editor->SelectAllFrames();
        editor->DuplicateFrames();
    });
}
BENCHMARK(BM_SelectAllAndDuplicate10000Frames)->UseManualTime()->Unit(benchmark::kMillisecond);

// The heap the duplicate adds, project and undo step together, as glibc counts it (small
// blocks and mapped ones). A fresh editor each time, so no undone step is freed meanwhile.
size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_MemoryOfDuplicating10000Frames(benchmark::State& state)
{
    TSilentInteraction ui;
    for (auto _ : state) {
        auto editor = EditorWithManyFrames(ui);
        editor->SelectAllFrames();
        const size_t before = HeapInUse();
        editor->DuplicateFrames();
        const size_t after = HeapInUse();
        state.counters["added_MB"] = static_cast<double>(after - before) / (1 << 20);
    }
}
BENCHMARK(BM_MemoryOfDuplicating10000Frames)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Paste1000FramesInto10000(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    SelectRange(*editor, 2000, 2999);
    editor->CopyFrames();
    editor->FrameClick(5000);
    CommandAndUndo(state, *editor, [] {}, [&] { editor->PasteFrames(); });
}
BENCHMARK(BM_Paste1000FramesInto10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Move1000FramesIn10000(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    CommandAndUndo(state, *editor, [&] { SelectRange(*editor, 6000, 6999); },
                   [&] { editor->MoveFramesBefore(100); });
}
BENCHMARK(BM_Move1000FramesIn10000)->UseManualTime()->Unit(benchmark::kMillisecond);

// Every tenth frame: the moved frames come from 1,000 places.
void BM_MoveScattered1000FramesIn10000(benchmark::State& state)
{
    TSilentInteraction ui;
    auto editor = EditorWithManyFrames(ui);
    CommandAndUndo(state, *editor,
                   [&] {
                       editor->ClearFrameSelection();
                       for (int i = 5; i < ManyFrames; i += 10)
                           editor->ToggleFrameSelection(i);
                   },
                   [&] { editor->MoveFramesBefore(0); });
}
BENCHMARK(BM_MoveScattered1000FramesIn10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
