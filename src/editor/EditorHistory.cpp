// The editor's history: recording each user action as one step, and undoing and redoing steps
// with the canvas, the timeline and the controls brought in line afterwards.
#include "editor/Editor.h"

#include "editor/Thumbnails.h"
#include "project/SoundChanges.h"

#include <algorithm>

// --- Recording ------------------------------------------------------------------------------------

TEditor::TStep::TStep(TEditor& editor, const QString& name, int mergeKey, bool canvasAlone)
    : editor(editor), outermost(editor.stepDepth == 0)
{
    // The depth counts nested TStep objects. Only the one made at depth 0 begins and ends a
    // recorded step, so an action that calls others with their own TStep still records one step.
    // For example, InsertInBetweens opens a step and then InsertFrames opens another, which only
    // changes the depth.
    ++editor.stepDepth;
    if (outermost)
        editor.BeginStep(name, mergeKey, canvasAlone);
}

TEditor::TStep::~TStep()
{
    // Inner steps only restore the depth; the outermost one hands everything gathered to EndStep.
    --editor.stepDepth;
    if (outermost)
        editor.EndStep();
}

// Opens the step that TStep asks for: it takes a snapshot of the canvas and the type and
// background counts, which EndStep compares against.
void TEditor::BeginStep(const QString& name, int mergeKey, bool canvasAlone)
{
    // A drag still pending is pushed first as its own "Move Figure" step, so this step's Before
    // snapshot already includes the moved figure.
    FinishDrag();
    pendingStep.emplace();
    pendingStep->Name = name;
    pendingStep->Before = history.CanvasNow();
    // Recording the counts lets EndStep find appended figure types and backgrounds without each
    // action noting them.
    pendingStep->TypeCountBefore = project.FigureTypeCount();
    pendingStep->BackgroundCountBefore = project.BackgroundCount();
    pendingStep->MergeKey = mergeKey;
    pendingStep->CanvasAlone = canvasAlone;
}

// Needs pendingStep set by BeginStep; it is cleared before the push so later NoteChange calls go
// nowhere.
void TEditor::EndStep()
{
    TPendingStep step = std::move(*pendingStep);
    pendingStep.reset();
    // If the count grew, one change covers every slot from the old count. For example, 3 types
    // before and 5 after gives TFigureTypesAdded(3).
    if (project.FigureTypeCount() > step.TypeCountBefore)
        step.Changes.push_back(std::make_unique<TFigureTypesAdded>(step.TypeCountBefore));
    if (project.BackgroundCount() > step.BackgroundCountBefore)
        step.Changes.push_back(std::make_unique<TBackgroundsAdded>(step.BackgroundCountBefore));
    // A step with no project changes is dropped unless it is canvas-only. "Store Frame" steps pass
    // false, so choosing a frame without editing it records nothing.
    if (step.Changes.empty() && !step.CanvasAlone)
        return;
    history.Push(step.Name, std::move(step.Before), std::move(step.Changes), step.MergeKey);
}

// Outside a step the change is discarded.
void TEditor::NoteChange(std::unique_ptr<TProjectChange> change)
{
    if (pendingStep)
        pendingStep->Changes.push_back(std::move(change));
}

void TEditor::KeepClipsOnFrames(int framesBefore, const std::function<int(int)>& frameAfter)
{
    // A change is noted only when ClipsFollowFrames yields one.
    if (auto change = ClipsFollowFrames(project, framesBefore, frameAfter))
        NoteChange(std::move(change));
}

// Lowers the count EndStep compares against. With 5 types before and slot 3 written, it becomes 3,
// so a count of 5 at the end records types added from slot 3.
void TEditor::NoteTypesAddedFrom(int slot)
{
    if (pendingStep)
        pendingStep->TypeCountBefore = std::min(pendingStep->TypeCountBefore, slot);
}

// Releases the camera mouse. If a figure drag saved its before state, that state is pushed as a
// "Move Figure" step with no project changes, only the canvas snapshot.
void TEditor::FinishDrag()
{
    CameraMouseUp();
    if (!dragBefore)
        return;
    TCanvasState before = std::move(*dragBefore);
    dragBefore.reset();
    history.Push(QStringLiteral("Move Figure"), std::move(before), {});
}

