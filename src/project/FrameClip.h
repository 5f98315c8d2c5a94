#pragma once

#include "project/FrameChanges.h"

#include <memory>

class TFigure;
class TProject;

// Frames (or one figure) taken out of a project together with what they need to look the same
// in another one: their repeat counts and only the figure types and backgrounds they use,
// renumbered. A clip is a small project, so it travels as project file bytes and is read back
// with the project file's checks, as hostile input.
//
// Pasting a clip adds its types and backgrounds to the target's lists as loading does,
// appended with their names, except that one equal in name and content to an entry the target
// has already is taken from there. Pasted backgrounds of another size are cropped or padded to
// the target's canvas, as a canvas size change does with the target's own. Limits are checked
// first, with the messages of the commands that add, and nothing is half-pasted.

// The frames at `frames` (ascending, stored frames of `source`), with the source's canvas size
// and frame rate.
std::unique_ptr<TProject> ClipOfFrames(const TProject& source, const TFrameList& frames);
// One frame holding only a copy of `figure`, which names a type of `source`.
std::unique_ptr<TProject> ClipOfFigure(const TProject& source, const TFigure& figure);
// Whether a clip read from elsewhere holds exactly one frame with one figure.
bool IsFigureClip(const TProject& clip);

// Inserts the clip's frames at `at` (0 .. frame count) with the types and backgrounds they use.
// Throws KeltoError (an empty clip, a limit of the target), with nothing changed.
TFrameEdit PasteFrames(TProject& target, const TProject& clip, int at);
// Throws what PasteFrames would throw for the clip, without changing anything.
void CheckFramesPaste(const TProject& target, const TProject& clip);

// The clip's one figure, renumbered into the target, whose lists get the type and background it
// uses first (those changes go into `edit`); the caller puts the figure where it belongs.
// Throws the limit messages with nothing changed.
TFigure PlaceClipFigure(TProject& target, const TProject& clip, TFrameEdit& edit);
// Throws what PlaceClipFigure would throw for the clip, without changing anything.
void CheckFigurePaste(const TProject& target, const TProject& clip);
// The clip's figure on top of each of `frames` (stored frames of the target). Throws
// KeltoError(TooManyFiguresMessage), with nothing changed, when one of them is full.
TFrameEdit PasteFigureToFrames(TProject& target, const TProject& clip, const TFrameList& frames);
