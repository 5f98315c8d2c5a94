// The editor's timeline selection and the commands on it: copy, cut, paste, duplicate, delete,
// reverse and move of stored frames, and the current figure copied, pasted or posed across
// frames. The changes themselves are the model's frame commands; here they become steps and
// the canvas, the thumbnails and the selection follow them.
#include "editor/Editor.h"

#include "core/KeltoError.h"
#include "editor/FrameClipboard.h"
#include "project/FrameClip.h"
#include "project/FrameCommands.h"

#include <algorithm>

namespace {

// "Paste Frame", "Paste 12 Frames".
QString CountedName(const char* verb, int count)
{
    if (count == 1)
        return QStringLiteral("%1 Frame").arg(QLatin1String(verb));
    return QStringLiteral("%1 %2 Frames").arg(QLatin1String(verb)).arg(count);
}

}  // namespace

// --- Selection --------------------------------------------------------------------------------

void TEditor::ExtendSelectionTo(int frame)
{
    if (frame >= 0 && frame < FrameCount())
        selection.ExtendTo(frame);
}

void TEditor::ToggleFrameSelection(int frame)
{
    if (frame >= 0 && frame < FrameCount())
        selection.Toggle(frame);
}

void TEditor::SelectAllFrames() { selection.SelectAll(FrameCount()); }

// --- Whether a command can run ------------------------------------------------------------------

QString TEditor::FrameCommandRefusal(TFrameCommand command) const
{
    const bool hasFigure = currentFigure >= 0 && currentFigure < editedFigures.Count();
    switch (command) {
    case TFrameCommand::CopyFrames:
    case TFrameCommand::CutFrames:
    case TFrameCommand::DuplicateFrames:
    case TFrameCommand::DeleteFrames:
    case TFrameCommand::ReverseFrames:
    case TFrameCommand::MoveFrames:
        return selection.Empty() ? NoFramesChosenMessage : QString();
    case TFrameCommand::PasteFrames:
        return ClipboardHolds(FramesMimeType) ? QString() : NoFramesOnClipboardMessage;
    case TFrameCommand::CopyFigure:
        return hasFigure ? QString() : NoFigureMessage;
    case TFrameCommand::PasteFigure:
        if (!ClipboardHolds(FigureMimeType))
            return NoFigureOnClipboardMessage;
        return editedFigures.Count() >= TProject::MaxFiguresPerFrame ? TooManyFiguresMessage : QString();
    case TFrameCommand::PasteFigureToFollowing:
        if (!ClipboardHolds(FigureMimeType))
            return NoFigureOnClipboardMessage;
        return FollowingFrameCount() > 0 ? QString() : NoFollowingFramesMessage;
    case TFrameCommand::CopyPoseToFollowing:
        if (!hasFigure)
            return NoFigureMessage;
        return FollowingFrameCount() > 0 ? QString() : NoFollowingFramesMessage;
    }
    return QString();
}

bool TEditor::RefuseFrameCommand(TFrameCommand command)
{
    const QString why = FrameCommandRefusal(command);
    if (why.isEmpty())
        return false;
    interaction.ShowMessage(why);
    return true;
}

// --- Shared steps ---------------------------------------------------------------------------------

void TEditor::NoteFrameEdit(TFrameEdit& edit)
{
    for (auto& change : edit.Changes)
        NoteChange(std::move(change));
    edit.Changes.clear();
    // The edit holds its own list changes; the step must not count those types and
    // backgrounds a second time.
    if (pendingStep) {
        pendingStep->TypeCountBefore = project.FigureTypeCount();
        pendingStep->BackgroundCountBefore = project.BackgroundCount();
    }
}

// The timeline and the canvas after a frame command, with the edited frame now at
// `editedAfter` (-1: it was deleted, and the end frame is edited).
void TEditor::FramesEdited(TFrameEdit edit, int editedAfter)
{
    const bool left = editedFrame >= 0 && editedAfter < 0;
    NoteFrameEdit(edit);
    ThumbnailsFollow(edit.Effects);
    editedFrame = editedAfter;
    if (left) {
        // As when the edited frame is deleted alone: the end frame shows a copy of the last
        // frame, or keeps the figures when no frame is left.
        if (FrameCount() > 0)
            LoadEditedFrom(project.Frames.back());
        scrollRequest = FrameCount() > 0 ? TScroll::ToEnd : TScroll::ToStart;
    }
    bevelFrame = editedFrame;
    ShowEditedFrameNumber();
    DrawGhostEdit();
    DrawFigures();
}

// --- Frame commands -------------------------------------------------------------------------------

void TEditor::CopyFrames()
{
    if (RefuseFrameCommand(TFrameCommand::CopyFrames))
        return;
    // The copy takes what the canvas shows of the edited frame.
    StoreEditedFrame(false);
    RunReportingErrors(interaction, [&] {
        PutClipOnClipboard(FramesMimeType, *ClipOfFrames(project, selection.Selected()));
    });
}

