#include "editor/CameraHandles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

double Degrees(QPointF direction) { return std::atan2(direction.y(), direction.x()) * 180 / std::numbers::pi; }

}  // namespace

QPointF CameraTurnHandle(const TCamera& camera, int width, int height, double handleSize)
{
    // Inside the frame, so that it stays on the canvas whenever the top edge is: three handle
    // sizes below the top edge, or half-way to the centre on a small frame.
    const QPolygonF corners = CameraFrame(camera, width, height);
    const QPointF topMiddle = (corners[0] + corners[1]) / 2;
    const QPointF inward = CameraCenter(camera, width, height) - topMiddle;
    const double length = std::hypot(inward.x(), inward.y());
    return topMiddle + inward * (std::min(3 * handleSize, length / 2) / length);
}

TCameraHandle CameraHandleAt(const TCamera& camera, int width, int height, QPointF p, double handleSize)
{
    // Within half a handle plus a pixel of the screen, so that a handle is easy to take.
    const double reach = handleSize / 2 + handleSize / CameraHandleScreenSize;
    if (Distance(p, CameraTurnHandle(camera, width, height, handleSize)) <= reach)
        return TCameraHandle::Turn;
    const QPolygonF corners = CameraFrame(camera, width, height);
    for (const QPointF corner : corners)
        if (Distance(p, corner) <= reach)
            return TCameraHandle::Corner;
    if (corners.containsPoint(p, Qt::OddEvenFill))
        return TCameraHandle::Inside;
    return TCameraHandle::None;
}

TCamera DragCamera(const TCamera& start, TCameraHandle handle, int width, int height, QPointF from, QPointF to)
{
    TCamera camera = start;
    const QPointF centre = CameraCenter(start, width, height);
    switch (handle) {
    case TCameraHandle::Inside:
        camera.X += to.x() - from.x();
        camera.Y += to.y() - from.y();
        break;
    case TCameraHandle::Corner: {
        // The corner follows the pointer's distance from the centre: twice as far, half the zoom.
        const double before = Distance(from, centre);
        const double after = Distance(to, centre);
        if (before > 0 && after > 0)
            camera.Zoom = start.Zoom * before / after;
        break;
    }
    case TCameraHandle::Turn:
        // With y pointing down, atan2 grows clockwise on screen, as the turn does.
        if (from != centre && to != centre)
            camera.Turn = start.Turn + (Degrees(to - centre) - Degrees(from - centre));
        break;
    case TCameraHandle::None:
        break;
    }
    return camera.Limited();
}

const char* CameraStepName(TCameraHandle handle)
{
    switch (handle) {
    case TCameraHandle::Corner:
        return "Zoom Camera";
    case TCameraHandle::Turn:
        return "Turn Camera";
    case TCameraHandle::Inside:
    case TCameraHandle::None:
        break;
    }
    return "Move Camera";
}
