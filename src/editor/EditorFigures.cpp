// The figure commands of the editor: adding figures, the current-figure group (delete, centre,
// flip, colour, order, scale, edit the type) and the frame's background.
#include "editor/Editor.h"

#include "editor/Interaction.h"
#include "figure/FigureTypeList.h"

#include <algorithm>

// Slots below StickmanSlot are left out of the list; FigureTypeChosen and FigureTypeAdded convert
// between list entries and slots with entry + 1 and slot - 1.
QStringList TEditor::FigureTypeNames() const
{
    QStringList names;
    for (int slot = TFigureTypeList::StickmanSlot; slot < project.FigureTypeCount(); ++slot)
        names << project.FigureTypes.Name(slot);
    return names;
}

QStringList TEditor::BackgroundNames() const
{
    QStringList names;
    for (const TBackground& background : project.Backgrounds)
        names << background.Name;
    return names;
}

void TEditor::AddFigure(int typeIndex)
{
    TStep step(*this, QStringLiteral("Add Figure"));
    if (typeIndex < TFigureTypeList::StickmanSlot || typeIndex >= project.FigureTypeCount())
        return;
    if (editedFigures.Count() >= TProject::MaxFiguresPerFrame) {
        interaction.ShowMessage(TooManyFiguresMessage);
        return;
    }
    // The figure is appended at the end, which is the front since BringToFront moves a figure
    // there, and it becomes current.
    editedFigures.Items.push_back(project.NewFigure(static_cast<uint8_t>(typeIndex)));
    SetCurrentFigure(editedFigures.Count() - 1);
    SetFigureControls(currentFigure);
    DrawFigures();
}

void TEditor::FigureTypeChosen(int entry)
{
    TStep step(*this, QStringLiteral("Add Figure"));
    // With 5 types, entries 0 to 3 pass and add slots 1 to 4; entry 4 would name slot 5, which
    // does not exist.
    if (entry < 0 || entry + 1 >= project.FigureTypeCount())
        return;
    figureTypeSelection = entry;
    AddFigure(entry + 1);
}

void TEditor::FigureTypeAdded(int slot)
{
    // The slot is checked before the step opens, so a bad slot records nothing.
    if (slot < TFigureTypeList::StickmanSlot || slot >= project.FigureTypeCount())
        return;
    // The builder has already appended the type; the step takes it back with the figure.
    TStep step(*this, QStringLiteral("Add To Animation"));
    NoteTypesAddedFrom(slot);
    figureTypeSelection = slot - 1;
    AddFigure(slot);
}

void TEditor::SetBackground(int index)
{
    TStep step(*this, QStringLiteral("Choose Background"));
    if (index < 0 || index >= project.BackgroundCount())
        return;
    editedFigures.BackgroundIndex = static_cast<uint8_t>(index);
    DrawGhostEdit();
    DrawFigures();
}

bool TEditor::TypeInUse(int typeIndex) const
{
    // Slots up to StickmanSlot always count as used, so they are never offered for removal.
    if (typeIndex <= TFigureTypeList::StickmanSlot)
        return true;
    const auto uses = [typeIndex](const TFigures& frame) {
        return std::any_of(frame.Items.begin(), frame.Items.end(),
                           [typeIndex](const TFigure& f) { return f.TypeIndex == typeIndex; });
    };
    if (uses(editedFigures))
        return true;
    // The stored copy of the frame being edited counts too: it is still drawn by playback and
    // must never be left naming a type that has gone.
    for (auto frame = project.Frames.rbegin(); frame != project.Frames.rend(); ++frame)
        if (uses(*frame))
            return true;
    return false;
}

void TEditor::RemoveFigureType(int typeIndex)
{
    // The last type moves into the freed slot with its name; its figures follow it.
    const int last = project.FigureTypeCount() - 1;
    // The change is built from the project while the type still exists, before RemoveType takes it
    // out.
    NoteChange(std::make_unique<TFigureTypeRemoved>(project, typeIndex));
    TFigureTypeRemoved::RemoveType(project, typeIndex);
    // Here last was read before the count shrank: with 6 types and type 3 removed, last is 5, and
    // edited figures of type 5 become type 3.
    for (TFigure& figure : editedFigures.Items)
        if (figure.TypeIndex == last)
            figure.TypeIndex = static_cast<uint8_t>(typeIndex);
    const int entries = project.FigureTypeCount() - 1;
    // The list has one entry fewer than the types; with 5 types left there are 4 entries, so the
    // selection is held at 3 or below.
    if (figureTypeSelection >= entries)
        figureTypeSelection = entries - 1;
}