void TEditor::CutFrames()
{
    if (RefuseFrameCommand(TFrameCommand::CutFrames))
        return;
    StopIfPlaying();
    const TFrameList frames = selection.Selected();
    TStep step(*this, CountedName("Cut", static_cast<int>(frames.size())));
    StoreEditedFrame(false);
    const bool copied = RunReportingErrors(interaction, [&] {
        PutClipOnClipboard(FramesMimeType, *ClipOfFrames(project, frames));
    });
    if (copied)
        RemoveSelectedFrames();
}

void TEditor::DeleteFrames()
{
    if (RefuseFrameCommand(TFrameCommand::DeleteFrames))
        return;
    StopIfPlaying();
    const int count = selection.Count();
    if (count > 1 && !interaction.AskYesNo(DeleteFramesQuestion.arg(count), TInteraction::TQuestionKind::Warning))
        return;
    TStep step(*this, CountedName("Delete", count));
    StoreEditedFrame(false);
    RemoveSelectedFrames();
}

void TEditor::RemoveSelectedFrames()
{
    const TFrameList frames = selection.Selected();
    const int editedAfter = editedFrame >= 0 ? IndexAfterRemoval(frames, editedFrame) : -1;
    // Where the edited frame goes with the others, the editor stays at its place: on the frame
    // that took it, or on the new last frame, as a single Delete does.
    const int keptBefore = static_cast<int>(std::lower_bound(frames.begin(), frames.end(), editedFrame) - frames.begin());
    const int place = editedFrame - keptBefore;
    TFrameEdit edit = ::DeleteFrames(project, frames);
    selection.Clear();
    if (editedFrame >= 0 && editedAfter < 0 && FrameCount() > 0) {
        const int frame = std::min(place, FrameCount() - 1);
        FramesEdited(std::move(edit), frame);
        repeatValue = project.FrameRepeats[static_cast<size_t>(frame)];
        LoadEditedFrom(project.Frames[static_cast<size_t>(frame)]);
        DrawGhostEdit();
        DrawFigures();
        return;
    }
    FramesEdited(std::move(edit), editedAfter);
}

void TEditor::PasteFrames()
{
    if (RefuseFrameCommand(TFrameCommand::PasteFrames))
        return;
    StopIfPlaying();
    std::unique_ptr<TProject> clip;
    if (!RunReportingErrors(interaction, [&] { clip = ClipFromClipboard(FramesMimeType); }) || !clip)
        return;
    const int count = clip->FrameCount();
    const int at = editedFrame >= 0 ? editedFrame + 1 : FrameCount();
    // Limits are found on a copy's worth of checks before the step begins, so that a refused
    // paste records nothing.
    if (!RunReportingErrors(interaction, [&] { CheckFramesPaste(project, *clip); }))
        return;
    TStep step(*this, CountedName("Paste", count));
    StoreEditedFrame(false);
    TFrameEdit edit = ::PasteFrames(project, *clip, at);
    FramesEdited(std::move(edit), editedFrame);
    selection.SelectRange(at, count);
}

void TEditor::DuplicateFrames()
{
    if (RefuseFrameCommand(TFrameCommand::DuplicateFrames))
        return;
    StopIfPlaying();
    const TFrameList frames = selection.Selected();
    const int count = static_cast<int>(frames.size());
    if (!RunReportingErrors(interaction, [&] { CheckCanAddFrames(project, count); }))
        return;
    TStep step(*this, CountedName("Duplicate", count));
    StoreEditedFrame(false);
    TFrameEdit edit = ::DuplicateFrames(project, frames);
    FramesEdited(std::move(edit), editedFrame > frames.back() ? editedFrame + count : editedFrame);
    selection.SelectRange(frames.back() + 1, count);
}

void TEditor::ReverseFrames()
{
    if (RefuseFrameCommand(TFrameCommand::ReverseFrames))
        return;
    StopIfPlaying();
    const TFrameList frames = selection.Selected();
    if (frames.size() < 2)
        return;  // one frame is its own reverse
    TStep step(*this, QStringLiteral("Reverse Frames"));
    StoreEditedFrame(false);
    // The edited frame goes with its content to the mirrored place.
    int editedAfter = editedFrame;
    const auto place = std::lower_bound(frames.begin(), frames.end(), editedFrame);
    if (place != frames.end() && *place == editedFrame)
        editedAfter = frames[frames.size() - 1 - static_cast<size_t>(place - frames.begin())];
    TFrameEdit edit = ::ReverseFrames(project, frames);
    FramesEdited(std::move(edit), editedAfter);
}

