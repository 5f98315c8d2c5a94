/*
 * Copies frames or a single figure out of a project into a separate clip project, and pastes such
 * clips into a target. The clip builder copies only the figure types and backgrounds the chosen
 * frames use, renumbering them as it goes. Pasting first finds an equal target type or background
 * for each clip entry, by name and saved record, or reserves a new slot, throwing any limit
 * message before the target changes. It then appends what is missing and applies a frame change,
 * collecting every change in a TFrameEdit.
 */
#include "project/FrameClip.h"

#include "core/ByteStream.h"
#include "core/KeltoError.h"
#include "project/FrameCommands.h"
#include "project/Project.h"

#include <QByteArray>

#include <utility>

namespace {

// --- Taking frames out --------------------------------------------------------------------------

// Copies what the frames of a source use into a clip, each type and background once.
class TClipBuilder {
public:
    // typeSlots and backgrounds map source indices to clip indices, with -1 meaning not copied
    // yet.
    explicit TClipBuilder(const TProject& source)
        : source(source), clip(std::make_unique<TProject>()),
          typeSlots(static_cast<size_t>(source.FigureTypeCount()), -1),
          backgrounds(static_cast<size_t>(source.BackgroundCount()), -1)
    {
        clip->AnimationWidth = source.AnimationWidth;
        clip->AnimationHeight = source.AnimationHeight;
        clip->FrameRate = source.FrameRate;
        // The stickman slot and background 0 (plain white) keep their index without being copied.
        typeSlots[TFigureTypeList::StickmanSlot] = TFigureTypeList::StickmanSlot;
        backgrounds[0] = 0;
    }

    void Add(const TFigures& frame, uint16_t repeat)
    {
        // The copy keeps the frame's camera and figures; only the indices are renumbered.
        TFigures copy = frame;
        copy.BackgroundIndex = static_cast<uint8_t>(BackgroundOf(frame.BackgroundIndex));
        for (TFigure& figure : copy.Items)
            figure.TypeIndex = static_cast<uint8_t>(SlotOf(figure.TypeIndex));
        clip->AppendFrame(copy, repeat);
    }

    std::unique_ptr<TProject> Take() { return std::move(clip); }

private:
    int SlotOf(int slot)
    {
        // A type is copied on its first use only, so every later figure of that slot shares the
        // same clip slot.
        int& mapped = typeSlots[static_cast<size_t>(slot)];
        if (mapped < 0) {
            auto type = std::make_unique<TFigureType>();
            type->Assign(source.FigureTypes.Type(slot));
            mapped = clip->FigureTypes.Add(std::move(type), source.FigureTypes.Name(slot));
        }
        return mapped;
    }

    int BackgroundOf(int index)
    {
        // An index past the background list maps to the white background.
        if (index >= source.BackgroundCount())
            return 0;
        int& mapped = backgrounds[static_cast<size_t>(index)];
        if (mapped < 0) {
            // An entry without a picture draws nothing, as the white background does.
            const TBackground& background = source.Backgrounds[static_cast<size_t>(index)];
            mapped = background.Image
                         ? clip->AddBackground(std::make_unique<TImageGeneral>(*background.Image), background.Name)
                         : 0;
        }
        return mapped;
    }

