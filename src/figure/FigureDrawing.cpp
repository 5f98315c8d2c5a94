#include "figure/FigureDrawing.h"

#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Far outside any canvas, yet small enough that sums and squares stay exact in doubles.
constexpr double CoordinateLimit = 1 << 24;

// A continuous point: pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct Spot {
    double X;
    double Y;
};

// The centre of a shape `extent` pixels across, placed on the point whose doubled coordinate
// is `twice`: the pixel centre when that gives a symmetric cover, otherwise half a pixel up or
// to the left, so that odd extents sit on a pixel centre and even ones on a pixel corner.
double ShapeCentre(int64_t twice, int64_t extent)
{
    const int64_t shifted = twice + 1;
    return static_cast<double>(((shifted - extent) & 1) == 0 ? shifted : twice) / 2;
}

Spot PenCentre(TPoint p, int width)
{
    return Spot{ShapeCentre(2 * int64_t(p.X), width), ShapeCentre(2 * int64_t(p.Y), width)};
}

// Paints the pixel runs of one shape in one colour, row by row. On a plain RGB32 image (no
// clipping, no scaling, opaque copy) the runs are written straight into the rows, which is what
// keeps a figure redraw during a drag cheap; anything else is collected and handed to the
// painter at Flush.
class SpanPainter {
public:
    SpanPainter(QPainter& canvas, TColor color) : canvas(canvas), color(color)
    {
        window = QRect(-int(CoordinateLimit), -int(CoordinateLimit), 2 * int(CoordinateLimit), 2 * int(CoordinateLimit));
        const QTransform t = canvas.combinedTransform();
        QPaintDevice* device = canvas.device();
        if (device == nullptr || t.type() > QTransform::TxTranslate)
            return;
        // Only rows and columns that can reach the device are worth computing.
        const int dx = qFloor(t.dx());
        const int dy = qFloor(t.dy());
        window = QRect(0, 0, device->width(), device->height()).translated(-dx, -dy).adjusted(-1, -1, 1, 1);
        if (device->devType() != QInternal::Image || t.dx() != dx || t.dy() != dy || canvas.hasClipping() ||
            canvas.opacity() != 1 ||
            (canvas.compositionMode() != QPainter::CompositionMode_SourceOver &&
             canvas.compositionMode() != QPainter::CompositionMode_Source))
            return;
        QImage* image = static_cast<QImage*>(device);
        const QImage::Format f = image->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return;
        window = QRect(0, 0, image->width(), image->height()).translated(-dx, -dy);
        bits = image->bits();
        bytesPerLine = image->bytesPerLine();
        shift = QPoint(dx, dy);
        pixel = ToQColor(color).rgb();
    }

    int FirstRow(double top) const { return std::max(window.top(), static_cast<int>(std::floor(top)) - 1); }
    int LastRow(double bottom) const { return std::min(window.bottom(), static_cast<int>(std::ceil(bottom)) + 1); }

    // Paints the pixels of `row` whose centres lie strictly inside the open interval (lo, hi).
    void AddInterval(int row, double lo, double hi)
    {
        if (!(lo < hi) || row < window.top() || row > window.bottom())
            return;
        const int first = std::max(static_cast<int>(std::floor(std::max(lo, window.left() - 1.0) - 0.5)) + 1,
                                   window.left());
        const int last = std::min(static_cast<int>(std::ceil(std::min(hi, window.right() + 2.0) - 0.5)) - 1,
                                  window.right());
        if (first > last)
            return;
        if (bits != nullptr) {
            auto* line = reinterpret_cast<QRgb*>(bits + qsizetype(row + shift.y()) * bytesPerLine);
            std::fill(line + first + shift.x(), line + last + shift.x() + 1, pixel);
        } else {
            spans.emplace_back(first, row, last - first + 1, 1);
        }
    }