void TEditor::MoveFramesBefore(int frame)
{
    if (RefuseFrameCommand(TFrameCommand::MoveFrames))
        return;
    if (frame < 0 || frame > FrameCount())
        return;
    const TFrameList frames = selection.Selected();
    if (MoveChangesNothing(frames, frame))
        return;
    StopIfPlaying();
    TStep step(*this, QStringLiteral("Move Frames"));
    StoreEditedFrame(false);
    const int editedAfter = editedFrame >= 0 ? IndexAfterMove(frames, frame, editedFrame) : -1;
    FramesEdited(MoveFrames(project, frames, frame), editedAfter);
    selection.SelectRange(MovedFramesStart(frames, frame), static_cast<int>(frames.size()));
}

// --- The current figure across frames -----------------------------------------------------------

void TEditor::CopyFigure()
{
    if (RefuseFrameCommand(TFrameCommand::CopyFigure))
        return;
    RunReportingErrors(interaction, [&] {
        PutClipOnClipboard(FigureMimeType, *ClipOfFigure(project, editedFigures[currentFigure]));
    });
}

void TEditor::PasteFigure()
{
    if (RefuseFrameCommand(TFrameCommand::PasteFigure))
        return;
    StopIfPlaying();
    std::unique_ptr<TProject> clip;
    const bool read = RunReportingErrors(interaction, [&] {
        clip = ClipFromClipboard(FigureMimeType);
        if (!clip || !IsFigureClip(*clip))
            throw KeltoError(DamagedClipboardMessage);
        CheckFigurePaste(project, *clip);
    });
    if (!read)
        return;
    TStep step(*this, QStringLiteral("Paste Figure"));
    TFrameEdit edit;
    TFigure figure = PlaceClipFigure(project, *clip, edit);
    NoteFrameEdit(edit);
    figure.Pose(project.FigureTypes);
    editedFigures.Items.push_back(std::move(figure));
    SetCurrentFigure(editedFigures.Count() - 1);
    SetFigureControls(currentFigure);
    DrawFigures();
}

std::optional<int> TEditor::AskFollowingCount(const QString& title)
{
    const int most = FollowingFrameCount();
    const std::optional<QString> answer =
        interaction.PromptText(title, QStringLiteral("Number of following frames (1 to %1):").arg(most),
                               QString::number(most));
    if (!answer)
        return std::nullopt;
    bool ok = false;
    const int count = answer->trimmed().toInt(&ok);
    if (!ok || count < 1 || count > most) {
        interaction.ShowMessage(QStringLiteral("the number of frames must be from 1 to %1").arg(most));
        return std::nullopt;
    }
    return count;
}

void TEditor::PasteFigureToFollowingFrames()
{
    if (RefuseFrameCommand(TFrameCommand::PasteFigureToFollowing))
        return;
    if (const std::optional<int> count = AskFollowingCount(QStringLiteral("Paste to Following Frames")))
        PasteFigureToFollowingFrames(*count);
}

void TEditor::PasteFigureToFollowingFrames(int count)
{
    if (RefuseFrameCommand(TFrameCommand::PasteFigureToFollowing))
        return;
    if (count < 1 || count > FollowingFrameCount())
        return;
    StopIfPlaying();
    const TFrameList frames = FrameRange(editedFrame + 1, editedFrame + count);
    std::unique_ptr<TProject> clip;
    TFrameEdit edit;
    // The frames after the edited one are not on the canvas, so the edit is made (or refused,
    // with nothing changed) before the step begins.
    const bool pasted = RunReportingErrors(interaction, [&] {
        clip = ClipFromClipboard(FigureMimeType);
        if (!clip || !IsFigureClip(*clip))
            throw KeltoError(DamagedClipboardMessage);
        edit = PasteFigureToFrames(project, *clip, frames);
    });
    if (!pasted)
        return;
    TStep step(*this, QStringLiteral("Paste Figure to Following Frames"));
    FramesEdited(std::move(edit), editedFrame);
}

void TEditor::CopyPoseToFollowingFrames()
{
    if (RefuseFrameCommand(TFrameCommand::CopyPoseToFollowing))
        return;
    if (const std::optional<int> count = AskFollowingCount(QStringLiteral("Copy Pose to Following Frames")))
        CopyPoseToFollowingFrames(*count);
}

void TEditor::CopyPoseToFollowingFrames(int count)
{
    if (RefuseFrameCommand(TFrameCommand::CopyPoseToFollowing))
        return;
    if (count < 1 || count > FollowingFrameCount())
        return;
    StopIfPlaying();
    TFrameEdit edit = CopyPoseToFrames(project, editedFigures[currentFigure], currentFigure,
                                       FrameRange(editedFrame + 1, editedFrame + count));
    if (edit.Empty()) {
        interaction.ShowMessage(NoPoseTakerMessage);
        return;
    }
    TStep step(*this, QStringLiteral("Copy Pose to Following Frames"));
    FramesEdited(std::move(edit), editedFrame);
}
