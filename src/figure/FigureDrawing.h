#pragma once

#include "figure/FigureType.h"
#include "core/Geometry.h"

#include <QColor>
#include <QImage>

#include <optional>

class QPainter;
class QPolygonF;

// Drawing helpers shared by the figure drawing, the frame drawing and the editors.
// Canvases are QImage::Format_RGB32 painted with antialiasing off.
//
// Pixel rules of the round pen. A pen of width w >= 2 covers the pixels whose centres lie
// closer than w / 2 to the drawn line (or point). A point names the pixel it lies on; the pen
// is centred on that pixel's centre when w is odd and on its top-left corner when w is even,
// so a dot of width w is exactly w pixels wide and high and a line reaches w / 2 pixels past
// each end, the centre pixel counted on the side where the even pen leans. Pens of width 0
// and 1 draw one-pixel lines that include both end points.

inline constexpr TColor GhostColor = 0xC0C0C0;   // lines and circles of the onion skin
inline constexpr TColor BrushColor = 0xFFFFFF;   // circle interiors and empty frames
inline constexpr float GhostContrast = 0.2f;
inline constexpr float GhostBrightness = 1.6f;

// $00BBGGRR to Qt's colour and back.
QColor ToQColor(TColor color);
TColor ColorFromRgb(QRgb rgb);

// A line of the given pen width; a line of length 0 is a filled dot of the pen's width.
void DrawPenLine(QPainter& canvas, TPoint from, TPoint to, int width, TColor color);
void DrawPenDot(QPainter& canvas, TPoint at, int width, TColor color);

// The ellipse inscribed in `box` (Left, Top, Right, Bottom as points), outlined with a pen of
// the given width centred on the outline and filled with `brush` inside the pen (left empty
// without one).
void DrawPenEllipse(QPainter& canvas, TRect box, int width, TColor pen, std::optional<TColor> brush);

// The shape of a line or circle segment between canvas points a and b: the line a-b for
// skLine, otherwise the circle of `diameter` centred between them, filled with `inside`
// (white unless styled otherwise; nothing for an empty circle).
void DrawSegmentShape(QPainter& canvas, TFloatPoint a, TFloatPoint b, TSegmentKind kind, double diameter, int width,
                      TColor color, std::optional<TColor> inside = BrushColor);

// A fill's closed shape (device coordinates) in its colour and opacity, anti-aliased or by
// pixel centres.
void DrawFillShape(QPainter& canvas, const QPolygonF& shape, TColor color, uint8_t opacity, bool smooth);

// The colour of a circle's inside in its style; nothing for an empty one.
std::optional<TColor> CircleInsideColor(const TSegmentStyle& style, TColor segmentColor);

// Greys every pixel of a 24-bit (RGB888, BGR888) or 32-bit (RGB32, ARGB32) bitmap in place,
// leaving pixels of `keyColor` alone: g = 0.3 red + 0.59 green + 0.11 blue, then
// (g - 128) x contrast + 128, times brightness, rounded and capped at 255. Any other format
// raises std::invalid_argument.
void GhostBitmap(QImage& bitmap, TColor keyColor, float contrast, float brightness);

// Copies `bitmap` (any format) onto the canvas with its top-left corner at `topLeft`, leaving
// out every pixel whose colour is `keyColor`.
void DrawBitmapSkippingColor(QPainter& canvas, TPoint topLeft, const QImage& bitmap, TColor keyColor);

// Round to nearest (halves to even) for drawing coordinates, clamped far outside any canvas
// so that absurd positions or scales cannot overflow; NaN counts as far outside.
int32_t RoundForDrawing(double value);
