#pragma once

#include "figure/FigureType.h"
#include "images/ImageGeneral.h"
#include "project/Figures.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class TProject;

// What undoing or redoing a change did to the stored frames and the lists, in the order it
// happened, so that the editor can bring its thumbnails and canvas in line.
struct TChangeEffects {
    enum class TFrameEvent { Inserted, Removed, Replaced };
    struct TFrameChange {
        TFrameEvent Event;
        int Index;
        int Count;
    };
    std::vector<TFrameChange> Frames;
    bool Dimensions = false;  // canvas size and backgrounds changed together
    bool Lists = false;       // figure types or backgrounds added or removed
};

// One change to the project that can be applied and reverted. Each is made after the change
// has happened, from what it changed, and is applied or reverted only on a project in the
// state the change left it in or found it in.
class TProjectChange {
public:
    virtual ~TProjectChange() = default;
    virtual void Apply(TProject& project, TChangeEffects& effects) = 0;
    virtual void Revert(TProject& project, TChangeEffects& effects) = 0;
};

// Stored frames inserted at `index` (or, with `removed`, taken out from there).
class TFramesInserted : public TProjectChange {
public:
    TFramesInserted(int index, std::vector<TFigures> frames, std::vector<uint16_t> repeats, bool removed = false);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    void Insert(TProject& project, TChangeEffects& effects) const;
    void Remove(TProject& project, TChangeEffects& effects) const;

    int index;
    std::vector<TFigures> frames;
    std::vector<uint16_t> repeats;
    bool removed;
};

// Stored frame `index` and its repeat count replaced.
class TFrameReplaced : public TProjectChange {
public:
    TFrameReplaced(int index, TFigures before, uint16_t repeatBefore, TFigures after, uint16_t repeatAfter);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    void Set(TProject& project, TChangeEffects& effects, const TFigures& frame, uint16_t repeat) const;

    int index;
    TFigures before;
    TFigures after;
    uint16_t repeatBefore;
    uint16_t repeatAfter;
};

// Figure types appended from slot `first` to the end of the list. Reverting takes them out
// and keeps them for the next Apply.
class TFigureTypesAdded : public TProjectChange {
public:
    explicit TFigureTypesAdded(int first) : first(first) {}
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    int first;
    std::vector<std::unique_ptr<TFigureType>> parked;
    std::vector<QString> names;
};

// An unused figure type removed from `slot`: the last type moved into the slot and the
// figures of the stored frames that named it were renumbered.
class TFigureTypeRemoved : public TProjectChange {
public:
    // Made before the removal, from the list as it still is.
    TFigureTypeRemoved(const TProject& project, int slot);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

    // The removal itself (also used by the editor when it first removes the type).
    static void RemoveType(TProject& project, int slot);

private:
    int slot;
    TFigureType removed;
    QString name;
};

// Backgrounds appended from entry `first` to the end of the list.
class TBackgroundsAdded : public TProjectChange {
public:
    explicit TBackgroundsAdded(int first) : first(first) {}
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    int first;
    std::vector<std::unique_ptr<TImageGeneral>> parked;
    std::vector<QString> names;
};

// "Smooth lines" turned on or off; it redraws like a change of size.
class TSmoothChanged : public TProjectChange {
public:
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;
};

// The canvas size changed, with every loaded background cropped or padded to it. The pictures
// are kept as the implicitly shared copies they are, so both states cost little.
class TDimensionsChanged : public TProjectChange {
public:
    // Made before the change; Finish records the state after it.
    explicit TDimensionsChanged(const TProject& project);
    void Finish(const TProject& project);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    struct TState {
        int Width = 0;
        int Height = 0;
        std::vector<std::optional<TImageGeneral>> Pictures;  // of backgrounds 1 and up
    };
    static TState Capture(const TProject& project);
    static void Restore(TProject& project, const TState& state, TChangeEffects& effects);

    TState before;
    TState after;
};
