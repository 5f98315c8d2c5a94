#pragma once

#include "project/ProjectChanges.h"

#include <cstdint>
#include <memory>
#include <vector>

// Stored frames named by their indices, ascending and without repeats (a timeline selection,
// or a range of the command line).
using TFrameList = std::vector<int>;

// One frame command's changes to the project, in the order made (the history reverts them in
// reverse), and what they did to the stored frames, for the timeline. A command that changes
// nothing has no changes.
struct TFrameEdit {
    std::vector<std::unique_ptr<TProjectChange>> Changes;
    TChangeEffects Effects;

    bool Empty() const { return Changes.empty(); }
};

// The changes below are made before they happen and applied once by the command that makes
// them; none keeps a copy of a frame the project holds at the same time.

// Stored frames that one side of the change has and the other has not: the frames at `at`
// (their indices when present) are in the project after Apply when `added`, and taken out by
// Apply otherwise. Whichever side lacks them, the change holds them, so neither way copies a
// frame.
class TFramesParked : public TProjectChange {
public:
    TFramesParked(TFrameList at, bool added, std::vector<TFigures> frames, std::vector<uint16_t> repeats);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    void PutIn(TProject& project, TChangeEffects& effects);
    void TakeOut(TProject& project, TChangeEffects& effects);

    TFrameList at;
    bool added;
    std::vector<TFigures> frames;
    std::vector<uint16_t> repeats;
};

// The frames at `at` moved, keeping their order, to stand before frame `before` (an index
// before the move, 0 .. frame count; the frame count is the end).
class TFramesMoved : public TProjectChange {
public:
    TFramesMoved(TFrameList at, int before);
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    TFrameList at;
    int before;
};

// The order of the frames at `at` reversed among those places; its own inverse.
class TFramesReversed : public TProjectChange {
public:
    explicit TFramesReversed(TFrameList at) : at(std::move(at)) {}
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override { Apply(project, effects); }

private:
    TFrameList at;
};

// The frames at `at` exchanged with the versions the change holds (the new ones at first);
// its own inverse.
class TFramesSwapped : public TProjectChange {
public:
    TFramesSwapped(TFrameList at, std::vector<TFigures> other) : at(std::move(at)), other(std::move(other)) {}
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override { Apply(project, effects); }

private:
    TFrameList at;
    std::vector<TFigures> other;
};

// Where frame `index` stands after the frames at `at` were moved before frame `before`
// (see TFramesMoved).
int IndexAfterMove(const TFrameList& at, int before, int index);
// Where frame `index` stands after the frames at `at` were removed; -1 when it was one of them.
int IndexAfterRemoval(const TFrameList& at, int index);
// The same, but for one of them the place it leaves: the index of the frame that takes it.
int PlaceAfterRemoval(const TFrameList& at, int index);
// Where frame `index` stands after new frames were put in at `at` (their indices afterwards).
int IndexAfterInsertion(const TFrameList& at, int index);
// The first index of the moved frames after the move.
int MovedFramesStart(const TFrameList& at, int before);