void TEditor::InsertFrames(int index, std::vector<TFigures> frames, std::vector<uint16_t> repeats,
                           const QString& stepName)
{
    // Rejects an index outside 0..FrameCount(), an empty list, or frames and repeats of different
    // lengths; nothing is recorded then.
    if (index < 0 || index > FrameCount() || frames.empty() || frames.size() != repeats.size())
        return;
    StopIfPlaying();
    // Inside another action's step, such as the in-betweens, this joins the outer step.
    TStep step(*this, stepName);
    const int count = static_cast<int>(frames.size());
    project.Frames.insert(project.Frames.begin() + index, frames.begin(), frames.end());
    project.FrameRepeats.insert(project.FrameRepeats.begin() + index, repeats.begin(), repeats.end());
    TChangeEffects effects;
    effects.Frames.push_back({TChangeEffects::TFrameEvent::Inserted, index, count});
    ThumbnailsFollow(effects);
    selection.Clear();
    NoteChange(std::make_unique<TFramesInserted>(index, std::move(frames), std::move(repeats)));
    // framesBefore is the count before the insert. With index 4 and count 3, a clip on frame 6
    // moves to 9 and a clip on frame 2 stays.
    KeepClipsOnFrames(FrameCount() - count, [&](int frame) { return frame >= index ? frame + count : frame; });
    // A stored frame at or after the insert point moves with its frame; the end frame (-1) stays
    // put.
    if (editedFrame >= index)
        editedFrame += count;
    bevelFrame = editedFrame;
    ShowEditedFrameNumber();
    DrawGhostEdit();
    DrawFigures();
}

// --- Undo and redo ----------------------------------------------------------------------------------

void TEditor::Undo()
{
    StopIfPlaying();
    // A pending drag becomes a step before the undo, so this undo takes that move back first.
    FinishDrag();
    // The frame and background are taken before the step so AfterHistoryStep can tell whether the
    // ghost needs redrawing.
    const int frameBefore = editedFrame;
    const int backgroundBefore = editedFigures.BackgroundIndex;
    AfterHistoryStep(history.Undo(), frameBefore, backgroundBefore);
}

void TEditor::Redo()
{
    StopIfPlaying();
    // As in Undo, a pending drag is pushed first so the redo stack it clears is the one the user
    // sees.
    FinishDrag();
    const int frameBefore = editedFrame;
    const int backgroundBefore = editedFigures.BackgroundIndex;
    AfterHistoryStep(history.Redo(), frameBefore, backgroundBefore);
}

void TEditor::AfterHistoryStep(const TChangeEffects& effects, int frameBefore, int backgroundBefore)
{
    EndDrag();
    selection.Clear();
    // New animation dimensions resize the canvas and make every thumbnail again; otherwise the
    // thumbnails only shift with the frames moved.
    if (effects.Dimensions) {
        canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
        RebuildAllThumbnails();
    } else {
        ThumbnailsFollow(effects);
    }
    bevelFrame = editedFrame;
    ShowEditedFrameNumber();
    // When frames changed while the end frame is edited, the timeline scrolls to show it.
    if (!effects.Frames.empty() && editedFrame < 0)
        scrollRequest = TScroll::ToEnd;
    // Keeps the current figure in 0..Count()-1, or 0 with no figures. For example, figure 5 of 3
    // becomes 2.
    currentFigure = std::clamp(currentFigure, 0, std::max(editedFigures.Count() - 1, 0));
    SetFigureControls(currentFigure);
    // The type selection stays in 0..FigureTypeCount()-2. For example, 4 types allow at most 2.
    figureTypeSelection = std::clamp(figureTypeSelection, 0, std::max(project.FigureTypeCount() - 2, 0));
    // The ghost and background are redrawn only when they may have changed, so that undoing a
    // drag costs no more than drawing the figures.
    const bool backgroundChanged = frameBefore != editedFrame || backgroundBefore != editedFigures.BackgroundIndex ||
                                   !effects.Frames.empty() || effects.Dimensions || effects.Lists;
    if (backgroundChanged)
        DrawGhostEdit();
    DrawFigures();
    // Whatever the end frame shows after the step is the end frame now.
    if (editedFrame < 0)
        keptEndFrame.reset();
}
