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
    const TColor color = ghost ? ghostColor : Color;
    const double width = std::max(double(seg.Thickness) * Scale, 1.0) * scale;
    const QPointF a = DevicePoint(at.Points[seg.StartHandle], scale);
    const QPointF b = DevicePoint(at.Points[seg.EndHandle], scale);
    canvas.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (seg.Kind == skLine) {
        canvas.setBrush(Qt::NoBrush);
        canvas.drawLine(a, b);
        return;
    }
    canvas.setBrush(ToQColor(BrushColor));
    const double radius = double(seg.Length) * Scale * scale / 2;
    canvas.drawEllipse((a + b) / 2, radius, radius);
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
