/*
 * Checks and applies the frames command. SetFramesOption parses each option into the request, and
 * CheckFramesRequest demands exactly one change. RunFrames loads the first file, makes that change
 * and writes the project to the second file. Ranges stay numbered from 1 until FramesOf turns them
 * into 0-based frame lists. Bad or out-of-range frames are UsageErrors, and failures to read,
 * change or write become FileErrors naming the file.
 */
#include "cli/FramesCommand.h"

#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "project/FrameClip.h"
#include "project/FrameCommands.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QRegularExpression>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

namespace {

// The pattern admits only digits, so there is no sign to handle, and the bound keeps the value
// within int32: "0" and "3000000000" are refused, and "007" gives 7.
int RangeNumber(const QString& option, const QString& text, const QString& whole)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (!ok || number < 1 || number > std::numeric_limits<int32_t>::max())
        throw UsageError(QStringLiteral("%1 takes frames A-B numbered from 1, not \"%2\"").arg(option, whole));
    return static_cast<int>(number);
}

// "5" gives First = Last = 5 and "2-4" gives 2 and 4, while "4-2", "2-" and "-3" are refused.
TCliFrameRange RangeValue(const QString& option, const QString& value)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)(?:-([0-9]+))?$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        throw UsageError(QStringLiteral("%1 takes frames A-B numbered from 1, not \"%2\"").arg(option, value));
    TCliFrameRange range;
    range.First = RangeNumber(option, match.captured(1), value);
    range.Last = match.hasCaptured(2) ? RangeNumber(option, match.captured(2), value) : range.First;
    if (range.Last < range.First)
        throw UsageError(QStringLiteral("%1 takes frames A-B with A at most B, not \"%2\"").arg(option, value));
    return range;
}

// --to is not counted, since it only completes --move.
int ChangeCount(const TCliRequest& request)
{
    return int(request.DeleteRange.has_value()) + int(request.DuplicateRange.has_value()) +
           int(request.MoveRange.has_value()) + int(request.ReverseRange.has_value()) + int(request.Concat.has_value());
}

// A project read as the editor opens it; a version-2 file gets the editor's starting rate.
std::unique_ptr<TProject> ReadProjectFile(const QString& path)
{
    // A load failure or running out of memory becomes a FileError naming this path, which main
    // reports with status 1.
    try {
        return LoadProject(path, TProject::DefaultFrameRate);
    } catch (const KeltoError& e) {
        throw FileError(path, e.Message());
    } catch (const std::bad_alloc&) {
        throw FileError(path, QStringLiteral("there is not enough memory"));
    }
}

// The range as a frame list, after checking it against the project's frames.
TFrameList FramesOf(const TProject& project, const QString& path, const TCliFrameRange& range)
{
    if (range.Last > project.FrameCount())
        throw UsageError(QStringLiteral("%1 has %2 stored frames; there is no frame %3")
                             .arg(path)
                             .arg(project.FrameCount())
                             .arg(range.Last));
    // The range goes from 1-based to 0-based: "2-4" on a 5-frame project gives indices 1 to 3.
    // Only Last needed checking, as RangeValue already made First at least 1 and at most Last.
    return FrameRange(range.First - 1, range.Last - 1);
}

void ApplyChange(const TCliRequest& request, TProject& project)
{
    const QString& path = request.Files[0];
    if (request.DeleteRange)
        DeleteFrames(project, FramesOf(project, path, *request.DeleteRange));
    else if (request.DuplicateRange)
        DuplicateFrames(project, FramesOf(project, path, *request.DuplicateRange));
    else if (request.ReverseRange)
        ReverseFrames(project, FramesOf(project, path, *request.ReverseRange));
    else if (request.MoveRange) {
        const TFrameList frames = FramesOf(project, path, *request.MoveRange);
        const int to = *request.MoveTo;
        // C may be one past the last frame, which moves the frames to the end: with 5 frames, --to
        // 6 is the largest allowed value and reaches MoveFrames as index 5.
        if (to > project.FrameCount() + 1)
            throw UsageError(QStringLiteral("%1 has %2 stored frames; --to takes 1 to %3, not %4")
                                 .arg(path)
                                 .arg(project.FrameCount())
                                 .arg(project.FrameCount() + 1)
                                 .arg(to));
        MoveFrames(project, frames, to - 1);
    }
}

}  // namespace

void SetFramesOption(TCliRequest& request, const QString& name, const QString& value)
{
    if (name == QLatin1String("--delete"))
        request.DeleteRange = RangeValue(name, value);
    else if (name == QLatin1String("--duplicate"))
        request.DuplicateRange = RangeValue(name, value);
    else if (name == QLatin1String("--move"))
        request.MoveRange = RangeValue(name, value);
    else if (name == QLatin1String("--reverse"))
        request.ReverseRange = RangeValue(name, value);
    else if (name == QLatin1String("--to"))
        request.MoveTo = RangeValue(name, value).First;
    else if (name == QLatin1String("--concat"))
        request.Concat = value;
}

void CheckFramesRequest(const TCliRequest& request)
{
    if (ChangeCount(request) != 1)
        throw UsageError(QStringLiteral(
            "frames takes one of --delete, --duplicate, --move, --reverse and --concat"));
    // --move and --to must come together, and the message names whichever one is missing.
    if (request.MoveRange.has_value() != request.MoveTo.has_value())
        throw UsageError(request.MoveTo ? QStringLiteral("--to goes with --move")
                                        : QStringLiteral("--move needs --to C, the frame to move them before"));
    if (!HasExtension(request.Files[1], ".klt"))
        throw UsageError(
            QStringLiteral("the changed project must be written to a .klt file: %1").arg(request.Files[1]));
}

void RunFrames(const TCliRequest& request, const TCliOutput&)
{
    const QString& path = request.Files[0];
    const QString& out = request.Files[1];
    const std::unique_ptr<TProject> project = ReadProjectFile(path);
    try {
        if (request.Concat) {
            // The other project is read even when it has no frames, so a damaged file still fails;
            // a project with frames is pasted after the last stored frame.
            const std::unique_ptr<TProject> other = ReadProjectFile(*request.Concat);
            // The whole project is the clip: all its types and backgrounds come along.
            if (other->FrameCount() > 0)
                PasteFrames(*project, *other, project->FrameCount());
        } else {
            ApplyChange(request, *project);
        }
    } catch (const KeltoError& e) {
        // A change the project cannot take is reported against the --concat file when one was
        // given, and otherwise against the input.
        throw FileError(request.Concat.value_or(path), e.Message());
    }
    try {
        // This is reached only after the change succeeded, and a write failure names the output
        // path.
        WriteFileAtomically(out, ProjectFileBytes(*project));
    } catch (const KeltoError& e) {
        throw FileError(out, e.Message());
    }
}
