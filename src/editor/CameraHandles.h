#pragma once

#include "project/Camera.h"

#include <QPointF>
#include <QPolygonF>

// The camera's frame on the edit canvas with its handles: a drag inside moves the camera, a
// drag of a corner zooms it about its centre, a drag of the small round handle just inside the
// middle of its top edge turns it. Everything is in canvas coordinates; handle sizes are given in canvas pixels (the
// size on screen divided by the editor's zoom), so the handles keep their size on screen.
enum class TCameraHandle { None, Inside, Corner, Turn };

// The size of the handles on screen, in pixels.
inline constexpr double CameraHandleScreenSize = 9;

// The turn handle: below the middle of the camera's top edge (top as the camera sees it), three
// handle sizes in, or half-way to the centre when the frame is small.
QPointF CameraTurnHandle(const TCamera& camera, int width, int height, double handleSize);

// The handle under `p`: the turn handle first, then the corners, then the inside.
TCameraHandle CameraHandleAt(const TCamera& camera, int width, int height, QPointF p, double handleSize);

// The camera after dragging `handle` of `start` from `from` to `to`, within the camera's limits.
TCamera DragCamera(const TCamera& start, TCameraHandle handle, int width, int height, QPointF from, QPointF to);

// The step name of a drag of the handle ("Move Camera", "Zoom Camera", "Turn Camera").
const char* CameraStepName(TCameraHandle handle);
