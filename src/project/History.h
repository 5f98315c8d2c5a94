#pragma once

#include "project/ProjectChanges.h"

#include <QString>
#include <QUndoCommand>
#include <QUndoStack>

#include <memory>
#include <utility>
#include <vector>

class TProject;

// The frame on the canvas as a step leaves it: which frame it edits (-1 the end frame), its
// working copy of the figures, the repeat value waiting to be stored with it and the current
// figure. Snapshots of the figures are shared between neighbouring steps.
struct TCanvasState {
    int EditedFrame = -1;
    std::shared_ptr<const TFigures> Figures;
    int RepeatValue = 1;
    int CurrentFigure = 0;

    // The same frame with the same content; the current figure is a selection, not content.
    bool SameContent(const TCanvasState& other) const;
};

// What the history edits: the project and the editor's frame on the canvas.
struct TEditTarget {
    TProject& Project;
    TFigures& EditedFigures;
    int& EditedFrame;
    int& RepeatValue;
    int& CurrentFigure;
};

// One user action: the frame on the canvas before and after it, and the changes it made to
// the project, applied in order and reverted in reverse order. A step is recorded after its
// action has happened, so its first redo (QUndoStack::push) does nothing.
class TEditStep : public QUndoCommand {
public:
    TEditStep(TEditTarget target, const QString& name, TCanvasState before, TCanvasState after,
              std::vector<std::unique_ptr<TProjectChange>> changes, int mergeKey);

    void undo() override;
    void redo() override;
    // Steps with a merge key (a value typed or stepped in a field) join the step before them
    // while it is open and has the same key, so one committed value is one step.
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

    // Whether the step changes what a project file holds (the end frame is not saved).
    bool ChangesProject() const { return !changes.empty(); }
    // Closes a mergeable step: later values start a step of their own.
    void Seal() { open = false; }
    const TCanvasState& Before() const { return before; }
    const TCanvasState& After() const { return after; }
    // What the last undo or redo did to frames and lists.
    TChangeEffects TakeEffects() { return std::exchange(effects, TChangeEffects{}); }

private:
    void RestoreCanvas(const TCanvasState& state);

    TEditTarget target;
    TCanvasState before;
    TCanvasState after;
    std::vector<std::unique_ptr<TProjectChange>> changes;
    int mergeKey;
    bool open = true;
    bool recorded = true;  // the action has happened; the first redo skips it
    TChangeEffects effects;
};

// The editor's history of steps, on Qt's undo stack: bounded, the oldest dropped first,
// emptied by New and Open. It knows the step at which the project was last saved, so that
// undoing back to it leaves nothing to save.
class THistory {
public:
    static constexpr int Depth = 1000;

    explicit THistory(TEditTarget target);

    // A snapshot of the figures for a TCanvasState: the newest step's own when they are equal.
    std::shared_ptr<const TFigures> Snapshot(const TFigures& figures);
    // The state of the frame on the canvas now.
    TCanvasState CanvasNow();

    // Records an action that has happened. With a merge key, the open step on top with the
    // same key takes the new state instead.
    void Push(const QString& name, TCanvasState before, std::vector<std::unique_ptr<TProjectChange>> changes,
              int mergeKey = 0);

    bool CanUndo() const { return stack.canUndo(); }
    bool CanRedo() const { return stack.canRedo(); }
    // The name of the step Undo or Redo would act on ("Move Figure").
    QString UndoName() const { return stack.undoText(); }
    QString RedoName() const { return stack.redoText(); }
    // Undo and redo one step; they return what it did to the frames and lists.
    TChangeEffects Undo();
    TChangeEffects Redo();
    // Closes the open mergeable step on top.
    void Seal();

    void Clear();
    // The project as it is now is what was saved.
    void MarkSaved();
    // Whether the project equals the saved one: every step between now and the save point
    // leaves the project file alone.
    bool AtSavedState() const;

    // No change since the last save, New or Open (the end frame counts here too).
    bool IsClean() const { return stack.isClean(); }
    // A restored project is unsaved although it has no steps yet.
    void MarkUnsaved();
    // Grows with every step recorded, undone or redone and every save, so that observers
    // can tell whether anything happened.
    quint64 Revision() const { return revision; }

    int Count() const { return stack.count(); }
    int Index() const { return stack.index(); }

private:
    TEditStep* Step(int index) const;

    TEditTarget target;
    QUndoStack stack;
    std::shared_ptr<const TFigures> lastSnapshot;
    quint64 revision = 0;
};