    void Flush()
    {
        if (spans.empty())
            return;
        const QPen oldPen = canvas.pen();
        const QBrush oldBrush = canvas.brush();
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(ToQColor(color));
        canvas.drawRects(spans.data(), static_cast<int>(spans.size()));
        canvas.setPen(oldPen);
        canvas.setBrush(oldBrush);
        spans.clear();
    }

private:
    QPainter& canvas;
    TColor color;
    QRect window;  // in the painter's coordinates
    // Direct writing: the image's rows and the offset from painter coordinates to its pixels.
    uchar* bits = nullptr;
    qsizetype bytesPerLine = 0;
    QPoint shift;
    QRgb pixel = 0;
    std::vector<QRect> spans;  // collected for the painter otherwise
};

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Every pixel whose centre lies closer than r to the segment a-b (a capsule): per row, the
// union of the two round ends and of the band between them, one interval since the shape is
// convex.
void AddCapsule(SpanPainter& spans, Spot a, Spot b, double r)
{
    const double dx = b.X - a.X;
    const double dy = b.Y - a.Y;
    const double lengthSquared = dx * dx + dy * dy;
    const double length = std::sqrt(lengthSquared);
    const double rSquared = r * r;
    // The band: closer than r to the line through a and b, and projecting between them. On a
    // row at height cy both bounds are linear in the row's offset from a.
    const double slope = dy != 0 ? dx / dy : 0;                       // line centre moves by this per row
    const double halfWidth = dy != 0 ? r * length / std::fabs(dy) : 0;  // half the band's width on a row
    const double crossSlope = dx != 0 ? dy / dx : 0;
    const double span = dx != 0 ? lengthSquared / dx : 0;

    const int first = spans.FirstRow(std::min(a.Y, b.Y) - r);
    const int last = spans.LastRow(std::max(a.Y, b.Y) + r);
    for (int row = first; row <= last; ++row) {
        const double cy = row + 0.5;
        double lo = Infinity;
        double hi = -Infinity;
        for (const Spot& end : {a, b}) {
            const double t = cy - end.Y;
            if (t * t < rSquared) {
                const double half = std::sqrt(rSquared - t * t);
                lo = std::min(lo, end.X - half);
                hi = std::max(hi, end.X + half);
            }
        }
        if (lengthSquared > 0) {
            const double offset = cy - a.Y;
            double bandLo = -Infinity;
            double bandHi = Infinity;
            if (dy == 0) {
                if (!(std::fabs(offset) < r))
                    bandHi = -Infinity;
            } else {
                bandLo = a.X + slope * offset - halfWidth;
                bandHi = a.X + slope * offset + halfWidth;
            }
            if (dx == 0) {
                const double along = dy * offset;
                if (along < 0 || along > lengthSquared)
                    bandHi = -Infinity;
            } else {
                const double x1 = a.X - crossSlope * offset;
                const double x2 = x1 + span;
                bandLo = std::max(bandLo, std::min(x1, x2));
                bandHi = std::min(bandHi, std::max(x1, x2));
            }
            if (bandLo < bandHi) {
                lo = std::min(lo, bandLo);
                hi = std::max(hi, bandHi);
            }
        }
        spans.AddInterval(row, lo, hi);
    }
}

// The pixels of the outer ellipse whose centres are not strictly inside the inner one: the
// outline of an empty circle, exactly the pixels the outline keeps over a filled inside.
void AddEllipseRing(SpanPainter& spans, Spot centre, double rx, double ry, double innerRx, double innerRy)
{
    if (!(rx > 0 && ry > 0))
        return;
    const int first = spans.FirstRow(centre.Y - ry);
    const int last = spans.LastRow(centre.Y + ry);
    for (int row = first; row <= last; ++row) {
        const double t = (row + 0.5 - centre.Y) / ry;
        if (t * t >= 1)
            continue;
        const double half = rx * std::sqrt(1 - t * t);
        const double lo = centre.X - half;
        const double hi = centre.X + half;
        const double u = innerRy > 0 ? (row + 0.5 - centre.Y) / innerRy : 1;
        if (!(innerRx > 0) || u * u >= 1) {
            spans.AddInterval(row, lo, hi);
            continue;
        }
        const double innerHalf = innerRx * std::sqrt(1 - u * u);
        spans.AddInterval(row, lo, std::nextafter(centre.X - innerHalf, Infinity));
        spans.AddInterval(row, std::nextafter(centre.X + innerHalf, -Infinity), hi);
    }
}

// Every pixel whose centre lies strictly inside the ellipse with these semi-axes: a ring with no
// inner ellipse.
void AddEllipse(SpanPainter& spans, Spot centre, double rx, double ry)
{
    AddEllipseRing(spans, centre, rx, ry, 0, 0);
}

