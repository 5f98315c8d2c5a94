#include "builder/BuilderDrawing.h"

#include "builder/FigureBuilder.h"
#include "figure/FigureDrawing.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

constexpr uint8_t SelectedMinOpacity = 25;

// Pen width for a thickness; thicknesses read from files can be anything.
int PenWidth(float thickness)
{
    if (!(thickness > 0))
        return 0;
    return Round(std::min(thickness, 1000.0f));
}

// Segments draw in their own colour where they have one, else black, or grey when static. The
// selected segment is blue, at least a pixel wide and a quarter opaque, so it stays visible
// whatever its thickness and opacity; its inside keeps the colour it has in the animation.
void DrawSegmentInBuilder(QPainter& canvas, TFigureBuilder& builder, TFigure& shown, int i)
{
    TFigureType& type = builder.WorkType();
    const bool selected = i == builder.SelectedSegment();
    shown.Color = BuilderDynamicColor;
    if (selected)
        shown.Color = BuilderSelectedColor;
    else if (builder.StaticFlags()[static_cast<size_t>(i)])
        shown.Color = BuilderStaticColor;
    if (!selected) {
        shown.DrawSegment(canvas, builder.Types(), i, TPoint{}, false, 1);
        return;
    }

    float& thickness = type.Segments[static_cast<size_t>(i)].Thickness;
    const float oldThickness = thickness;
    if (thickness == 0)
        thickness = 1;
    const bool styled = static_cast<size_t>(i) < type.Styles.Segments.size();
    const TSegmentStyle oldStyle = type.Styles.Of(i);
    if (styled) {
        TSegmentStyle& style = type.Styles.Segments[static_cast<size_t>(i)];
        style.HasColor = false;
        style.Opacity = std::max<uint8_t>(style.Opacity, SelectedMinOpacity);
        if (style.Inside == TCircleInside::Own) {
            style.Inside = TCircleInside::Other;
            style.InsideColor = oldStyle.HasColor ? oldStyle.Color : BuilderDynamicColor;
        }
    }
    shown.DrawSegment(canvas, builder.Types(), i, TPoint{}, false, 1);
    thickness = oldThickness;
    if (styled)
        type.Styles.Segments[static_cast<size_t>(i)] = oldStyle;
}

QPointF PixelCentre(TFloatPoint p) { return QPointF(double(p.X) + 0.5, double(p.Y) + 0.5); }

// The handles' places in order, on the pixel centres the figure's own fills use.
QPolygonF ShapeThrough(const TFigure::TPoints& points, const std::vector<uint8_t>& handles)
{
    QPolygonF shape;
    for (const uint8_t handle : handles)
        if (handle < points.size())
            shape << PixelCentre(points[handle]);
    return shape;
}

// Fills lie behind the segments, as in the animation.
void DrawFills(QPainter& canvas, const TFigureBuilder& builder)
{
    const TFigure::TPoints& points = builder.WorkFigure().Points();
    for (const TFill& fill : builder.WorkType().Styles.Fills)
        DrawFillShape(canvas, ShapeThrough(points, fill.Handles), fill.Color, fill.Opacity, false);
}

// The outline of the selected fill, and the handles of a fill being picked joined in order up
// to the pointer, one pixel wide in the selection colour.
void DrawFillMarks(QPainter& canvas, const TFigureBuilder& builder)
{
    const TFigure::TPoints& points = builder.WorkFigure().Points();
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(ToQColor(BuilderSelectedColor), 0));
    canvas.setBrush(Qt::NoBrush);
    const int selected = builder.SelectedFill();
    if (selected >= 0) {
        const TFill& fill = builder.WorkType().Styles.Fills[static_cast<size_t>(selected)];
        canvas.drawPolygon(ShapeThrough(points, fill.Handles));
    }
    if (builder.PickingFill() && !builder.PickedHandles().empty()) {
        QPolygonF line = ShapeThrough(points, builder.PickedHandles());
        if (builder.PreviewShown())
            line << PixelCentre(builder.PreviewPoint());
        canvas.drawPolyline(line);
    }
    canvas.restore();
}

void DrawFigureWithSelection(QPainter& canvas, TFigureBuilder& builder)
{
    DrawFills(canvas, builder);
    // A copy to colour segment by segment; the figure draws in its own colour.
    TFigure shown = builder.WorkFigure();
    for (int i = 0; i < builder.WorkType().SegmentCount; ++i)
        DrawSegmentInBuilder(canvas, builder, shown, i);
    DrawFillMarks(canvas, builder);
    shown.DrawHandles(canvas, builder.Types(), BuilderHandleColor, BuilderRootColor);
}

}  // namespace

void DrawGeneralSegment(QPainter& canvas, TFloatPoint a, TFloatPoint b, TSegmentKind kind, int width, TColor color)
{
    const double diameter = std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
    DrawSegmentShape(canvas, a, b, kind, diameter, width, color);
}

void PaintBuilderScene(QPainter& canvas, TFigureBuilder& builder)
{
    canvas.fillRect(QRect(0, 0, builder.AreaWidth(), builder.AreaHeight()), ToQColor(BuilderBackgroundColor));
    canvas.setBrush(ToQColor(BrushColor));

    const TFigure& figure = builder.WorkFigure();
    switch (builder.Scene()) {
    case TBuilderScene::Figure:
        DrawFigureWithSelection(canvas, builder);
        break;
    case TBuilderScene::RubberBand:
        // The figure plainly in its own colour, without selection or handles.
        figure.Draw(canvas, builder.Types(), false, TPoint{}, 1);
        DrawGeneralSegment(canvas, figure.Points()[static_cast<size_t>(builder.StartingHandle())], builder.PreviewPoint(),
                           builder.NewSegmentKind(), PenWidth(builder.ThicknessForNewSegment()), figure.Color);
        break;
    case TBuilderScene::DuplicatePreview: {
        DrawFigureWithSelection(canvas, builder);
        const int selected = builder.SelectedSegment();
        const TColor color =
            builder.StaticFlags()[static_cast<size_t>(selected)] ? BuilderStaticColor : BuilderDynamicColor;
        const TFloatPoint m = builder.PreviewPoint();
        const TFloatPoint offset = builder.DuplicateOffset();
        DrawGeneralSegment(canvas, m, TFloatPoint{m.X + offset.X, m.Y + offset.Y}, builder.NewSegmentKind(),
                           PenWidth(builder.WorkType().Segments[static_cast<size_t>(selected)].Thickness), color);
        break;
    }
    }
}
