/*
 * Holds the undoable project changes. Each one records enough to move the project between its
 * before and after states, and reports through TChangeEffects what it did. Frame changes insert,
 * erase or overwrite ranges of Frames and FrameRepeats together. Type and background additions
 * move their entries into parked lists on Revert and back on Apply. Type removal swaps the last
 * type into the freed slot and renumbers figures, and a size change restores a captured width,
 * height and set of pictures. Apply and Revert must alternate, starting from the state the change
 * was built for.
 */
#include "project/ProjectChanges.h"

#include "project/Project.h"

#include <utility>

// --- Stored frames ----------------------------------------------------------------------------

TFramesInserted::TFramesInserted(int index, std::vector<TFigures> frames, std::vector<uint16_t> repeats, bool removed)
    : index(index), frames(std::move(frames)), repeats(std::move(repeats)), removed(removed)
{
}

void TFramesInserted::Apply(TProject& project, TChangeEffects& effects)
{
    // One class serves both insertion and deletion: with `removed` set, Apply deletes and Revert
    // restores, and the same frames and repeats are held either way.
    if (removed)
        Remove(project, effects);
    else
        Insert(project, effects);
}

void TFramesInserted::Revert(TProject& project, TChangeEffects& effects)
{
    if (removed)
        Insert(project, effects);
    else
        Remove(project, effects);
}

void TFramesInserted::Insert(TProject& project, TChangeEffects& effects) const
{
    // Both vectors take their ranges at the same index; they stay in step as long as `frames` and
    // `repeats` were given with the same length.
    project.Frames.insert(project.Frames.begin() + index, frames.begin(), frames.end());
    project.FrameRepeats.insert(project.FrameRepeats.begin() + index, repeats.begin(), repeats.end());
    // The event gives the start index and the count: inserting 3 frames at 2 reports (Inserted, 2,
    // 3), so stored frames 2..4 are the new ones.
    effects.Frames.push_back({TChangeEffects::TFrameEvent::Inserted, index, static_cast<int>(frames.size())});
}

void TFramesInserted::Remove(TProject& project, TChangeEffects& effects) const
{
    // The count comes from `frames`, so Remove erases exactly the range Insert added,
    // index..index+count-1.
    const auto count = static_cast<std::ptrdiff_t>(frames.size());
    project.Frames.erase(project.Frames.begin() + index, project.Frames.begin() + index + count);
    project.FrameRepeats.erase(project.FrameRepeats.begin() + index, project.FrameRepeats.begin() + index + count);
    effects.Frames.push_back({TChangeEffects::TFrameEvent::Removed, index, static_cast<int>(count)});
}

TFrameReplaced::TFrameReplaced(int index, TFigures before, uint16_t repeatBefore, TFigures after, uint16_t repeatAfter)
    : index(index), before(std::move(before)), after(std::move(after)), repeatBefore(repeatBefore),
      repeatAfter(repeatAfter)
{
}

void TFrameReplaced::Apply(TProject& project, TChangeEffects& effects) { Set(project, effects, after, repeatAfter); }

void TFrameReplaced::Revert(TProject& project, TChangeEffects& effects) { Set(project, effects, before, repeatBefore); }

void TFrameReplaced::Set(TProject& project, TChangeEffects& effects, const TFigures& frame, uint16_t repeat) const
{
    // The frame is overwritten in place and the frame count does not change, so one Replaced frame
    // is reported.
    project.Frames[static_cast<size_t>(index)] = frame;
    project.FrameRepeats[static_cast<size_t>(index)] = repeat;
    effects.Frames.push_back({TChangeEffects::TFrameEvent::Replaced, index, 1});
}

// --- Figure types ----------------------------------------------------------------------------

void TFigureTypesAdded::Apply(TProject& project, TChangeEffects& effects)
{
    // On the first Apply `parked` is empty, because the types were already added when the change
    // was made, so only the flag is set; after a Revert this puts the parked types back in slot
    // order.
    for (size_t i = 0; i < parked.size(); ++i)
        project.FigureTypes.Add(std::move(parked[i]), names[i]);
    // The moved-from pointers are cleared so that the next Revert starts with empty lists.
    parked.clear();
    names.clear();
    effects.Lists = true;
}

void TFigureTypesAdded::Revert(TProject& project, TChangeEffects& effects)
{
    // The list owns its types and offers no way to hand one back, so copies are kept.
    for (int slot = first; slot < project.FigureTypeCount(); ++slot) {
        auto type = std::make_unique<TFigureType>();
        type->Assign(project.FigureTypes.Type(slot));
        parked.push_back(std::move(type));
        names.push_back(project.FigureTypes.Name(slot));
    }
    project.FigureTypes.Truncate(first);
    effects.Lists = true;
}

TFigureTypeRemoved::TFigureTypeRemoved(const TProject& project, int slot)
    : slot(slot), name(project.FigureTypes.Name(slot))
{
    // The copy is taken now because RemoveType overwrites the slot.
    removed.Assign(project.FigureTypes.Type(slot));
}