void DrawHairline(QPainter& canvas, TPoint from, TPoint to, TColor color)
{
    const QPen oldPen = canvas.pen();
    canvas.setPen(QPen(ToQColor(color), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    if (from == to)
        canvas.drawPoint(from.X, from.Y);
    else
        canvas.drawLine(from.X, from.Y, to.X, to.Y);
    canvas.setPen(oldPen);
}

// Byte positions of red, green and blue inside one pixel of the 24- and 32-bit formats.
struct ChannelLayout {
    int BytesPerPixel;
    int Red;
    int Green;
    int Blue;
};

ChannelLayout LayoutOf(QImage::Format format)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "32-bit pixels are read as bytes blue, green, red, alpha");
    switch (format) {
    case QImage::Format_RGB888:
        return {3, 0, 1, 2};
    case QImage::Format_BGR888:
        return {3, 2, 1, 0};
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return {4, 2, 1, 0};
    default:
        throw std::invalid_argument("GhostBitmap needs a 24-bit or 32-bit image");
    }
}

}  // namespace

QColor ToQColor(TColor color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

TColor ColorFromRgb(QRgb rgb)
{
    return static_cast<TColor>(qRed(rgb)) | static_cast<TColor>(qGreen(rgb)) << 8 |
           static_cast<TColor>(qBlue(rgb)) << 16;
}

int32_t RoundForDrawing(double value)
{
    if (!(value > -CoordinateLimit))
        value = -CoordinateLimit;
    if (!(value < CoordinateLimit))
        value = CoordinateLimit;
    return Round(value);
}

void DrawPenLine(QPainter& canvas, TPoint from, TPoint to, int width, TColor color)
{
    if (width <= 1) {
        DrawHairline(canvas, from, to, color);
        return;
    }
    SpanPainter spans(canvas, color);
    AddCapsule(spans, PenCentre(from, width), PenCentre(to, width), width / 2.0);
    spans.Flush();
}

void DrawPenDot(QPainter& canvas, TPoint at, int width, TColor color) { DrawPenLine(canvas, at, at, width, color); }

void DrawPenEllipse(QPainter& canvas, TRect box, int width, TColor pen, std::optional<TColor> brush)
{
    width = std::max(width, 1);
    const double rx = (double(box.Right) - box.Left) / 2;
    const double ry = (double(box.Bottom) - box.Top) / 2;
    const double half = width / 2.0;
    const Spot centre{ShapeCentre(int64_t(box.Left) + box.Right, int64_t(box.Right) - box.Left + width),
                      ShapeCentre(int64_t(box.Top) + box.Bottom, int64_t(box.Bottom) - box.Top + width)};
    SpanPainter outline(canvas, pen);
    // See-through, the outline must not lie under the inside too, or it shows through it.
    if (!brush || canvas.opacity() < 1) {
        AddEllipseRing(outline, centre, rx + half, ry + half, rx - half, ry - half);
        outline.Flush();
        if (!brush)
            return;
    } else {
        AddEllipse(outline, centre, rx + half, ry + half);
        outline.Flush();
    }
    SpanPainter inside(canvas, *brush);
    AddEllipse(inside, centre, rx - half, ry - half);
    inside.Flush();
}

void GhostBitmap(QImage& bitmap, TColor keyColor, float contrast, float brightness)
{
    const ChannelLayout layout = LayoutOf(bitmap.format());
    const uint8_t keyRed = keyColor & 0xFF;
    const uint8_t keyGreen = (keyColor >> 8) & 0xFF;
    const uint8_t keyBlue = (keyColor >> 16) & 0xFF;
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar* pixel = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, pixel += layout.BytesPerPixel) {
            const uint8_t red = pixel[layout.Red];
            const uint8_t green = pixel[layout.Green];
            const uint8_t blue = pixel[layout.Blue];
            if (red == keyRed && green == keyGreen && blue == keyBlue)
                continue;
            float grey = static_cast<float>(0.3 * red + 0.59 * green + 0.11 * blue);
            grey = static_cast<float>((double(grey) - 128) * contrast + 128);
            const int v = std::min(RoundForDrawing(double(grey) * brightness), 255);
            pixel[layout.Red] = pixel[layout.Green] = pixel[layout.Blue] = static_cast<uchar>(std::max(v, 0));
        }
    }
}

