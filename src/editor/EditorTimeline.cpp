// The timeline operations of the editor: appending, storing, choosing, inserting and deleting
// stored frames, with their thumbnails, the frame box and the frame label.
#include "editor/Editor.h"

#include "editor/Interaction.h"
#include "editor/Thumbnails.h"
#include "project/InBetweens.h"

#include <algorithm>

int TEditor::ThumbWidth() const { return ThumbWidthFor(project); }

// Every thumbnail has the same size, so the places follow from the index alone and the strip
// knows its whole width before any picture is made.
QRect TEditor::ThumbnailRect(int index) const
{
    const int width = ThumbWidth();
    return QRect(3 + index * (width + 3), 3, width, ThumbHeight);
}

QRect TEditor::BevelRect() const
{
    const int width = ThumbWidth();
    const int count = FrameCount();
    if (count == 0)
        return QRect(1, 1, ThumbHeight + 4, ThumbHeight + 4);
    if (bevelFrame >= 0 && bevelFrame < count) {
        const QRect thumb = ThumbnailRect(bevelFrame);
        return QRect(thumb.left() - 2, thumb.top() - 2, width + 5, ThumbHeight + 4);
    }
    const QRect last = ThumbnailRect(count - 1);
    return QRect(last.left() + width + 1, last.top() - 2, width + 5, ThumbHeight + 4);
}

void TEditor::SetRepeatValue(int value)
{
    TStep step(*this, QStringLiteral("Repeat"), RepeatStepKey);
    repeatValue = std::clamp(value, MinRepeat, MaxRepeat);
}

TEditor::TScroll TEditor::TakeScrollRequest()
{
    const TScroll request = scrollRequest;
    scrollRequest = TScroll::None;
    return request;
}

void TEditor::NextFrame()
{
    if (editedFrame >= 0) {
        // Going back to the end frame is a step only when the stored frame changed.
        TStep step(*this, QStringLiteral("Store Frame"), 0, false);
        StoreEditedFrame(true);
        return;
    }
    TStep step(*this, QStringLiteral("Next Frame"));
    project.AppendFrame(editedFigures, static_cast<uint16_t>(repeatValue));
    NoteChange(std::make_unique<TFramesInserted>(FrameCount() - 1, std::vector<TFigures>{editedFigures},
                                                 std::vector<uint16_t>{static_cast<uint16_t>(repeatValue)}));
    // The canvas keeps the same poses, now over the frame just appended as the ghost.
    DrawGhost();
    DrawFigures();
    thumbnails.Append(TThumbnailCache::TKind::Stored);
    bevelFrame = -1;
    scrollRequest = TScroll::ToEnd;
    ShowEditedFrameNumber();
    repeatValue = 1;
    MarkEndFrameFresh();
}

void TEditor::StoreEditedFrame(bool goToEnd)
{
    if (editedFrame < 0)
        return;
    // A step of its own when no action around it records one; going to the end frame alone is
    // no step.
    TStep step(*this, QStringLiteral("Store Frame"), 0, false);
    if (editedFrame >= FrameCount()) {
        editedFrame = -1;
        return;
    }
    const size_t index = static_cast<size_t>(editedFrame);
    const uint16_t repeat = static_cast<uint16_t>(repeatValue);
    // A frame read from a file holds no handles until posed; compared posed, an unchanged
    // frame is equal.
    project.Frames[index].Pose(project.FigureTypes);
    if (!(project.Frames[index] == editedFigures) || project.FrameRepeats[index] != repeat)
        NoteChange(std::make_unique<TFrameReplaced>(editedFrame, project.Frames[index], project.FrameRepeats[index],
                                                    editedFigures, repeat));
    project.Frames[index].Assign(editedFigures);
    thumbnails.Changed(editedFrame, TThumbnailCache::TKind::Stored);
    project.FrameRepeats[index] = repeat;
    if (!goToEnd)
        return;
    LoadEndFrame();
    scrollRequest = TScroll::ToEnd;
}

void TEditor::MarkEndFrameFresh()
{
    endFrameBase = editedFigures;
    endFrameBaseRepeat = repeatValue;
    keptEndFrame.reset();
}

void TEditor::KeepEndFrame()
{
    if (editedFrame >= 0)
        return;
    if (editedFigures == endFrameBase && repeatValue == endFrameBaseRepeat)
        keptEndFrame.reset();
    else
        keptEndFrame = history.CanvasNow();
}

