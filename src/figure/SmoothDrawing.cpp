#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "figure/FigureTypeList.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

QPointF DevicePoint(TFloatPoint p, double scale) { return QPointF((p.X + 0.5) * scale, (p.Y + 0.5) * scale); }

// Anti-aliased edges reach past the geometry by less than this (device pixels).
constexpr double BlendReach = 2;

// The part of the painter's device that drawing can still change: the clip's bounding box, or
// null for all of it. A partial redraw clips to a small area; what lies wholly outside it is
// left out, which changes no pixel and saves the rasteriser the work.
QRectF VisibleArea(const QPainter& canvas) { return canvas.hasClipping() ? canvas.clipBoundingRect() : QRectF(); }

bool Reaches(const QRectF& visible, QPointF a, QPointF b, double reach)
{
    if (visible.isNull())
        return true;
    const QRectF box = QRectF(a, b).normalized().adjusted(-reach, -reach, reach, reach);
    return visible.intersects(box);
}

// A round mark drawn once and kept, placed to a quarter of a pixel: a redraw of a crowded frame
// draws thousands of handle marks, and copying a small picture costs far less than the
// rasteriser's ellipse. Each thread keeps its own marks; they are few (a handful of sizes and
// colours), and the store starts again should a long session fill it.
class TDotSprites {
public:
    static constexpr int Steps = 4;  // positions per pixel
    static constexpr size_t MaxSprites = 1024;

    // The mark of `diameter` in `color` with its centre `fraction` (in steps) right of and below
    // the sprite's centre pixel's corner, and that pixel's offset in the sprite.
    const QImage& Sprite(double diameter, TColor color, int fractionX, int fractionY, int& pad)
    {
        const double radius = diameter / 2;
        pad = int(std::ceil(radius)) + 1;
        const TKey key{std::llround(diameter * 64), color, fractionX, fractionY};
        auto found = sprites.find(key);
        if (found != sprites.end())
            return found->second;
        if (sprites.size() >= MaxSprites)
            sprites.clear();
        QImage sprite(2 * pad + 1, 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        QPainter painter(&sprite);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ToQColor(color));
        painter.drawEllipse(QPointF(pad + double(fractionX) / Steps, pad + double(fractionY) / Steps), radius, radius);
        painter.end();
        return sprites.emplace(key, std::move(sprite)).first->second;
    }

private:
    using TKey = std::tuple<long long, TColor, int, int>;
    std::map<TKey, QImage> sprites;
};

// Handle marks as the pixel rules size them, round and anti-aliased.
void DrawSmoothDot(QPainter& canvas, TFloatPoint at, double width, TColor color, double scale)
{
    const QPointF centre = DevicePoint(at, scale);
    const double diameter = width * scale;
    if (canvas.transform().type() != QTransform::TxNone) {
        // Through a camera's turn or zoom: drawn as it is.
        canvas.setPen(Qt::NoPen);
        canvas.setBrush(ToQColor(color));
        canvas.drawEllipse(centre, diameter / 2, diameter / 2);
        return;
    }
    thread_local TDotSprites sprites;
    const auto place = [](double v, int& pixel) {
        const long long steps = std::llround(v * TDotSprites::Steps);
        pixel = int(std::floor(double(steps) / TDotSprites::Steps));
        return int(steps - static_cast<long long>(pixel) * TDotSprites::Steps);
    };
    int x = 0;
    int y = 0;
    const int fractionX = place(centre.x(), x);
    const int fractionY = place(centre.y(), y);
    int pad = 0;
    const QImage& sprite = sprites.Sprite(diameter, color, fractionX, fractionY, pad);
    canvas.drawImage(QPoint(x - pad, y - pad), sprite);
}

}  // namespace