void DrawBitmapSkippingColor(QPainter& canvas, TPoint topLeft, const QImage& bitmap, TColor keyColor)
{
    if (bitmap.isNull())
        return;
    // Key pixels become fully transparent, all others fully opaque, so drawing the result
    // over the canvas copies the other pixels exactly.
    QImage masked = bitmap.convertToFormat(QImage::Format_RGB32);
    const QRgb key = qRgb(keyColor & 0xFF, (keyColor >> 8) & 0xFF, (keyColor >> 16) & 0xFF);
    for (int y = 0; y < masked.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x)
            row[x] = (row[x] | 0xFF000000u) == key ? 0u : (row[x] | 0xFF000000u);
    }
    masked.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    const QPainter::CompositionMode oldMode = canvas.compositionMode();
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.drawImage(QPoint(topLeft.X, topLeft.Y), masked);
    canvas.setCompositionMode(oldMode);
}

std::optional<TColor> CircleInsideColor(const TSegmentStyle& style, TColor segmentColor)
{
    switch (style.Inside) {
    case TCircleInside::White:
        return BrushColor;
    case TCircleInside::Empty:
        return std::nullopt;
    case TCircleInside::Own:
        return segmentColor;
    case TCircleInside::Other:
        return style.InsideColor;
    }
    return BrushColor;
}

void TFigure::Draw(QPainter& canvas, const TFigureTypeList& types, bool ghost, TPoint offset, float zoom) const
{
    const TFigureType& type = types.Type(TypeIndex);
    TPose scratch;
    const TPose& at = PoseFor(types, scratch);
    // Fills lie behind the segments; a pixel is inside when its centre is.
    for (const TFill& fill : type.Styles.Fills) {
        QPolygonF shape;
        for (const uint8_t handle : fill.Handles) {
            const TFloatPoint p = OffsetPoint(at.Points[handle], offset);
            shape << QPointF(double(p.X) * zoom + 0.5, double(p.Y) * zoom + 0.5);
        }
        DrawFillShape(canvas, shape, ghost ? GhostColor : fill.Color, fill.Opacity, false);
    }
    for (int i = 0; i < type.SegmentCount; ++i)
        DrawSegmentAt(canvas, type, at, i, offset, ghost, zoom);
}

void TFigure::DrawSegment(QPainter& canvas, const TFigureTypeList& types, int index, TPoint offset, bool ghost,
                          float zoom) const
{
    TPose scratch;
    DrawSegmentAt(canvas, types.Type(TypeIndex), PoseFor(types, scratch), index, offset, ghost, zoom);
}

void TFigure::DrawSegmentAt(QPainter& canvas, const TFigureType& type, const TPose& at, int index, TPoint offset,
                            bool ghost, float zoom) const
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(index)];
    const TFloatPoint s = at.Points[seg.StartHandle];
    const TFloatPoint e = at.Points[seg.EndHandle];
    if (seg.Thickness == 0)
        return;
    const float f = Scale * zoom;
    if (f == 0)
        return;

    if (seg.Kind == skSprite) {
        const uint8_t imageIndex = type.SegmentImages[static_cast<size_t>(index)];
        if (imageIndex >= type.Images.size())
            return;
        const TImageArray& image = *type.Images[imageIndex];
        double angle = -Angles[static_cast<size_t>(index)];
        if (Flipped)
            angle -= Pi;
        QImage bitmap;
        const TPoint o = image.RenderRotated(bitmap, TPoint{0, 0}, angle, f, Flipped);
        if (bitmap.isNull())
            return;
        if (ghost) {
            bitmap = bitmap.convertToFormat(QImage::Format_BGR888);
            GhostBitmap(bitmap, image.TransparentColor, GhostContrast, GhostBrightness);
        }
        // The image's bottom-left corner goes to the start handle (the end handle when flipped).
        TPoint corner{RoundForDrawing(double(zoom) * s.X - o.X) + offset.X,
                      RoundForDrawing(double(zoom) * s.Y - o.Y) + offset.Y};
        if (Flipped) {
            corner.X -= RoundForDrawing((double(s.X) - e.X) * zoom);
            corner.Y -= RoundForDrawing((double(s.Y) - e.Y) * zoom);
        }
        DrawBitmapSkippingColor(canvas, corner, bitmap, image.TransparentColor);
        return;
    }

    const int width = std::max(RoundForDrawing(double(seg.Thickness) * f), 0);
    const TSegmentStyle& style = type.Styles.Of(index);
    const TColor color = ghost ? GhostColor : style.HasColor ? style.Color : Color;
    const std::optional<TColor> inside = ghost ? std::optional<TColor>(BrushColor) : CircleInsideColor(style, color);
    // A translucent segment goes through the painter, which blends it.
    const double oldOpacity = canvas.opacity();
    canvas.setOpacity(oldOpacity * style.Opacity / TSegmentStyle::MaxOpacity);
    TFloatPoint a = OffsetPoint(s, offset);
    TFloatPoint b = OffsetPoint(e, offset);
    if (zoom != 1) {
        a = TFloatPoint{a.X * zoom, a.Y * zoom};
        b = TFloatPoint{b.X * zoom, b.Y * zoom};
    }
    // A circle with the segment as its diameter; below one pixel of diameter, a dot.
    const double diameter = double(seg.Length) * f;
    if (seg.Kind != skLine && diameter < 1)
        DrawPenDot(canvas, TPoint{RoundForDrawing(a.X), RoundForDrawing(a.Y)}, width, color);
    else
        DrawSegmentShape(canvas, a, b, seg.Kind, diameter, width, color, inside);
    canvas.setOpacity(oldOpacity);
}