    const TProject& source;
    std::unique_ptr<TProject> clip;
    std::vector<int> typeSlots;
    std::vector<int> backgrounds;
};

// --- Placing a clip in a target -----------------------------------------------------------------

QByteArray TypeRecord(const TFigureType& type)
{
    QByteArray record;
    ByteWriter out(record);
    type.SaveToStream(out);
    return record;
}

QByteArray BackgroundRecord(const TImageGeneral& picture)
{
    QByteArray record;
    ByteWriter out(record);
    picture.SaveToStream(out);
    return record;
}

// Where the clip's types and backgrounds are found in the target, or will be appended.
struct TPlacement {
    std::vector<uint8_t> TypeSlots;    // by clip slot
    std::vector<uint8_t> Backgrounds;  // by clip entry
    std::vector<int> NewTypes;         // clip slots to append, in order
    std::vector<std::pair<std::unique_ptr<TImageGeneral>, QString>> NewBackgrounds;  // fitted copies
};

int FindEqualType(const TProject& target, const TProject& clip, int slot)
{
    const QString& name = clip.FigureTypes.Name(slot);
    QByteArray record;
    // The name is compared first. The clip type's record is made only once some target type bears
    // that name, and two types count as equal when their saved records match byte for byte.
    for (int t = TFigureTypeList::FirstUserSlot; t < target.FigureTypeCount(); ++t) {
        if (target.FigureTypes.Name(t) != name)
            continue;
        if (record.isEmpty())
            record = TypeRecord(clip.FigureTypes.Type(slot));
        if (TypeRecord(target.FigureTypes.Type(t)) == record)
            return t;
    }
    return -1;
}

int FindEqualBackground(const TProject& target, const TImageGeneral& picture, const QString& name)
{
    QByteArray record;
    // Entry 0, the white background, and entries without a picture are never matched.
    for (int b = 1; b < target.BackgroundCount(); ++b) {
        const TBackground& entry = target.Backgrounds[static_cast<size_t>(b)];
        if (entry.Name != name || !entry.Image)
            continue;
        if (record.isEmpty())
            record = BackgroundRecord(picture);
        if (BackgroundRecord(*entry.Image) == record)
            return b;
    }
    return -1;
}

void PlaceTypes(const TProject& target, const TProject& clip, TPlacement& placement)
{
    // Every clip slot below FirstUserSlot maps to the stickman slot.
    placement.TypeSlots.assign(static_cast<size_t>(clip.FigureTypeCount()), TFigureTypeList::StickmanSlot);
    for (int slot = TFigureTypeList::FirstUserSlot; slot < clip.FigureTypeCount(); ++slot) {
        int found = FindEqualType(target, clip, slot);
        if (found < 0) {
            // A new type gets the slot it will have once appended: with 5 types in the target, the
            // first two new ones take 5 and 6.
            found = target.FigureTypeCount() + static_cast<int>(placement.NewTypes.size());
            if (found >= TProject::MaxFigureTypes)
                throw KeltoError(TooManyFigureTypesMessage);
            placement.NewTypes.push_back(slot);
        }
        placement.TypeSlots[static_cast<size_t>(slot)] = static_cast<uint8_t>(found);
    }
}

void PlaceBackgrounds(const TProject& target, const TProject& clip, TPlacement& placement)
{
    placement.Backgrounds.assign(static_cast<size_t>(clip.BackgroundCount()), 0);
    for (int b = 1; b < clip.BackgroundCount(); ++b) {
        const TBackground& entry = clip.Backgrounds[static_cast<size_t>(b)];
        if (!entry.Image)
            continue;
        auto picture = std::make_unique<TImageGeneral>(*entry.Image);
        // The copy is given the target's size before comparing, so an equal background is looked
        // for at that size, and an appended one already has it.
        if (picture->PictureWidth() != target.AnimationWidth || picture->PictureHeight() != target.AnimationHeight) {
            picture->SetPictureWidth(target.AnimationWidth);
            picture->SetPictureHeight(target.AnimationHeight);
        }
        int found = FindEqualBackground(target, *picture, entry.Name);
        if (found < 0) {
            found = target.BackgroundCount() + static_cast<int>(placement.NewBackgrounds.size());
            if (found >= TProject::MaxBackgrounds)
                throw KeltoError(TooManyBackgroundsMessage);
            placement.NewBackgrounds.emplace_back(std::move(picture), entry.Name);
        }
        placement.Backgrounds[static_cast<size_t>(b)] = static_cast<uint8_t>(found);
    }
}

// Finds or reserves a place for everything the clip uses; throws a limit message first.
TPlacement Place(const TProject& target, const TProject& clip)
{
    // Place changes nothing in the target, so the Check functions call it only for its throws.
    TPlacement placement;
    PlaceTypes(target, clip, placement);
    PlaceBackgrounds(target, clip, placement);
    return placement;
}

// Appends what the target lacks; the list changes go into the edit.
void AddLists(TProject& target, const TProject& clip, TPlacement& placement, TFrameEdit& edit)
{
    if (!placement.NewTypes.empty()) {
        const int first = target.FigureTypeCount();
        // Types are appended in NewTypes order, so each lands on the slot PlaceTypes reserved for
        // it.
        for (const int slot : placement.NewTypes) {
            auto type = std::make_unique<TFigureType>();
            type->Assign(clip.FigureTypes.Type(slot));
            target.FigureTypes.Add(std::move(type), clip.FigureTypes.Name(slot));
        }
        // The list grows before this change is recorded, so the change is handed the first index
        // appended.
        edit.Changes.push_back(std::make_unique<TFigureTypesAdded>(first));
        edit.Effects.Lists = true;
    }
    if (!placement.NewBackgrounds.empty()) {
        const int first = target.BackgroundCount();
        for (auto& [picture, name] : placement.NewBackgrounds)
            target.AddBackground(std::move(picture), name);
        // The pictures were moved into the target, so the moved-from pairs are dropped.
        placement.NewBackgrounds.clear();
        edit.Changes.push_back(std::make_unique<TBackgroundsAdded>(first));
        edit.Effects.Lists = true;
    }
}

TFigures Renumbered(const TFigures& frame, const TPlacement& placement)
{
    TFigures copy = frame;
    copy.BackgroundIndex = placement.Backgrounds[frame.BackgroundIndex];
    for (TFigure& figure : copy.Items)
        figure.TypeIndex = placement.TypeSlots[figure.TypeIndex];
    return copy;
}

void ApplyInto(TFrameEdit& edit, TProject& project, std::unique_ptr<TProjectChange> change)
{
    // The change is applied before it is stored, so a change whose Apply throws is not kept in the
    // edit.
    change->Apply(project, edit.Effects);
    edit.Changes.push_back(std::move(change));
}

}  // namespace