void TFigure::DrawSmooth(QPainter& canvas, const TFigureTypeList& types, bool ghost, double scale,
                         TColor ghostColor) const
{
    const TFigureType& type = types.Type(TypeIndex);
    TPose scratch;
    const TPose& at = PoseFor(types, scratch);
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF visible = VisibleArea(canvas);
    for (const TFill& fill : type.Styles.Fills) {
        QPolygonF shape;
        for (const uint8_t handle : fill.Handles)
            shape << DevicePoint(at.Points[handle], scale);
        const QRectF box = shape.boundingRect();
        if (Reaches(visible, box.topLeft(), box.bottomRight(), BlendReach))
            DrawFillShape(canvas, shape, ghost ? ghostColor : fill.Color, fill.Opacity, true);
    }
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const QPointF a = DevicePoint(at.Points[seg.StartHandle], scale);
        const QPointF b = DevicePoint(at.Points[seg.EndHandle], scale);
        // A line reaches half its width past its ends, a circle its radius past its centre.
        const double half = std::max(double(seg.Thickness) * Scale, 1.0) * scale / 2;
        const double reach = half + BlendReach + (seg.Kind == skCircle ? double(seg.Length) * Scale * scale / 2 : 0);
        if (seg.Kind == skSprite || Reaches(visible, a, b, reach))
            DrawSegmentSmooth(canvas, type, at, i, ghost, scale, ghostColor);
    }
    canvas.restore();
}

void TFigure::DrawSegmentSmooth(QPainter& canvas, const TFigureType& type, const TPose& at, int index, bool ghost,
                                double scale, TColor ghostColor) const
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(index)];
    if (seg.Thickness == 0 || Scale == 0 || !(scale > 0))
        return;
    if (seg.Kind == skSprite) {
        canvas.setRenderHint(QPainter::Antialiasing, false);
        DrawSegmentAt(canvas, type, at, index, TPoint{0, 0}, ghost, static_cast<float>(scale));
        canvas.setRenderHint(QPainter::Antialiasing, true);
        return;
    }
    const TSegmentStyle& style = type.Styles.Of(index);
    const TColor color = ghost ? ghostColor : style.HasColor ? style.Color : Color;
    const double width = std::max(double(seg.Thickness) * Scale, 1.0) * scale;
    const QPointF a = DevicePoint(at.Points[seg.StartHandle], scale);
    const QPointF b = DevicePoint(at.Points[seg.EndHandle], scale);
    const double oldOpacity = canvas.opacity();
    canvas.setOpacity(oldOpacity * style.Opacity / TSegmentStyle::MaxOpacity);
    canvas.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (seg.Kind == skLine) {
        canvas.setBrush(Qt::NoBrush);
        canvas.drawLine(a, b);
    } else {
        // The inside first, then the outline over it, so a translucent circle's outline is not
        // darkened where the two would overlap.
        const std::optional<TColor> inside = ghost ? std::optional<TColor>(BrushColor) : CircleInsideColor(style, color);
        const double radius = double(seg.Length) * Scale * scale / 2;
        if (inside) {
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(ToQColor(*inside));
            canvas.drawEllipse((a + b) / 2, radius, radius);
            canvas.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        canvas.setBrush(Qt::NoBrush);
        canvas.drawEllipse((a + b) / 2, radius, radius);
    }
    canvas.setOpacity(oldOpacity);
}

void TFigure::DrawHandlesSmooth(QPainter& canvas, const TFigureTypeList& types, TColor handleColor,
                                TColor rootColor, double scale) const
{
    const TFigureType& type = types.Type(TypeIndex);
    TPose scratch;
    const TPoints& points = PoseFor(types, scratch).Points;
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, true);
    const QRectF visible = VisibleArea(canvas);
    const auto dot = [&](TFloatPoint at, double width, TColor color) {
        const QPointF centre = DevicePoint(at, scale);
        if (Reaches(visible, centre, centre, width * scale / 2 + BlendReach))
            DrawSmoothDot(canvas, at, width, color, scale);
    };
    dot(points[0], std::clamp(double(Scale) * 10, 4.0, 10.0), rootColor);
    // From the last segment down, so that markers of earlier segments lie on top.
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (!seg.Static)
            dot(points[seg.EndHandle], std::clamp(double(seg.Thickness) * Scale * 1.6, 4.0, 10.0), handleColor);
    }
    canvas.restore();
}