void TEditor::DeleteCurrentFigure()
{
    TStep step(*this, QStringLiteral("Delete Figure"));
    if (editedFigures.Count() == 0)
        return;
    // Clamping lets a stale currentFigure still name a real figure; the type is read before the
    // erase so its use can be checked afterwards.
    const int index = std::clamp(currentFigure, 0, editedFigures.Count() - 1);
    const int typeIndex = editedFigures[index].TypeIndex;
    editedFigures.Items.erase(editedFigures.Items.begin() + index);
    // The figure that was in front of the deleted one becomes current; after the front
    // figure, the new front one.
    SetCurrentFigure(std::min(index, std::max(editedFigures.Count() - 1, 0)));
    SetFigureControls(currentFigure);
    // The question is asked only when no frame uses the type any more.
    if (!TypeInUse(typeIndex) &&
        interaction.AskYesNo(UnusedTypeQuestion, TInteraction::TQuestionKind::Information))
        RemoveFigureType(typeIndex);
    DrawFigures();
}

void TEditor::CenterFigure(int index)
{
    TStep step(*this, QStringLiteral("Center Figure"));
    if (index < 0 || index >= editedFigures.Count())
        return;
    TFigure& figure = editedFigures[index];
    const TFloatPoint root = figure.Root();
    // The root goes to half the canvas size, halved by a shift, so a width of 801 gives 400.
    figure.MoveBy(TFloatPoint{static_cast<float>(canvas.Width() >> 1) - root.X,
                              static_cast<float>(canvas.Height() >> 1) - root.Y});
    DrawFigures();
}

void TEditor::FlipCurrentFigure()
{
    TStep step(*this, QStringLiteral("Flip Figure"));
    if (currentFigure < 0 || currentFigure >= editedFigures.Count())
        return;
    editedFigures[currentFigure].Flip(project.FigureTypes);
    DrawFigures();
}

void TEditor::ChooseColor()
{
    TStep step(*this, QStringLiteral("Figure Colour"));
    if (currentFigure < 0 || currentFigure >= editedFigures.Count())
        return;
    const std::optional<TColor> color = interaction.ChooseColor(colorDialogColor);
    if (!color)
        return;
    // The figure may have changed while the dialog was open only through this command.
    if (currentFigure >= editedFigures.Count())
        return;
    // Only the low 24 bits are kept, both for the figure and for the colour the dialog opens with
    // next time.
    editedFigures[currentFigure].Color = *color & 0xFFFFFF;
    colorDialogColor = *color & 0xFFFFFF;
    DrawFigures();
}

void TEditor::BringToFront()
{
    TStep step(*this, QStringLiteral("Bring to Front"));
    const int count = editedFigures.Count();
    // The last figure is already in front, and an empty frame or no current figure leaves nothing
    // to move.
    if (currentFigure < 0 || currentFigure >= count - 1)
        return;
    auto& items = editedFigures.Items;
    // With A B C D and current 1, the rotate gives A C D B and the current index becomes 3.
    std::rotate(items.begin() + currentFigure, items.begin() + currentFigure + 1, items.end());
    SetCurrentFigure(count - 1);
    DrawFigures();
}

void TEditor::SendToBack()
{
    TStep step(*this, QStringLiteral("Send to Back"));
    const int count = editedFigures.Count();
    // Index 0 is already at the back.
    if (currentFigure <= 0 || currentFigure >= count)
        return;
    auto& items = editedFigures.Items;
    // With A B C D and current 2, the first three rotate to C A B, giving C A B D with current 0.
    std::rotate(items.begin(), items.begin() + currentFigure, items.begin() + currentFigure + 1);
    SetCurrentFigure(0);
    DrawFigures();
}

void TEditor::ScaleEditChanged(int value)
{
    TStep step(*this, QStringLiteral("Scale Figure"), ScaleStepKey);
    if (editedFigures.Count() == 0 || currentFigure < 0 || currentFigure >= editedFigures.Count())
        return;
    // The value is clamped to the scale range and read as a percent, so 150 becomes 1.5.
    scaleValue = std::clamp(value, MinScale, MaxScale);
    TFigure& figure = editedFigures[currentFigure];
    // The bounds from before scaling go to ReDrawFigure together with the figure's index.
    const TRect oldBounds = figure.Bounds();
    figure.SetScale(project.FigureTypes, static_cast<float>(static_cast<double>(scaleValue) / 100.0));
    ReDrawFigure(currentFigure, oldBounds);
}

bool TEditor::CopyCurrentTypeToBuilder()
{
    if (currentFigure < 0 || currentFigure >= editedFigures.Count())
        return false;
    const int typeIndex = editedFigures[currentFigure].TypeIndex;
    // A figure already on the builder slot needs no copy; both cases return true, and false means
    // there is no current figure.
    if (typeIndex != TFigureTypeList::BuilderSlot)
        project.FigureTypes.Type(TFigureTypeList::BuilderSlot).Assign(project.FigureTypes.Type(typeIndex));
    return true;
}
