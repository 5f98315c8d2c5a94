#pragma once

#include "core/Sections.h"
#include "figure/FigureTypeList.h"
#include "images/ImageGeneral.h"
#include "project/Figures.h"
#include "project/SoundClips.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// The messages of the three limits; every index into these lists is a byte.
inline const QString TooManyFiguresMessage = QStringLiteral("you cannot add any more figures");
inline const QString TooManyFigureTypesMessage = QStringLiteral("you cannot add any more figure types");
inline const QString TooManyBackgroundsMessage = QStringLiteral("you cannot load any more backgrounds");

// One entry of the background list. Entry 0 is the plain white background and has no image.
struct TBackground {
    std::unique_ptr<TImageGeneral> Image;
    QString Name;
};

// The one open animation: figure types, backgrounds, stored frames with their repeat counts,
// canvas size and frame rate. The main window owns it and hands it to whatever reads it
// (drawing, files, export, builder). The edited frame, the thumbnails and the "saved" flag
// belong to the editor, not to this object.
class TProject {
public:
    static constexpr int MaxFiguresPerFrame = TFigures::MaxCount;  // 255
    static constexpr int MaxFigureTypes = TFigureTypeList::MaxCount;  // 254
    static constexpr int MaxBackgrounds = 255;
    static constexpr int DefaultWidth = 505;
    static constexpr int DefaultHeight = 425;
    static constexpr int DefaultFrameRate = 50;
    inline static const QString WhiteBackName = QStringLiteral("White Back");

    // Slot 0 is the builder's working type, slot 1 "Stickman"; both survive DestroyProject
    // and Adopt. Slots 2 and up are the project's own types, saved with it.
    TFigureTypeList FigureTypes;
    // Entry 0 is "White Back" (no image); entries 1 and up are the loaded pictures.
    std::vector<TBackground> Backgrounds;
    // FrameRepeats[i] (1..65535) belongs to Frames[i]; the two always have the same length.
    std::vector<TFigures> Frames;
    std::vector<uint16_t> FrameRepeats;
    int AnimationWidth = DefaultWidth;
    int AnimationHeight = DefaultHeight;
    int FrameRate = DefaultFrameRate;  // the rate control's position, 1..100
    bool SaveRepeatedFramesAsBitmaps = true;
    // Sound clips, mixed where they overlap (project/SoundClips.h).
    std::vector<TSoundClip> Sounds;
    // "Smooth lines": figures drawn anti-aliased with round caps and pictures resampled
    // smoothly, at any scale. Off gives the pixel rules of version-3 files, pixel for pixel; a
    // project read from a file is off unless its file says otherwise, NewProject turns it on.
    bool SmoothLines = false;
    // Sections of the project file this project came from that this version does not know, in
    // file order; saving writes them back unchanged, so a newer file loses nothing here.
    TSections UnknownSections;

    TProject();
    TProject(const TProject&) = delete;
    TProject& operator=(const TProject&) = delete;

    int FigureTypeCount() const { return FigureTypes.Count(); }
    int BackgroundCount() const { return static_cast<int>(Backgrounds.size()); }
    int FrameCount() const { return static_cast<int>(Frames.size()); }

    // Limit checks of the commands that add: each throws KeltoError with the limit's message
    // when the list is full, before anything changes.
    static void CheckCanAddFigure(const TFigures& frame);
    void CheckCanAddFigureType() const;
    void CheckCanAddBackground() const;

    // Appends a background (after CheckCanAddBackground) and returns its index.
    int AddBackground(std::unique_ptr<TImageGeneral> image, const QString& name);
    // Index of the background with exactly this name, or -1 (entry 0 included).
    int FindBackground(const QString& name) const;

    // Stored frames, keeping Frames and FrameRepeats in step.
    void AppendFrame(const TFigures& frame, uint16_t repeat);
    void InsertFrame(int index, const TFigures& frame, uint16_t repeat);
    void DeleteFrame(int index);

    // A new figure of the type: default pose, black, scale 1, not flipped, its root at the
    // canvas centre (AnimationWidth div 2, AnimationHeight div 2).
    TFigure NewFigure(uint8_t typeIndex) const;

    // Empties the project but keeps slots 0 and 1 and the white background: no frames, no
    // user types, no loaded backgrounds, no kept file sections. Size and frame rate stay. (The save question and
    // the list boxes are the editor's.)
    void DestroyProject();
    // DestroyProject, then `editedFigures` becomes one black Stickman at the canvas centre on
    // the white background; the new project draws smooth lines.
    void NewProject(TFigures& editedFigures);

    // Takes over a project read from a file (see ProjectFile.h): size, frame rate, user types,
    // backgrounds, frames, the smooth setting and the file's unknown sections come from `loaded` (and whatever a
    // known section read into it); slots 0 and 1 (the same objects) and
    // SaveRepeatedFramesAsBitmaps stay. References into the old lists are invalid afterwards.
    void Adopt(TProject&& loaded);

    // The edited frame after opening a project: a copy of the last stored frame, or an empty
    // list on the white background when no frame is stored.
    TFigures EndFrameAfterLoad() const;
};
