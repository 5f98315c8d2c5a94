#pragma once

#include "project/FrameChanges.h"

#include <QString>

#include <functional>

class TFigure;
class TProject;

// The frame commands of the timeline and of `kelto-cli frames`: functions over lists of stored
// frames, each making its change to the project as one edit that the editor records as one
// step. A list names frames by index, ascending and without repeats. A command that cannot be
// done throws KeltoError before it changes anything.

inline const QString NoFramesChosenMessage = QStringLiteral("select one or more frames first");
inline const QString TooManyFramesMessage = QStringLiteral("you cannot add any more frames");

// The frames first .. last (counted from 0), both included.
TFrameList FrameRange(int first, int last);
// Throws KeltoError unless `frames` names at least one stored frame of the project, ascending
// and without repeats.
void CheckFrameList(const TProject& project, const TFrameList& frames);
// Throws KeltoError(TooManyFramesMessage) when `count` more frames would pass what a project
// file can count.
void CheckCanAddFrames(const TProject& project, qint64 count);

// Sound clips stay with their frames (project/SoundChanges.h: ClipsFollowFrames): after a
// command changed the frames of a project that had `framesBefore` of them, their new starts
// join the edit as one more change.
void KeepClipsOnFrames(TFrameEdit& edit, TProject& project, int framesBefore, const std::function<int(int)>& frameAfter);

TFrameEdit DeleteFrames(TProject& project, const TFrameList& frames);
// Copies of the frames, in their order and with their repeat counts, right after the last of them.
TFrameEdit DuplicateFrames(TProject& project, const TFrameList& frames);
// The frames, keeping their order, moved to stand before frame `before` (0 .. frame count,
// an index before the move; the frame count moves them to the end). A move that leaves every
// frame where it was changes nothing.
TFrameEdit MoveFrames(TProject& project, const TFrameList& frames, int before);
// Whether that move would leave every frame where it was: frames that stand together, moved
// before one of themselves or before the frame right after them.
bool MoveChangesNothing(const TFrameList& frames, int before);
// The order of the frames reversed among their places.
TFrameEdit ReverseFrames(TProject& project, const TFrameList& frames);

// In each of `frames`, the figure at `figureIndex` takes the pose of `pose` (root, angles,
// scale, colour and flip) when it has the same type; other frames are left alone. Changes
// nothing when no frame has such a figure.
TFrameEdit CopyPoseToFrames(TProject& project, const TFigure& pose, int figureIndex, const TFrameList& frames);
