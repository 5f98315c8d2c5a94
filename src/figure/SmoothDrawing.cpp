#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "figure/FigureTypeList.h"

#include <QPainter>

#include <algorithm>

namespace {

QPointF DevicePoint(TFloatPoint p, double scale) { return QPointF((p.X + 0.5) * scale, (p.Y + 0.5) * scale); }

// Handle marks as the pixel rules size them, round and anti-aliased.
void DrawSmoothDot(QPainter& canvas, TFloatPoint at, double width, TColor color, double scale)
{
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(ToQColor(color));
    const double radius = width * scale / 2;
    canvas.drawEllipse(DevicePoint(at, scale), radius, radius);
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
    for (const TFill& fill : type.Styles.Fills) {
        QPolygonF shape;
        for (const uint8_t handle : fill.Handles)
            shape << DevicePoint(at.Points[handle], scale);
        DrawFillShape(canvas, shape, ghost ? ghostColor : fill.Color, fill.Opacity, true);
    }
    for (int i = 0; i < type.SegmentCount; ++i)
        DrawSegmentSmooth(canvas, type, at, i, ghost, scale, ghostColor);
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
    DrawSmoothDot(canvas, points[0], std::clamp(double(Scale) * 10, 4.0, 10.0), rootColor, scale);
    // From the last segment down, so that markers of earlier segments lie on top.
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (!seg.Static)
            DrawSmoothDot(canvas, points[seg.EndHandle], std::clamp(double(seg.Thickness) * Scale * 1.6, 4.0, 10.0),
                          handleColor, scale);
    }
    canvas.restore();
}
