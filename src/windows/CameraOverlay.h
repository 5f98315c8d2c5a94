#pragma once

#include "project/Camera.h"

#include <QRectF>
#include <QSize>

class QPainter;

// The camera's frame over the edit canvas, in control pixels at the canvas zoom: the area
// outside the camera dimmed, the frame's outline, a square on each corner (drag to zoom) and a
// round handle just inside the middle of the top edge (drag to turn).
void PaintCameraFrame(QPainter& painter, const TCamera& camera, QSize canvasSize, double zoom);

// What PaintCameraFrame draws, in the same control pixels: the frame with its handles and
// their outlines; it may reach past the canvas on any side.
QRectF CameraFrameReach(const TCamera& camera, QSize canvasSize, double zoom);

// The camera's outline on `thumbnail`, a picture of the whole canvas; nothing for the
// default camera.
void PaintCameraOnThumbnail(QPainter& painter, const TCamera& camera, QSize canvasSize, QRectF thumbnail);
