#include "builder/BuilderDrawing.h"

#include "builder/FigureBuilder.h"
#include "figure/FigureDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Pen width for a thickness; thicknesses read from files can be anything.
int PenWidth(float thickness)
{
    if (!(thickness > 0))
        return 0;
    return Round(std::min(thickness, 1000.0f));
}

void DrawFigureWithSelection(QPainter& canvas, TFigureBuilder& builder)
{
    TFigureType& type = builder.WorkType();
    // A copy to colour segment by segment; the figure draws in its own colour.
    TFigure shown = builder.WorkFigure();
    const int selected = builder.SelectedSegment();
    for (int i = 0; i < type.SegmentCount; ++i) {
        shown.Color = BuilderDynamicColor;
        if (i == selected)
            shown.Color = BuilderSelectedColor;
        else if (builder.StaticFlags()[static_cast<size_t>(i)])
            shown.Color = BuilderStaticColor;
        float& thickness = type.Segments[static_cast<size_t>(i)].Thickness;
        const bool invisibleSelection = i == selected && thickness == 0;
        if (invisibleSelection)
            thickness = 1;
        shown.DrawSegment(canvas, builder.Types(), i, TPoint{}, false, 1);
        if (invisibleSelection)
            thickness = 0;
    }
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
