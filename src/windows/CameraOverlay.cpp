/*
 * Draws the camera's frame over the edit canvas and on thumbnails. CameraFrame gives the frame's
 * corners in canvas pixels, and the zoom scales them to control pixels. PaintCameraFrame dims the
 * area outside the frame and draws the outline and handles. CameraFrameReach bounds that same
 * drawing with a margin, so the view can make room for it.
 */
#include "windows/CameraOverlay.h"

#include "editor/CameraHandles.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Scales each point about the origin: (10, 20) at zoom 2 becomes (20, 40).
QPolygonF Scaled(const QPolygonF& polygon, double zoom)
{
    QPolygonF scaled;
    for (const QPointF& p : polygon)
        scaled << p * zoom;
    return scaled;
}

}  // namespace

void PaintCameraFrame(QPainter& painter, const TCamera& camera, QSize canvasSize, double zoom)
{
    const int width = canvasSize.width();
    const int height = canvasSize.height();
    const QPolygonF frame = Scaled(CameraFrame(camera, width, height), zoom);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);

    QPainterPath outside;
    outside.addRect(QRectF(0, 0, width * zoom, height * zoom));
    QPainterPath inside;
    inside.addPolygon(frame);
    // The canvas rectangle minus the frame polygon leaves only the part outside the camera for the
    // translucent dimming.
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 90));

    const double handle = CameraHandleScreenSize;
    // The handle size is divided by the zoom to express it in canvas pixels, like the frame, and
    // the returned point is scaled back to control pixels.
    const QPointF turn = CameraTurnHandle(camera, width, height, handle / zoom) * zoom;
    // The first two frame points are taken as the ends of the top edge; the line to the turn
    // handle starts from their midpoint.
    const QPointF topMiddle = (frame[0] + frame[1]) / 2;
    for (const QColor& colour : {QColor(255, 255, 255), QColor(220, 40, 40)}) {
        // A white line under a red one, so the frame shows on dark and light figures alike.
        const bool under = colour == QColor(255, 255, 255);
        painter.setPen(QPen(colour, under ? 3.0 : 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(frame);
        painter.drawLine(topMiddle, turn);
    }
    painter.setPen(QPen(QColor(220, 40, 40), 1.5));
    painter.setBrush(QColor(255, 255, 255));
    // The corner squares use the unscaled screen handle size, so they look the same at every zoom.
    for (const QPointF& corner : frame)
        painter.drawRect(QRectF(corner - QPointF(handle / 2, handle / 2), QSizeF(handle, handle)));
    painter.drawEllipse(turn, handle / 2, handle / 2);
    painter.restore();
}

QRectF CameraFrameReach(const TCamera& camera, QSize canvasSize, double zoom)
{
    const int width = canvasSize.width();
    const int height = canvasSize.height();
    QPolygonF drawn = Scaled(CameraFrame(camera, width, height), zoom);
    drawn << CameraTurnHandle(camera, width, height, CameraHandleScreenSize / zoom) * zoom;
    // Half a handle around each point, and the outline's width.
    const double margin = CameraHandleScreenSize / 2 + 2;
    return drawn.boundingRect().adjusted(-margin, -margin, margin, margin);
}

void PaintCameraOnThumbnail(QPainter& painter, const TCamera& camera, QSize canvasSize, QRectF thumbnail)
{
    // Nothing is drawn for the default camera or an empty canvas; the empty check also keeps the
    // divisions below from dividing by zero.
    if (camera.IsDefault() || canvasSize.isEmpty())
        return;
    QPolygonF frame;
    for (const QPointF& p : CameraFrame(camera, canvasSize.width(), canvasSize.height()))
        frame << thumbnail.topLeft() + QPointF(p.x() * thumbnail.width() / canvasSize.width(),
                                               p.y() * thumbnail.height() / canvasSize.height());
    painter.save();
    // The clip keeps a frame that reaches past the canvas inside the thumbnail.
    painter.setClipRect(thumbnail);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(220, 40, 40), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(frame);
    painter.restore();
}