void DrawFillShape(QPainter& canvas, const QPolygonF& shape, TColor color, uint8_t opacity, bool smooth)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, smooth);
    canvas.setOpacity(canvas.opacity() * opacity / TSegmentStyle::MaxOpacity);
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ToQColor(color));
    canvas.drawPolygon(shape, Qt::WindingFill);
    canvas.restore();
}

void DrawSegmentShape(QPainter& canvas, TFloatPoint a, TFloatPoint b, TSegmentKind kind, double diameter, int width,
                      TColor color, std::optional<TColor> inside)
{
    const TPoint from{RoundForDrawing(a.X), RoundForDrawing(a.Y)};
    if (kind == skLine) {
        DrawPenLine(canvas, from, TPoint{RoundForDrawing(b.X), RoundForDrawing(b.Y)}, width, color);
        return;
    }
    const double sumX = double(a.X) + b.X;
    const double sumY = double(a.Y) + b.Y;
    const TRect box{RoundForDrawing((sumX - diameter) * 0.5), RoundForDrawing((sumY - diameter) * 0.5),
                    RoundForDrawing((sumX + diameter) * 0.5), RoundForDrawing((sumY + diameter) * 0.5)};
    DrawPenEllipse(canvas, box, width, color, inside);
}

namespace {

// A handle mark: a dot of the handle's colour in a one-pixel ring of black or white, whichever
// stands out from that colour, so that it shows on a figure of any colour, the handle's own
// included. The ring lies within the mark's size, so the mark covers what it always did.
void DrawHandleMark(QPainter& canvas, TPoint at, int width, TColor color)
{
    const int red = color & 0xFF;
    const int green = (color >> 8) & 0xFF;
    const int blue = (color >> 16) & 0xFF;
    const bool light = red * 299 + green * 587 + blue * 114 >= 128 * 1000;
    DrawPenDot(canvas, at, width, light ? TColor{0x000000} : TColor{0xFFFFFF});
    DrawPenDot(canvas, at, width - 2, color);
}

}  // namespace

void TFigure::DrawHandles(QPainter& canvas, const TFigureTypeList& types, TColor handleColor, TColor rootColor) const
{
    const TFigureType& type = types.Type(TypeIndex);
    TPose scratch;
    const TPoints& points = PoseFor(types, scratch).Points;
    const auto at = [&points](int handle) {
        const TFloatPoint p = points[static_cast<size_t>(handle)];
        return TPoint{RoundForDrawing(p.X), RoundForDrawing(p.Y)};
    };
    DrawHandleMark(canvas, at(0), std::clamp(RoundForDrawing(double(Scale) * 10), 4, 10), rootColor);
    // From the last segment down, so that markers of earlier segments lie on top.
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (seg.Static)
            continue;
        float w = static_cast<float>(double(seg.Thickness) * Scale * 1.6);
        if (!(w >= 4))
            w = 4;
        if (w > 10)
            w = 10;
        DrawHandleMark(canvas, at(seg.EndHandle), Round(w), handleColor);
    }
}
