/*
 * Moves stored frames and their repeat counts within a project without copying them, and turns
 * each move into removal, insertion or replacement events for the timeline. Removal compacts the
 * frames left behind while collecting the taken ones in order; insertion grows the lists and fills
 * them from the end. Every frame list given must be ascending without repeats.
 */
#include "project/FrameChanges.h"

#include "project/Project.h"

#include <algorithm>
#include <utility>

namespace {

using TEvent = TChangeEffects::TFrameEvent;

// Count neighbouring indices starting at First.
struct TRun {
    int First;
    int Count;
};

// The list as runs of neighbouring frames, from the lowest.
std::vector<TRun> RunsOf(const TFrameList& at)
{
    // For [2, 3, 4, 7] the runs are (2, 3) and (7, 1).
    std::vector<TRun> runs;
    for (const int index : at) {
        if (!runs.empty() && runs.back().First + runs.back().Count == index)
            ++runs.back().Count;
        else
            runs.push_back(TRun{index, 1});
    }
    return runs;
}

// Removals are told from the highest run down, so that each index still holds when it is told.
void TellRemoved(const TFrameList& at, TChangeEffects& effects)
{
    const std::vector<TRun> runs = RunsOf(at);
    // Telling (7, 1) before (2, 3) keeps 7 a valid index; told the other way, it would already
    // have become 4.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        effects.Frames.push_back({TEvent::Removed, run->First, run->Count});
}

// Insertions from the lowest run up: each index counts the runs inserted below it.
void TellInserted(const TFrameList& at, TChangeEffects& effects)
{
    for (const TRun& run : RunsOf(at))
        effects.Frames.push_back({TEvent::Inserted, run.First, run.Count});
}

// Takes the frames at `at` out of the project in one pass, appending them to `frames`.
void TakeFrames(TProject& project, const TFrameList& at, std::vector<TFigures>& frames, std::vector<uint16_t>& repeats)
{
    if (at.empty())
        return;
    frames.reserve(frames.size() + at.size());
    repeats.reserve(repeats.size() + at.size());
    size_t next = 0;
    // Nothing below the first taken frame moves. For frames A B C D E and at = [1, 3], B and D are
    // appended to `frames` and the project keeps A C E.
    size_t write = static_cast<size_t>(at.front());
    for (size_t read = write; read < project.Frames.size(); ++read) {
        if (next < at.size() && static_cast<size_t>(at[next]) == read) {
            frames.push_back(std::move(project.Frames[read]));
            repeats.push_back(project.FrameRepeats[read]);
            ++next;
        } else {
            project.Frames[write] = std::move(project.Frames[read]);
            project.FrameRepeats[write] = project.FrameRepeats[read];
            ++write;
        }
    }
    project.Frames.resize(write);
    project.FrameRepeats.resize(write);
}

// Puts `frames` into the project so that they stand at `at`, in one pass from the end.
void PutFrames(TProject& project, const TFrameList& at, std::vector<TFigures>& frames, std::vector<uint16_t>& repeats)
{
    if (at.empty())
        return;
    const size_t oldCount = project.Frames.size();
    // Room first: only the growing can fail, and it leaves the project as it was.
    project.Frames.reserve(oldCount + at.size());
    project.FrameRepeats.reserve(oldCount + at.size());
    project.Frames.resize(oldCount + at.size());
    project.FrameRepeats.resize(oldCount + at.size());
    // `read` walks the old frames down from the end while `write` fills every slot from the end
    // down to the first inserted index. For A C E with at = [1, 3] and frames B D, this writes E,
    // D, C, B into slots 4, 3, 2, 1. Each entry of `at` must lie below the new count.
    size_t read = oldCount;
    size_t next = at.size();
    for (size_t write = project.Frames.size(); write-- > static_cast<size_t>(at.front());) {
        if (next > 0 && static_cast<size_t>(at[next - 1]) == write) {
            --next;
            project.Frames[write] = std::move(frames[next]);
            project.FrameRepeats[write] = repeats[next];
        } else {
            --read;
            project.Frames[write] = std::move(project.Frames[read]);
            project.FrameRepeats[write] = project.FrameRepeats[read];
        }
    }
    // The taken frames are left moved-from; clearing them lets the next TakeFrames append into
    // empty holders.
    frames.clear();
    repeats.clear();
}

// How many entries of `at` lie below `index`.
int CountBelow(const TFrameList& at, int index)
{
    return static_cast<int>(std::lower_bound(at.begin(), at.end(), index) - at.begin());
}

TFrameList Block(int first, int count)
{
    TFrameList block(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        block[static_cast<size_t>(i)] = first + i;
    return block;
}

}  // namespace

// For at = [1, 3] and before = 5, two moved frames lie below 5, so they start at 3.
int MovedFramesStart(const TFrameList& at, int before) { return before - CountBelow(at, before); }

int IndexAfterMove(const TFrameList& at, int before, int index)
{
    const auto found = std::lower_bound(at.begin(), at.end(), index);
    if (found != at.end() && *found == index)
        return MovedFramesStart(at, before) + static_cast<int>(found - at.begin());
    const int below = static_cast<int>(found - at.begin());
    // With frames 0..5, at = [1, 3] and before = 5: frame 2 goes to 1, frame 4 to 2 and frame 5
    // stays at 5, while 1 and 3 go to 3 and 4.
    return index < before ? index - below : index - below + static_cast<int>(at.size());
}

int IndexAfterRemoval(const TFrameList& at, int index)
{
    const auto found = std::lower_bound(at.begin(), at.end(), index);
    if (found != at.end() && *found == index)
        return -1;
    return index - static_cast<int>(found - at.begin());
}

int PlaceAfterRemoval(const TFrameList& at, int index) { return index - CountBelow(at, index); }

int IndexAfterInsertion(const TFrameList& at, int index)
{
    // `at` holds indices after insertion, ascending, so each inserted index at or below the
    // running one pushes it up. With at = [1, 2], old frame 1 goes to 2, then to 3.
    for (const int inserted : at) {
        if (inserted > index)
            break;
        ++index;
    }
    return index;
}

// --- TFramesParked ---------------------------------------------------------------------------

TFramesParked::TFramesParked(TFrameList at, bool added, std::vector<TFigures> frames, std::vector<uint16_t> repeats)
    : at(std::move(at)), added(added), frames(std::move(frames)), repeats(std::move(repeats))
{
}

void TFramesParked::Apply(TProject& project, TChangeEffects& effects)
{
    if (added)
        PutIn(project, effects);
    else
        TakeOut(project, effects);
}

void TFramesParked::Revert(TProject& project, TChangeEffects& effects)
{
    if (added)
        TakeOut(project, effects);
    else
        PutIn(project, effects);
}

void TFramesParked::PutIn(TProject& project, TChangeEffects& effects)
{
    PutFrames(project, at, frames, repeats);
    TellInserted(at, effects);
}

void TFramesParked::TakeOut(TProject& project, TChangeEffects& effects)
{
    // TakeFrames appends to the held vectors, which PutFrames left empty, so the change holds the
    // frames only while the project lacks them.
    TakeFrames(project, at, frames, repeats);
    TellRemoved(at, effects);
}

// --- TFramesMoved ----------------------------------------------------------------------------

TFramesMoved::TFramesMoved(TFrameList at, int before) : at(std::move(at)), before(before) {}

void TFramesMoved::Apply(TProject& project, TChangeEffects& effects)
{
    std::vector<TFigures> moved;
    std::vector<uint16_t> repeats;
    TakeFrames(project, at, moved, repeats);
    // The removal is told before the moved frames go back in as one block, starting where
    // MovedFramesStart puts them.
    TellRemoved(at, effects);
    const TFrameList block = Block(MovedFramesStart(at, before), static_cast<int>(at.size()));
    PutFrames(project, block, moved, repeats);
    TellInserted(block, effects);
}

void TFramesMoved::Revert(TProject& project, TChangeEffects& effects)
{
    std::vector<TFigures> moved;
    std::vector<uint16_t> repeats;
    // Revert takes that same block out and puts the frames back at their old indices, so both
    // directions report a removal, then an insertion.
    const TFrameList block = Block(MovedFramesStart(at, before), static_cast<int>(at.size()));
    TakeFrames(project, block, moved, repeats);
    TellRemoved(block, effects);
    PutFrames(project, at, moved, repeats);
    TellInserted(at, effects);
}

// --- TFramesReversed and TFramesSwapped --------------------------------------------------------

void TFramesReversed::Apply(TProject& project, TChangeEffects& effects)
{
    // Pairs swap from both ends inward; an odd middle frame stays where it is and is not reported.
    for (size_t low = 0, high = at.size(); low + 1 < high; ++low, --high) {
        const auto a = static_cast<size_t>(at[low]);
        const auto b = static_cast<size_t>(at[high - 1]);
        std::swap(project.Frames[a], project.Frames[b]);
        std::swap(project.FrameRepeats[a], project.FrameRepeats[b]);
        effects.Frames.push_back({TEvent::Replaced, at[low], 1});
        effects.Frames.push_back({TEvent::Replaced, at[high - 1], 1});
    }
}

void TFramesSwapped::Apply(TProject& project, TChangeEffects& effects)
{
    for (size_t i = 0; i < at.size(); ++i) {
        // The whole frame swaps with other[i] while its repeat count stays. A second Apply puts
        // every frame back, and `other` again holds the new versions.
        std::swap(project.Frames[static_cast<size_t>(at[i])], other[i]);
        effects.Frames.push_back({TEvent::Replaced, at[i], 1});
    }
}
