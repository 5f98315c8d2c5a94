/*
 * Records editor actions as TEditStep commands on a QUndoStack. Each step holds the canvas state
 * before and after the action and owns the project changes it made. A step is pushed after its
 * action has already happened, so its first redo is skipped. Undo reverts the changes newest first
 * and restores the before state; redo applies them in order and restores the after state. THistory
 * shares figure snapshots between neighbouring states, raises its revision on each visible event,
 * and seals the top step before undo or redo so that merging cannot continue across them.
 */
#include "project/History.h"

#include "project/Project.h"

#include <algorithm>

bool TCanvasState::SameContent(const TCanvasState& other) const
{
    if (EditedFrame != other.EditedFrame || RepeatValue != other.RepeatValue)
        return false;
    // The same pointer, null included, is equal. Otherwise both pointers must be non-null with
    // equal figures; one null and one set count as different.
    return Figures == other.Figures || (Figures && other.Figures && *Figures == *other.Figures);
}

// --- TEditStep ---------------------------------------------------------------------------------

TEditStep::TEditStep(TEditTarget target, const QString& name, TCanvasState before, TCanvasState after,
                     std::vector<std::unique_ptr<TProjectChange>> changes, int mergeKey)
    : QUndoCommand(name), target(target), before(std::move(before)), after(std::move(after)),
      changes(std::move(changes)), mergeKey(mergeKey)
{
}

void TEditStep::undo()
{
    // Changes are reverted in reverse order, so each one sees the project exactly as it left it.
    for (auto change = changes.rbegin(); change != changes.rend(); ++change)
        (*change)->Revert(target.Project, effects);
    RestoreCanvas(before);
}

void TEditStep::redo()
{
    // Only the redo that QUndoStack::push makes is skipped; every later redo applies the changes.
    if (recorded) {
        recorded = false;
        return;
    }
    for (const auto& change : changes)
        change->Apply(target.Project, effects);
    RestoreCanvas(after);
}

void TEditStep::RestoreCanvas(const TCanvasState& state)
{
    // The state must hold a snapshot; states built by CanvasNow always do.
    target.EditedFigures = *state.Figures;
    target.EditedFrame = state.EditedFrame;
    target.RepeatValue = state.RepeatValue;
    target.CurrentFigure = state.CurrentFigure;
}

// Only an open step with a non-zero key and no project changes can merge; -1 tells QUndoStack
// never to merge it.
int TEditStep::id() const { return open && mergeKey != 0 && changes.empty() ? mergeKey : -1; }

bool TEditStep::mergeWith(const QUndoCommand* other)
{
    const auto* next = static_cast<const TEditStep*>(other);
    // The new step must start where this one ends, so the merged step still undoes exactly. Typing
    // 5 and then 7 into a field holding 1 gives the steps 1→5 and 5→7, which merge into 1→7.
    if (next->id() != id() || !next->before.SameContent(after))
        return false;
    after = next->after;
    // A value typed back to where it started leaves nothing to undo.
    setObsolete(after.SameContent(before));
    return true;
}

// --- THistory ----------------------------------------------------------------------------------

THistory::THistory(TEditTarget target) : target(target) { stack.setUndoLimit(Depth); }

std::shared_ptr<const TFigures> THistory::Snapshot(const TFigures& figures)
{
    // A new snapshot is made only when the figures differ, so equal neighbouring states share one
    // copy.
    if (!lastSnapshot || !(*lastSnapshot == figures))
        lastSnapshot = std::make_shared<const TFigures>(figures);
    return lastSnapshot;
}

TCanvasState THistory::CanvasNow()
{
    return TCanvasState{target.EditedFrame, Snapshot(target.EditedFigures), target.RepeatValue, target.CurrentFigure};
}

void THistory::Push(const QString& name, TCanvasState before, std::vector<std::unique_ptr<TProjectChange>> changes,
                    int mergeKey)
{
    TCanvasState after = CanvasNow();
    // An action that changed neither the project nor the canvas content pushes nothing and leaves
    // the revision alone.
    if (changes.empty() && after.SameContent(before))
        return;
    // The pushed step is on top afterwards, or merged into the step on top.
    ++revision;
    stack.push(new TEditStep(target, name, std::move(before), std::move(after), std::move(changes), mergeKey));
}

TEditStep* THistory::Step(int index) const
{
    return static_cast<TEditStep*>(const_cast<QUndoCommand*>(stack.command(index)));
}

TChangeEffects THistory::Undo()
{
    if (!stack.canUndo())
        return {};
    // Sealing first makes a value typed after the undo start a new step instead of merging into
    // the step that was undone.
    Seal();
    TEditStep* step = Step(stack.index() - 1);
    ++revision;
    stack.undo();
    // After the undo, the canvas shows the step's before state, so the next Snapshot compares
    // against it.
    lastSnapshot = step->Before().Figures;
    return step->TakeEffects();
}

TChangeEffects THistory::Redo()
{
    if (!stack.canRedo())
        return {};
    Seal();
    TEditStep* step = Step(stack.index());
    ++revision;
    stack.redo();
    lastSnapshot = step->After().Figures;
    return step->TakeEffects();
}

void THistory::Seal()
{
    // At index 0 there is no step below the top to seal.
    if (stack.index() > 0)
        Step(stack.index() - 1)->Seal();
}

void THistory::Clear()
{
    stack.clear();
    lastSnapshot.reset();
    ++revision;
}

void THistory::MarkSaved()
{
    stack.setClean();
    ++revision;
}

void THistory::MarkUnsaved()
{
    stack.resetClean();
    ++revision;
}

bool THistory::AtSavedState() const
{
    // cleanIndex is -1 when no clean state is set or it has been dropped, so the project then
    // never counts as saved.
    const int saved = stack.cleanIndex();
    if (saved < 0)
        return false;
    const int from = std::min(saved, stack.index());
    const int to = std::max(saved, stack.index());
    // This walks the steps between the save point and now, in whichever direction. Saved at 3 and
    // now at 5, steps 3 and 4 are checked; the project counts as saved only if neither changes the
    // project.
    for (int i = from; i < to; ++i)
        if (Step(i)->ChangesProject())
            return false;
    return true;
}