void TFigureTypeRemoved::RemoveType(TProject& project, int slot)
{
    // The last type moves into the freed slot with its name; its figures follow it.
    const int last = project.FigureTypeCount() - 1;
    project.FigureTypes.ReplaceWithLast(slot);
    // Only figures in stored frames are renumbered here.
    for (TFigures& frame : project.Frames)
        for (TFigure& figure : frame.Items)
            if (figure.TypeIndex == last)
                figure.TypeIndex = static_cast<uint8_t>(slot);
}

void TFigureTypeRemoved::Apply(TProject& project, TChangeEffects& effects)
{
    RemoveType(project, slot);
    effects.Lists = true;
}

void TFigureTypeRemoved::Revert(TProject& project, TChangeEffects& effects)
{
    auto type = std::make_unique<TFigureType>();
    type->Assign(removed);
    const int count = project.FigureTypeCount();
    // After the removal the list holds one type fewer, so `slot == count` means the removed slot
    // was the last one.
    if (slot == count) {
        // The removed type was the last one: nothing moved.
        project.FigureTypes.Add(std::move(type), name);
        effects.Lists = true;
        return;
    }
    // The type now in the slot goes back to the end, and its figures with it; the removed
    // type had no figures, so every figure naming the slot belongs to the moved type.
    auto moved = std::make_unique<TFigureType>();
    moved->Assign(project.FigureTypes.Type(slot));
    // Add returns the new slot. For example, if types 0..7 existed and slot 3 was removed, type 7
    // sat in slot 3; it now goes back to slot 7.
    const int last = project.FigureTypes.Add(std::move(moved), project.FigureTypes.Name(slot));
    project.FigureTypes.Type(slot).Assign(removed);
    project.FigureTypes.SetName(slot, name);
    for (TFigures& frame : project.Frames)
        for (TFigure& figure : frame.Items)
            if (figure.TypeIndex == slot)
                figure.TypeIndex = static_cast<uint8_t>(last);
    effects.Lists = true;
}

// --- Backgrounds -----------------------------------------------------------------------------

void TBackgroundsAdded::Apply(TProject& project, TChangeEffects& effects)
{
    // As with figure types, the first Apply finds nothing parked and only sets the flag.
    for (size_t i = 0; i < parked.size(); ++i)
        project.Backgrounds.push_back(TBackground{std::move(parked[i]), names[i]});
    parked.clear();
    names.clear();
    effects.Lists = true;
}

void TBackgroundsAdded::Revert(TProject& project, TChangeEffects& effects)
{
    // The images are moved out and the names copied; resize(first) then drops the emptied entries.
    for (size_t i = static_cast<size_t>(first); i < project.Backgrounds.size(); ++i) {
        parked.push_back(std::move(project.Backgrounds[i].Image));
        names.push_back(project.Backgrounds[i].Name);
    }
    project.Backgrounds.resize(static_cast<size_t>(first));
    effects.Lists = true;
}

// --- Canvas size -----------------------------------------------------------------------------

TDimensionsChanged::TDimensionsChanged(const TProject& project) : before(Capture(project)) {}

// Until Finish runs, `after` is the default state with zero size and no pictures, so Finish must
// be called before the change is first reverted and applied.
void TDimensionsChanged::Finish(const TProject& project) { after = Capture(project); }

TDimensionsChanged::TState TDimensionsChanged::Capture(const TProject& project)
{
    TState state;
    state.Width = project.AnimationWidth;
    state.Height = project.AnimationHeight;
    // The loop starts at 1 because entry 0 has no image. Pictures[i - 1] holds background i, and a
    // missing image is stored as nullopt.
    for (size_t i = 1; i < project.Backgrounds.size(); ++i) {
        const TImageGeneral* image = project.Backgrounds[i].Image.get();
        state.Pictures.push_back(image ? std::optional<TImageGeneral>(*image) : std::nullopt);
    }
    return state;
}

void TDimensionsChanged::Restore(TProject& project, const TState& state, TChangeEffects& effects)
{
    project.AnimationWidth = state.Width;
    project.AnimationHeight = state.Height;
    // Only as many backgrounds as both the state and the list have are restored; any entries
    // beyond that are left as they are.
    for (size_t i = 0; i < state.Pictures.size() && i + 1 < project.Backgrounds.size(); ++i) {
        std::unique_ptr<TImageGeneral>& image = project.Backgrounds[i + 1].Image;
        if (state.Pictures[i])
            image = std::make_unique<TImageGeneral>(*state.Pictures[i]);
        else
            image.reset();
    }
    effects.Dimensions = true;
}

void TDimensionsChanged::Apply(TProject& project, TChangeEffects& effects) { Restore(project, after, effects); }

void TDimensionsChanged::Revert(TProject& project, TChangeEffects& effects) { Restore(project, before, effects); }

void TSmoothChanged::Apply(TProject& project, TChangeEffects& effects)
{
    // This is a toggle, so Revert simply calls Apply again: two toggles give back the original
    // setting.
    project.SmoothLines = !project.SmoothLines;
    effects.Dimensions = true;
}

void TSmoothChanged::Revert(TProject& project, TChangeEffects& effects) { Apply(project, effects); }
