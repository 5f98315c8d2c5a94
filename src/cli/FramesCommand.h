#pragma once

#include "cli/CommandLine.h"
#include "cli/Commands.h"

// "kelto-cli frames IN.klt OUT.klt" and one change to the stored frames: --delete A-B,
// --duplicate A-B, --move A-B --to C, --reverse A-B or --concat OTHER.klt. The changes are
// the editor's own frame commands.

// Takes one of the command's options into the request. Throws UsageError for a range that is not
// "A-B" or "A" with 1 <= A <= B.
void SetFramesOption(TCliRequest& request, const QString& name, const QString& value);
// Exactly one change, --to with --move only, and OUT a ".klt" file. Throws UsageError.
void CheckFramesRequest(const TCliRequest& request);

// Runs the command: a range or --to beyond the frames is a UsageError (status 2), a file that
// cannot be read or written, or a change the project cannot take (a limit), a FileError.
void RunFrames(const TCliRequest& request, const TCliOutput& output);