void TEditor::LoadEndFrame()
{
    editedFrame = -1;
    if (keptEndFrame) {
        // Back to the end frame as it was left.
        editedFigures = *keptEndFrame->Figures;
        repeatValue = keptEndFrame->RepeatValue;
        SetCurrentFigure(std::clamp(keptEndFrame->CurrentFigure, 0, std::max(editedFigures.Count() - 1, 0)));
        SetFigureControls(currentFigure);
        keptEndFrame.reset();
        DrawGhostEdit();
    } else {
        // A fresh end frame starts as a copy of the last frame, not of the frame just left.
        LoadEditedFrom(project.Frames.back());
        repeatValue = 1;
        MarkEndFrameFresh();
        DrawGhost();
    }
    DrawFigures();
    bevelFrame = -1;
    ShowEditedFrameNumber();
}

void TEditor::StepFrame(TFrameStep step)
{
    const int count = FrameCount();
    if (count == 0)
        return;
    // The end frame stands after the last stored frame.
    const int position = editedFrame < 0 ? count : editedFrame;
    int target = position;
    switch (step) {
    case TFrameStep::Previous:
        target = position - 1;
        break;
    case TFrameStep::Next:
        target = position + 1;
        break;
    case TFrameStep::First:
        target = 0;
        break;
    case TFrameStep::Last:
        target = count - 1;
        break;
    }
    if (target < 0 || target > count)
        return;
    if (target < count) {
        FrameClick(target);
    } else if (editedFrame >= 0) {
        StopIfPlaying();
        StoreEditedFrame(true);
    }
}

void TEditor::FrameClick(int frame)
{
    if (frame < 0 || frame >= FrameCount())
        return;
    StopIfPlaying();
    // Choosing a frame is a step only when it writes back a changed stored frame.
    TStep step(*this, QStringLiteral("Store Frame"), 0, false);
    // Writes back a stored frame being edited; what was done on the end frame is kept for
    // the return to it.
    KeepEndFrame();
    StoreEditedFrame(false);
    ShowFrameNumber(frame);
    repeatValue = project.FrameRepeats[static_cast<size_t>(frame)];
    bevelFrame = frame;
    DrawGhostFrame(frame);
    LoadEditedFrom(project.Frames[static_cast<size_t>(frame)]);
    DrawFigures();
    editedFrame = frame;
    selection.Select(frame);
    PlaySoundSlice(frame);
}

void TEditor::InsertFrame()
{
    const int p = popupFrame;
    if (p < 0 || p >= FrameCount())
        return;
    StopIfPlaying();
    TStep step(*this, QStringLiteral("Insert Frame"));
    KeepEndFrame();
    StoreEditedFrame(false);
    // The new frame at p is a copy of frame p - 1 (of frame 0 when p is 0) and keeps the
    // repeat count of the frame that was clicked; that frame moves to p + 1.
    const size_t source = static_cast<size_t>(p == 0 ? 0 : p - 1);
    const TFigures copy = project.Frames[source];
    const uint16_t repeat = project.FrameRepeats[static_cast<size_t>(p)];
    project.InsertFrame(p, copy, repeat);
    NoteChange(std::make_unique<TFramesInserted>(p, std::vector<TFigures>{copy}, std::vector<uint16_t>{repeat}));
    KeepClipsOnFrames(FrameCount() - 1, [p](int frame) { return frame >= p ? frame + 1 : frame; });
    thumbnails.InsertCopy(p, static_cast<int>(source));
    selection.Clear();
    LoadEditedFrom(project.Frames[static_cast<size_t>(p)]);
    bevelFrame = p;
    ShowFrameNumber(p);
    editedFrame = p;
    DrawGhost();  // the ghost shows the inserted frame's own figures
    DrawFigures();
}

