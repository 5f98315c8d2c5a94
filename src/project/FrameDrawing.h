#pragma once

#include <QImage>
#include <QSize>

class QPainter;
class TCameraView;
class TFigures;
class TProject;

// Drawing of whole frames for the canvas, thumbnails, playback and export: the one place that
// decides how a frame looks. Canvases are QImage::Format_RGB32; colours are TColor ($00BBGGRR).
//
// A frame is drawn by the pixel rules (FigureDrawing.h, antialiasing off) or smooth
// (TFigure::DrawSmooth, pictures resampled smoothly), at a scale: figures are drawn from their
// geometry at that size, pictures stretched to it (nearest neighbour for the pixel rules).

struct TFrameLook {
    bool Smooth = false;
    double Scale = 1.0;
};

// The look of the project at `scale`: smooth when its "Smooth lines" setting is on.
TFrameLook FrameLookOf(const TProject& project, double scale = 1.0);

// Round(AnimationWidth x scale) x Round(AnimationHeight x scale), at least 1 x 1; the canvas of
// RenderFrame in either look.
QSize ScaledCanvasSize(const TProject& project, double scale);

// The background of a frame at its natural size: white over (0, 0, AnimationWidth,
// AnimationHeight) for index 0, otherwise the picture of background `backgroundIndex` at (0, 0).
void DrawBackground(QPainter& canvas, const TProject& project, int backgroundIndex);

// A whole frame (background and figures, no ghost, no handle markers) at `zoom`: at zoom 1 the
// background as DrawBackground, otherwise white or the picture stretched over
// (0, 0, Round(AnimationWidth x zoom), Round(AnimationHeight x zoom)).
// The frame is drawn in the project's own look (FrameLookOf) at that zoom.
void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, float zoom);
void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, const TFrameLook& look);

// The figures alone (no background), in the look; `ghost` draws them as the onion skin does.
void DrawFigures(QPainter& canvas, const TProject& project, const TFigures& frame, bool ghost,
                 const TFrameLook& look);

// A new white RGB32 canvas of the given size.
QImage NewCanvas(int width, int height);

// The frame rendered into a new canvas of Round(AnimationWidth x zoom) x Round(AnimationHeight x zoom).
QImage RenderFrame(const TProject& project, const TFigures& frame, float zoom);
QImage RenderFrame(const TProject& project, const TFigures& frame, const TFrameLook& look);

// The frame as its camera sees it, drawn smooth over the whole of `picture` (the canvas at
// picture.width() / AnimationWidth by picture.height() / AnimationHeight): the background
// picture resampled through the camera, the figures drawn from their geometry with the camera's
// transform on the painter, white wherever the camera sees past the canvas.
void DrawSmoothThroughCamera(QPainter& painter, QSize picture, const TProject& project, const TFigures& frame);

// Draws `frame` in the look onto `canvas` (the scaled canvas size; reused, not cleared, from
// frame to frame) and returns what its camera sees: `canvas` itself for the default camera and
// for a smooth look, else the camera's view of the pixel frame held in `view`.
const QImage& DrawSeenFrame(QImage& canvas, const TProject& project, const TFigures& frame, const TFrameLook& look,
                            TCameraView& view);

// The frame as its camera sees it in the look, in a new picture of the scaled canvas size.
QImage RenderSeenFrame(const TProject& project, const TFigures& frame, const TFrameLook& look);
