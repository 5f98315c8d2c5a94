#pragma once

#include <QImage>
#include <QPolygonF>
#include <QTransform>

class ByteReader;
class ByteWriter;

// The camera of a frame: the part of the canvas that exports (and playback through the camera)
// show, scaled to the whole picture. It is a rectangle of the canvas's aspect ratio:
//   centre  the canvas centre (width / 2, height / 2) moved by (X, Y) canvas pixels
//   size    the canvas's width and height divided by Zoom (1 = 100 % = the whole canvas)
//   turn    Turn degrees, clockwise on screen (y points down), in (-180, 180]
// The centre is kept relative to the canvas centre so that the default camera, which shows the
// whole canvas, stays the default whatever the canvas size: a default-constructed TCamera.
struct TCamera {
    static constexpr double MinZoom = 0.25;   // 25 %
    static constexpr double MaxZoom = 16.0;   // 1,600 %
    // How far the centre may lie from the canvas centre, in canvas pixels on each axis: well
    // beyond any canvas (at most 10,000 pixels a side), and small enough for exact arithmetic.
    static constexpr double MaxOffset = 100000.0;

    double X = 0;
    double Y = 0;
    double Zoom = 1;
    double Turn = 0;

    bool IsDefault() const { return *this == TCamera{}; }
    bool operator==(const TCamera&) const = default;

    // Whether every value is finite and within its range (Turn in (-180, 180]).
    bool Valid() const;
    // The same camera with Zoom and the offset held to their ranges and Turn brought into
    // (-180, 180]; a value that is not a number becomes the default's.
    TCamera Limited() const;

    // The record in files: X, Y, Zoom, Turn as little-endian doubles (32 bytes). Reading
    // throws the reader's message for a camera that is not Valid.
    static constexpr int RecordSize = 32;
    void Save(ByteWriter& out) const;
    static TCamera Load(ByteReader& in);
};

// Degrees brought into (-180, 180].
double NormalizedTurn(double degrees);

// The camera at s (0 = a, 1 = b) between two cameras: the centre moves in a straight line, the
// zoom changes geometrically (by the same factor in equal steps, so a zoom in looks steady) and
// the turn goes the shorter way round (half a turn goes clockwise).
TCamera InBetweenCamera(const TCamera& a, const TCamera& b, double s);

// --- Where the camera looks, on a canvas of width x height ---------------------------------------

// The camera's centre in canvas coordinates.
QPointF CameraCenter(const TCamera& camera, int width, int height);
// The corners of the camera's rectangle on the canvas, in the order of the picture it makes:
// top left, top right, bottom right, bottom left.
QPolygonF CameraFrame(const TCamera& camera, int width, int height);
// Canvas coordinates to the pixels of the picture the camera makes, when that picture is the
// canvas drawn at scaleX, scaleY (the picture is Round(width x scaleX) pixels wide). Drawing
// code can set it on a painter to draw the figures sharp through the camera.
QTransform CameraTransform(const TCamera& camera, int width, int height, double scaleX, double scaleY);

// What the camera sees of `drawn`, a frame drawn on the whole canvas of width x height at some
// scale, as a picture of the same size (RGB32), resampled nearest-neighbour; what lies outside
// the canvas is white. `view` is reused when it has the right size and format.
void ViewThroughCamera(const QImage& drawn, const TCamera& camera, int width, int height, QImage& view);

// The picture an export shows of a drawn frame: `drawn` itself for the default camera (the
// very same pixels, not touched), else the camera's view, held here until the next call.
class TCameraView {
public:
    const QImage& Of(const QImage& drawn, const TCamera& camera, int width, int height);
    // The last view made by Of.
    const QImage& Picture() const { return view; }

private:
    QImage view;
};