void TEditor::DeleteFrame()
{
    const int p = popupFrame;
    const int count = FrameCount();
    if (p < 0 || p >= count)
        return;
    StopIfPlaying();
    TStep step(*this, QStringLiteral("Delete Frame"));
    // Whether the deleted frame is one the onion skin shows: the nearest ghost is the frame
    // before the edited one (the last for the end frame).
    const bool ghostDeleted = ShowsAsGhost(p);
    NoteChange(std::make_unique<TFramesInserted>(p, std::vector<TFigures>{project.Frames[static_cast<size_t>(p)]},
                                                 std::vector<uint16_t>{project.FrameRepeats[static_cast<size_t>(p)]},
                                                 true));
    project.DeleteFrame(p);
    KeepClipsOnFrames(count, [p](int frame) { return frame > p ? frame - 1 : frame; });
    thumbnails.Remove(p);
    selection.Clear();

    if (count == 1) {
        scrollRequest = TScroll::ToStart;
        // The edited figures stay on the canvas and become the end frame; the deleted frame's
        // repeat count goes with it. The ghost of the deleted frame goes at once.
        if (editedFrame == 0) {
            repeatValue = 1;
            MarkEndFrameFresh();
        }
        editedFrame = -1;
        bevelFrame = -1;
        ShowEditedFrameNumber();
        DrawGhostEdit();
        DrawFigures();
        return;
    }

    if (editedFrame == p) {
        // The editor stays at the place: on the frame that took the deleted one's, or on the
        // new last frame, with that frame's own repeat count.
        const int frame = std::min(p, FrameCount() - 1);
        editedFrame = frame;
        bevelFrame = frame;
        ShowFrameNumber(frame);
        repeatValue = project.FrameRepeats[static_cast<size_t>(frame)];
        DrawGhostFrame(frame);
        LoadEditedFrom(project.Frames[static_cast<size_t>(frame)]);
        DrawFigures();
        return;
    }
    // A frame before the edited one moves it down by one; label and box follow it.
    if (editedFrame > p)
        --editedFrame;
    ShowEditedFrameNumber();
    bevelFrame = editedFrame;
    // The ghosts are the frames around the edited one: rebuild them if one of those went.
    if (ghostDeleted) {
        DrawGhostEdit();
        DrawFigures();
    }
}

void TEditor::InsertInBetweens()
{
    if (!CanInsertInBetweens())
        return;
    StopIfPlaying();
    const std::optional<TInteraction::TInBetweenChoice> choice = interaction.AskInBetweens(inBetweenChoice);
    if (!choice)
        return;
    inBetweenChoice = *choice;
    const int key = popupFrame;
    const QString name = QStringLiteral("Insert In-betweens");
    TStep step(*this, name);
    // The in-betweens start from what the canvas shows when the key frame is being edited.
    StoreEditedFrame(false);
    std::vector<TFigures> frames = InBetweensAfter(project, key, choice->Count, choice->Easing);
    InsertFrames(key + 1, std::move(frames), std::vector<uint16_t>(static_cast<size_t>(choice->Count), 1), name);
}

void TEditor::RedrawTimelineImages()
{
    thumbnails.Reset(FrameCount(), TThumbnailCache::TKind::Rebuilt);
    bevelFrame = editedFrame;
    scrollRequest = TScroll::ToEnd;
}

// Pictures follow the frames the history step moved; nothing is rendered until shown.
void TEditor::ThumbnailsFollow(const TChangeEffects& effects)
{
    // Frames taken from or put into many places (a scattered selection moved) are cheaper to
    // show by making the pictures in view again than by shifting the list once for each place.
    constexpr size_t ManyPlaces = 16;
    const auto shifts = std::count_if(effects.Frames.begin(), effects.Frames.end(), [](const auto& change) {
        return change.Event != TChangeEffects::TFrameEvent::Replaced;
    });
    if (static_cast<size_t>(shifts) > ManyPlaces) {
        thumbnails.Refresh(FrameCount());
        return;
    }
    for (const TChangeEffects::TFrameChange& change : effects.Frames) {
        switch (change.Event) {
        case TChangeEffects::TFrameEvent::Inserted:
            thumbnails.Insert(change.Index, change.Count, TThumbnailCache::TKind::Stored);
            break;
        case TChangeEffects::TFrameEvent::Removed:
            thumbnails.Remove(change.Index, change.Count);
            break;
        case TChangeEffects::TFrameEvent::Replaced:
            thumbnails.Changed(change.Index, TThumbnailCache::TKind::Stored);
            break;
        }
    }
}

void TEditor::RebuildAllThumbnails() { thumbnails.Reset(FrameCount(), TThumbnailCache::TKind::Rebuilt); }

void TEditor::RefreshTimeline()
{
    thumbnails.Refresh(FrameCount());
    selection.Clear();
    if (editedFrame >= FrameCount())
        editedFrame = -1;
    if (bevelFrame >= FrameCount())
        bevelFrame = editedFrame;
    ShowEditedFrameNumber();
}
