#pragma once

#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

class TProject;

// kelto-cli camera IN.klt OUT.klt --frames A-B (--center X,Y | --zoom Z | --turn D | --reset)...
// The changes are made in the order given to the camera of every stored frame from A to B
// (numbered from 1): --center puts the camera's centre at canvas point (X, Y), --zoom makes it
// Z per cent (25 to 1600, 100 showing the whole canvas), --turn turns it to D degrees (-360 to
// 360, clockwise), --reset brings back the camera that shows the whole canvas.
struct TCameraChange {
    enum class TKind { Center, Zoom, Turn, Reset };
    TKind Kind = TKind::Reset;
    QPointF Center;
    double Value = 0;  // per cent for Zoom, degrees for Turn
};

struct TCameraRequest {
    int First = 0;  // from 1; 0 until --frames is given
    int Last = 0;
    std::vector<TCameraChange> Changes;
};

inline constexpr double MinCameraZoomPercent = 25;
inline constexpr double MaxCameraZoomPercent = 1600;
inline constexpr double MaxCameraTurnDegrees = 360;

// Parses one option into the request. Throws UsageError for a value of the wrong form or out
// of its range.
void SetCameraOption(TCameraRequest& request, const QString& name, const QString& value);
// Throws UsageError unless the frames and at least one change are given.
void CheckCameraRequest(const TCameraRequest& request);

// Makes the changes to the project's stored frames. Throws UsageError, with nothing changed,
// when the frames do not exist or a centre lies too far from the canvas.
void ApplyCameraRequest(TProject& project, const TCameraRequest& request, const QString& path);
