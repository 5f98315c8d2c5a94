/*
 * Implements the timeline's frame commands. Each one checks its frame list and limits first, then
 * builds one change (parked, moved, reversed or swapped frames) and applies it through ApplyInto,
 * so the change's effects gather in the returned edit. When frame indices shift, KeepClipsOnFrames
 * adds a sound-clip change built from a map of old to new frame index. The edit holds its changes
 * in the order they were applied. A command that would change nothing returns an empty edit.
 */
#include "project/FrameCommands.h"

#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/SoundChanges.h"

#include <cstdint>
#include <limits>

namespace {

// The file format counts frames in a signed 32-bit number.
constexpr qint64 MaxFrameCount = std::numeric_limits<int32_t>::max();

// Applies a change made before the fact and keeps it for the history.
void ApplyInto(TFrameEdit& edit, TProject& project, std::unique_ptr<TProjectChange> change)
{
    // Apply runs before the change is kept, so a throwing Apply never leaves the change in the
    // edit. Effects of every change in the edit gather in the same Effects.
    change->Apply(project, edit.Effects);
    edit.Changes.push_back(std::move(change));
}

}  // namespace

// FrameRange(3, 5) gives {3, 4, 5}; a last below first gives an empty list.
TFrameList FrameRange(int first, int last)
{
    TFrameList frames;
    for (int i = first; i <= last; ++i)
        frames.push_back(i);
    return frames;
}

void CheckFrameList(const TProject& project, const TFrameList& frames)
{
    if (frames.empty())
        throw KeltoError(NoFramesChosenMessage);
    for (size_t i = 0; i < frames.size(); ++i) {
        // A frame must lie in 0 .. count - 1 and be greater than the one before it, which rejects
        // both repeats and descending order. The message counts from 1, so a bad index 4 is
        // reported as frame 5.
        const bool inside = frames[i] >= 0 && frames[i] < project.FrameCount();
        if (!inside || (i > 0 && frames[i] <= frames[i - 1]))
            throw KeltoError(QStringLiteral("there is no stored frame %1").arg(frames[i] + 1));
    }
}

void CheckCanAddFrames(const TProject& project, qint64 count)
{
    // The subtraction form cannot overflow. With 2147483640 frames, 7 more pass and 8 fail (8 >
    // 2147483647 - 2147483640 = 7).
    if (count > MaxFrameCount - project.FrameCount())
        throw KeltoError(TooManyFramesMessage);
}

void KeepClipsOnFrames(TFrameEdit& edit, TProject& project, int framesBefore, const std::function<int(int)>& frameAfter)
{
    // A null result from ClipsFollowFrames adds nothing to the edit.
    if (auto change = ClipsFollowFrames(project, framesBefore, frameAfter))
        edit.Changes.push_back(std::move(change));
}

TFrameEdit DeleteFrames(TProject& project, const TFrameList& frames)
{
    CheckFrameList(project, frames);
    // The count is read before the change, because the clip mapping starts from the frame count as
    // it was.
    const int count = project.FrameCount();
    TFrameEdit edit;
    ApplyInto(edit, project, std::make_unique<TFramesParked>(frames, false, std::vector<TFigures>{}, std::vector<uint16_t>{}));
    // The lambda holds `frames` by reference; it is only used inside this call, while `frames` is
    // alive.
    KeepClipsOnFrames(edit, project, count, [&](int frame) { return PlaceAfterRemoval(frames, frame); });
    return edit;
}

TFrameEdit DuplicateFrames(TProject& project, const TFrameList& frames)
{
    CheckFrameList(project, frames);
    // The size is widened to qint64 so that the comparison in CheckCanAddFrames stays exact.
    CheckCanAddFrames(project, static_cast<qint64>(frames.size()));
    std::vector<TFigures> copies;
    std::vector<uint16_t> repeats;
    copies.reserve(frames.size());
    repeats.reserve(frames.size());
    for (const int index : frames) {
        // Figures and repeat counts are copied out before the change, which takes ownership of
        // both vectors.
        copies.push_back(project.Frames[static_cast<size_t>(index)]);
        repeats.push_back(project.FrameRepeats[static_cast<size_t>(index)]);
    }
    const int count = project.FrameCount();
    // The copies go as one block right after the last listed frame. For frames {2, 5, 6}, `at` is
    // {7, 8, 9}, so the copies stay in order even when the originals are apart.
    const TFrameList at = FrameRange(frames.back() + 1, frames.back() + static_cast<int>(frames.size()));
    TFrameEdit edit;
    ApplyInto(edit, project, std::make_unique<TFramesParked>(at, true, std::move(copies), std::move(repeats)));
    KeepClipsOnFrames(edit, project, count, [&](int frame) { return IndexAfterInsertion(at, frame); });
    return edit;
}

TFrameEdit MoveFrames(TProject& project, const TFrameList& frames, int before)
{
    CheckFrameList(project, frames);
    // `before` may equal the frame count, which means the end of the timeline.
    if (before < 0 || before > project.FrameCount())
        throw KeltoError(QStringLiteral("there is no stored frame %1 to move the frames before").arg(before + 1));
    TFrameEdit edit;
    // This runs after the checks, so bad input still throws. A move that changes nothing records
    // neither a change nor a clip update.
    if (MoveChangesNothing(frames, before))
        return edit;
    const int count = project.FrameCount();
    ApplyInto(edit, project, std::make_unique<TFramesMoved>(frames, before));
    KeepClipsOnFrames(edit, project, count, [&](int frame) { return IndexAfterMove(frames, before, frame); });
    return edit;
}

bool MoveChangesNothing(const TFrameList& frames, int before)
{
    if (frames.empty())
        return true;
    // The frames stand together when they form one unbroken run. {3, 4, 5} gives 5 - 3 + 1 = 3,
    // which equals the size; {3, 5} gives 3, which does not equal 2.
    const bool together = frames.back() - frames.front() + 1 == static_cast<int>(frames.size());
    return together && MovedFramesStart(frames, before) == frames.front();
}

TFrameEdit ReverseFrames(TProject& project, const TFrameList& frames)
{
    CheckFrameList(project, frames);
    TFrameEdit edit;
    // One frame reversed is itself, so nothing is recorded.
    if (frames.size() < 2)
        return edit;
    ApplyInto(edit, project, std::make_unique<TFramesReversed>(frames));
    return edit;
}

TFrameEdit CopyPoseToFrames(TProject& project, const TFigure& pose, int figureIndex, const TFrameList& frames)
{
    CheckFrameList(project, frames);
    TFrameList changed;
    std::vector<TFigures> after;
    for (const int index : frames) {
        const TFigures& frame = project.Frames[static_cast<size_t>(index)];
        // A frame whose figure list is too short, or whose figure there has another type, is
        // skipped rather than treated as an error.
        if (figureIndex < 0 || figureIndex >= frame.Count() || frame[figureIndex].TypeIndex != pose.TypeIndex)
            continue;
        // The figure's type is its only field besides its pose, and it is the same.
        TFigures posed = frame;
        posed[figureIndex] = pose;
        // A frame that already had this pose is skipped, so only real changes enter the swap.
        if (posed == frame)
            continue;
        changed.push_back(index);
        after.push_back(std::move(posed));
    }
    TFrameEdit edit;
    if (!changed.empty())
        ApplyInto(edit, project, std::make_unique<TFramesSwapped>(std::move(changed), std::move(after)));
    return edit;
}
