/*
 * Turns camera command-line options into a request: a frame range from --frames and an ordered
 * list of changes from --center, --zoom, --turn and --reset. CheckCameraRequest demands both.
 * ApplyCameraRequest then runs the changes in order on each frame's own camera, checks every
 * result, and writes them only once all frames pass. Any bad value throws UsageError, with a
 * message naming the option and what it takes.
 */
#include "cli/CameraCommand.h"

#include "cli/CommandLine.h"
#include "project/Project.h"

#include <QStringList>

#include <cmath>

namespace {

// Surrounding spaces are trimmed; text that is not a number, or that parses to NaN or infinity, is
// rejected.
double FiniteNumber(const QString& option, const QString& text, const QString& expected)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw UsageError(QStringLiteral("%1 takes %2, not \"%3\"").arg(option, expected, text));
    return value;
}

int FrameNumberIn(const QString& text, const QString& whole)
{
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1)
        throw UsageError(QStringLiteral("--frames takes A-B, frame numbers from 1 on, not \"%1\"").arg(whole));
    return number;
}

void SetFrames(TCameraRequest& request, const QString& value)
{
    // "3" gives frames 3 to 3 and "2-5" gives 2 to 5; "1-2-3" has three parts, and "-2" leaves an
    // empty first part that fails toInt.
    const QStringList parts = value.split(QLatin1Char('-'));
    if (parts.size() > 2)
        throw UsageError(QStringLiteral("--frames takes A-B, frame numbers from 1 on, not \"%1\"").arg(value));
    request.First = FrameNumberIn(parts[0], value);
    request.Last = parts.size() == 2 ? FrameNumberIn(parts[1], value) : request.First;
    if (request.Last < request.First)
        throw UsageError(QStringLiteral("--frames %1 ends before it starts").arg(value));
}

TCameraChange CenterChange(const QString& value)
{
    const QString expected = QStringLiteral("X,Y, a point of the canvas");
    // Exactly one comma: "400,300" passes, while "400" or "1,2,3" do not.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 2)
        throw UsageError(QStringLiteral("--center takes %1, not \"%2\"").arg(expected, value));
    TCameraChange change;
    change.Kind = TCameraChange::TKind::Center;
    change.Center = QPointF(FiniteNumber(QStringLiteral("--center"), parts[0], expected),
                            FiniteNumber(QStringLiteral("--center"), parts[1], expected));
    return change;
}

TCameraChange ZoomChange(const QString& value)
{
    // A trailing per cent sign is optional, so "150%" and "150" both mean 150; the range message
    // quotes the value as typed.
    const QString number = value.endsWith(QLatin1Char('%')) ? value.chopped(1) : value;
    const QString expected = QStringLiteral("a zoom in per cent from %1 to %2")
                                 .arg(MinCameraZoomPercent)
                                 .arg(MaxCameraZoomPercent);
    TCameraChange change;
    change.Kind = TCameraChange::TKind::Zoom;
    change.Value = FiniteNumber(QStringLiteral("--zoom"), number, expected);
    if (change.Value < MinCameraZoomPercent || change.Value > MaxCameraZoomPercent)
        throw UsageError(QStringLiteral("--zoom takes %1, not \"%2\"").arg(expected, value));
    return change;
}

TCameraChange TurnChange(const QString& value)
{
    const QString expected = QStringLiteral("a turn in degrees from -%1 to %1").arg(MaxCameraTurnDegrees);
    TCameraChange change;
    change.Kind = TCameraChange::TKind::Turn;
    change.Value = FiniteNumber(QStringLiteral("--turn"), value, expected);
    // The limit holds in both directions.
    if (std::abs(change.Value) > MaxCameraTurnDegrees)
        throw UsageError(QStringLiteral("--turn takes %1, not \"%2\"").arg(expected, value));
    return change;
}

void Change(TCamera& camera, const TCameraChange& change, const TProject& project)
{
    switch (change.Kind) {
    case TCameraChange::TKind::Center:
        // The canvas point becomes an offset from the canvas centre: on a 640 x 480 canvas,
        // 400,300 gives X 80 and Y 60.
        camera.X = change.Center.x() - project.AnimationWidth / 2.0;
        camera.Y = change.Center.y() - project.AnimationHeight / 2.0;
        break;
    case TCameraChange::TKind::Zoom:
        // Per cent to factor: 150 gives 1.5.
        camera.Zoom = change.Value / 100;
        break;
    case TCameraChange::TKind::Turn:
        camera.Turn = NormalizedTurn(change.Value);
        break;
    case TCameraChange::TKind::Reset:
        camera = TCamera{};
        break;
    }
}

}  // namespace

// Changes pile up in the order given; a repeated --frames replaces the earlier range, and unknown
// names are ignored here.
void SetCameraOption(TCameraRequest& request, const QString& name, const QString& value)
{
    if (name == QLatin1String("--frames"))
        SetFrames(request, value);
    else if (name == QLatin1String("--center"))
        request.Changes.push_back(CenterChange(value));
    else if (name == QLatin1String("--zoom"))
        request.Changes.push_back(ZoomChange(value));
    else if (name == QLatin1String("--turn"))
        request.Changes.push_back(TurnChange(value));
    else if (name == QLatin1String("--reset"))
        request.Changes.push_back(TCameraChange{});
}

void CheckCameraRequest(const TCameraRequest& request)
{
    // FrameNumberIn never yields 0, so a First of 0 means no --frames was given.
    if (request.First == 0)
        throw UsageError(QStringLiteral("camera needs the frames to change: --frames A-B"));
    if (request.Changes.empty())
        throw UsageError(QStringLiteral("camera needs a change: --center X,Y, --zoom Z, --turn D or --reset"));
}

void ApplyCameraRequest(TProject& project, const TCameraRequest& request, const QString& path)
{
    // First is at least 1 and no greater than Last, so checking Last covers the whole range.
    if (request.Last > project.FrameCount())
        throw UsageError(QStringLiteral("%1 has %2 stored frames; there is no frame %3")
                             .arg(path)
                             .arg(project.FrameCount())
                             .arg(request.Last));
    // The results are gathered first, so a frame that fails leaves every frame unchanged.
    std::vector<TCamera> cameras;
    for (int number = request.First; number <= request.Last; ++number) {
        // Each frame's own camera is changed, so a lone --zoom keeps that frame's centre and turn.
        TCamera camera = project.Frames[static_cast<size_t>(number - 1)].Camera;
        for (const TCameraChange& change : request.Changes)
            Change(camera, change, project);
        if (!camera.Valid())
            throw UsageError(QStringLiteral("--center must lie within %1 pixels of the %2 x %3 canvas's centre")
                                 .arg(TCamera::MaxOffset)
                                 .arg(project.AnimationWidth)
                                 .arg(project.AnimationHeight));
        cameras.push_back(camera);
    }
    for (int number = request.First; number <= request.Last; ++number)
        project.Frames[static_cast<size_t>(number - 1)].Camera = cameras[size_t(number - request.First)];
}
