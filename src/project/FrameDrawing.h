#pragma once

#include <QImage>

class QPainter;
class TFigures;
class TProject;

// Drawing of whole frames for the canvas, thumbnails, playback and export. Canvases are
// QImage::Format_RGB32 painted with antialiasing off; colours are TColor ($00BBGGRR).

// The background of a frame at its natural size: white over (0, 0, AnimationWidth,
// AnimationHeight) for index 0, otherwise the picture of background `backgroundIndex` at (0, 0).
void DrawBackground(QPainter& canvas, const TProject& project, int backgroundIndex);

// A whole frame (background and figures, no ghost, no handle markers) at `zoom`: at zoom 1 the
// background as DrawBackground, otherwise white or the picture stretched over
// (0, 0, Round(AnimationWidth x zoom), Round(AnimationHeight x zoom)).
void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, float zoom);

// A new white RGB32 canvas of the given size.
QImage NewCanvas(int width, int height);

// The frame rendered into a new canvas of Round(AnimationWidth x zoom) x Round(AnimationHeight x zoom).
QImage RenderFrame(const TProject& project, const TFigures& frame, float zoom);