std::unique_ptr<TProject> ClipOfFrames(const TProject& source, const TFrameList& frames)
{
    // The clip keeps the order of `frames` and each frame's repeat count.
    CheckFrameList(source, frames);
    TClipBuilder builder(source);
    for (const int index : frames)
        builder.Add(source.Frames[static_cast<size_t>(index)], source.FrameRepeats[static_cast<size_t>(index)]);
    return builder.Take();
}

std::unique_ptr<TProject> ClipOfFigure(const TProject& source, const TFigure& figure)
{
    TClipBuilder builder(source);
    TFigures frame;
    frame.Items.push_back(figure);
    // The clip is a single frame with repeat 1 and background 0, holding only the figure.
    builder.Add(frame, 1);
    return builder.Take();
}

// A clip of one frame with one figure counts, whichever function made it.
bool IsFigureClip(const TProject& clip) { return clip.FrameCount() == 1 && clip.Frames[0].Count() == 1; }

void CheckFramesPaste(const TProject& target, const TProject& clip)
{
    if (clip.FrameCount() == 0)
        throw KeltoError(QStringLiteral("there are no frames to paste"));
    CheckCanAddFrames(target, clip.FrameCount());
    Place(target, clip);
}

TFrameEdit PasteFrames(TProject& target, const TProject& clip, int at)
{
    // `at` may equal the frame count, to paste at the end; the message names the frame one-based.
    if (at < 0 || at > target.FrameCount())
        throw KeltoError(QStringLiteral("there is no stored frame %1 to paste before").arg(at + 1));
    if (clip.FrameCount() == 0)
        throw KeltoError(QStringLiteral("there are no frames to paste"));
    CheckCanAddFrames(target, clip.FrameCount());
    TPlacement placement = Place(target, clip);
    // The frames are made before anything is added, so that running out of memory adds nothing.
    std::vector<TFigures> frames;
    frames.reserve(static_cast<size_t>(clip.FrameCount()));
    for (const TFigures& frame : clip.Frames)
        frames.push_back(Renumbered(frame, placement));
    // These are the new frames' indices after the paste: at = 2 with three frames gives 2, 3 and
    // 4.
    const TFrameList places = FrameRange(at, at + clip.FrameCount() - 1);
    auto change = std::make_unique<TFramesParked>(places, true, std::move(frames), clip.FrameRepeats);
    // The count before the paste goes to KeepClipsOnFrames, together with a mapping from each old
    // frame index to its new one.
    const int count = target.FrameCount();
    TFrameEdit edit;
    // Types and backgrounds are appended before the frames that use them go in, and their changes
    // come first in the edit, so reverting removes the frames before the lists.
    AddLists(target, clip, placement, edit);
    ApplyInto(edit, target, std::move(change));
    KeepClipsOnFrames(edit, target, count, [&](int frame) { return IndexAfterInsertion(places, frame); });
    return edit;
}

TFigure PlaceClipFigure(TProject& target, const TProject& clip, TFrameEdit& edit)
{
    if (!IsFigureClip(clip))
        throw KeltoError(QStringLiteral("there is no figure to paste"));
    // Missing types and backgrounds are added to the target and their changes appended to `edit`;
    // the returned figure carries its type slot in the target.
    TPlacement placement = Place(target, clip);
    TFigure figure = clip.Frames[0][0];
    figure.TypeIndex = placement.TypeSlots[figure.TypeIndex];
    AddLists(target, clip, placement, edit);
    return figure;
}

void CheckFigurePaste(const TProject& target, const TProject& clip)
{
    if (!IsFigureClip(clip))
        throw KeltoError(QStringLiteral("there is no figure to paste"));
    Place(target, clip);
}

TFrameEdit PasteFigureToFrames(TProject& target, const TProject& clip, const TFrameList& frames)
{
    CheckFrameList(target, frames);
    // Each target frame is checked for room before the lists grow, so a full frame changes
    // nothing.
    for (const int index : frames)
        TProject::CheckCanAddFigure(target.Frames[static_cast<size_t>(index)]);
    TFrameEdit edit;
    const TFigure figure = PlaceClipFigure(target, clip, edit);
    std::vector<TFigures> after;
    after.reserve(frames.size());
    for (const int index : frames) {
        // Each frame's new version is a copy with the figure appended in front; TFramesSwapped
        // exchanges them, keeping the old versions for undo.
        after.push_back(target.Frames[static_cast<size_t>(index)]);
        after.back().Items.push_back(figure);
    }
    ApplyInto(edit, target, std::make_unique<TFramesSwapped>(frames, std::move(after)));
    return edit;
}
