/*
 * Keeps the project's lists in order: limit checks that throw KeltoError before a command changes
 * anything, background lookup, frame edits that keep Frames and FrameRepeats the same length, and
 * the reset paths. DestroyProject is the first step of both NewProject and Adopt. It cuts the type
 * list back to FirstUserSlot and the backgrounds to the white entry, so both start from slots 0
 * and 1 and entry 0 alone.
 */
#include "project/Project.h"

#include "core/KeltoError.h"

// Entry 0 is pushed here so every project starts with the white background, and DestroyProject's
// resize(1) always has an entry to keep.
TProject::TProject() { Backgrounds.push_back(TBackground{nullptr, WhiteBackName}); }

void TProject::CheckCanAddFigure(const TFigures& frame)
{
    // Static because it checks the frame it is given, which need not be a stored one; a full frame
    // holds MaxFiguresPerFrame (255) figures.
    if (frame.Count() >= MaxFiguresPerFrame)
        throw KeltoError(TooManyFiguresMessage);
}

void TProject::CheckCanAddFigureType() const
{
    if (FigureTypeCount() >= MaxFigureTypes)
        throw KeltoError(TooManyFigureTypesMessage);
}

void TProject::CheckCanAddBackground() const
{
    if (BackgroundCount() >= MaxBackgrounds)
        throw KeltoError(TooManyBackgroundsMessage);
}

int TProject::AddBackground(std::unique_ptr<TImageGeneral> image, const QString& name)
{
    // The limit is not checked here; callers run CheckCanAddBackground first.
    Backgrounds.push_back(TBackground{std::move(image), name});
    return BackgroundCount() - 1;
}

int TProject::FindBackground(const QString& name) const
{
    // Searches from entry 0 upward, so when names repeat the lowest index wins; "White Back" finds
    // entry 0.
    for (int i = 0; i < BackgroundCount(); ++i)
        if (Backgrounds[static_cast<size_t>(i)].Name == name)
            return i;
    return -1;
}

void TProject::AppendFrame(const TFigures& frame, uint16_t repeat)
{
    Frames.push_back(frame);
    FrameRepeats.push_back(repeat);
}

void TProject::InsertFrame(int index, const TFigures& frame, uint16_t repeat)
{
    // Inserting at the same position in both vectors keeps each repeat count with its frame.
    Frames.insert(Frames.begin() + index, frame);
    FrameRepeats.insert(FrameRepeats.begin() + index, repeat);
}

void TProject::DeleteFrame(int index)
{
    Frames.erase(Frames.begin() + index);
    FrameRepeats.erase(FrameRepeats.begin() + index);
}

TFigure TProject::NewFigure(uint8_t typeIndex) const
{
    TFigure figure;
    figure.SetFigureType(FigureTypes, typeIndex);
    // Half the canvas size uses integer division, so the default 505 x 425 canvas gives (252,
    // 212).
    figure.MoveBy(TFloatPoint{static_cast<float>(AnimationWidth / 2), static_cast<float>(AnimationHeight / 2)});
    return figure;
}

void TProject::DestroyProject()
{
    Frames.clear();
    FrameRepeats.clear();
    // Slots 0 and 1 are kept as the same objects.
    FigureTypes.Truncate(TFigureTypeList::FirstUserSlot);
    // Only the white entry 0 is kept.
    Backgrounds.resize(1);
    UnknownSections.clear();
    Sounds.clear();
}

void TProject::NewProject(TFigures& editedFigures)
{
    DestroyProject();
    SmoothLines = true;
    editedFigures.Items.clear();
    editedFigures.Items.push_back(NewFigure(TFigureTypeList::StickmanSlot));
    editedFigures.BackgroundIndex = 0;
}

void TProject::Adopt(TProject&& loaded)
{
    DestroyProject();
    // The loaded list has fresh slots 0 and 1; ours keep their identity (the builder edits
    // slot 0), so only the user's types are copied across.
    for (int slot = TFigureTypeList::FirstUserSlot; slot < loaded.FigureTypeCount(); ++slot) {
        auto type = std::make_unique<TFigureType>();
        type->Assign(loaded.FigureTypes.Type(slot));
        FigureTypes.Add(std::move(type), loaded.FigureTypes.Name(slot));
    }
    // The loaded list is moved in whole, so its own entry 0 replaces ours.
    Backgrounds = std::move(loaded.Backgrounds);
    Frames = std::move(loaded.Frames);
    FrameRepeats = std::move(loaded.FrameRepeats);
    AnimationWidth = loaded.AnimationWidth;
    AnimationHeight = loaded.AnimationHeight;
    FrameRate = loaded.FrameRate;
    SmoothLines = loaded.SmoothLines;
    UnknownSections = std::move(loaded.UnknownSections);
    Sounds = std::move(loaded.Sounds);
    // A moved-from vector has no set contents; clearing it and pushing a white entry leaves
    // `loaded` with a definite, valid entry 0.
    loaded.Backgrounds.clear();
    loaded.Backgrounds.push_back(TBackground{nullptr, WhiteBackName});
}

TFigures TProject::EndFrameAfterLoad() const
{
    if (Frames.empty())
        return TFigures{};
    return Frames.back();
}
