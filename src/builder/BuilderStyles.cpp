// The builder's style commands: a segment's colour, opacity and circle inside, and the fills.
#include "builder/FigureBuilder.h"

#include <QPolygonF>

#include <algorithm>

namespace {

// Clamps before narrowing to uint8_t, so -5 gives 0 and any value above TSegmentStyle::MaxOpacity
// gives MaxOpacity instead of wrapping.
uint8_t OpacityFor(int percent) { return static_cast<uint8_t>(std::clamp(percent, 0, int(TSegmentStyle::MaxOpacity))); }

}  // namespace

// --- segments ------------------------------------------------------------------------------

TSegmentStyle& TFigureBuilder::EditSegmentStyle()
{
    // Each setter below reads through Styles.Of and calls this only after it has decided there is
    // a change.
    return WorkType().Styles.Edit(selectedSegment, WorkType().SegmentCount);
}

void TFigureBuilder::SetSegmentColor(std::optional<TColor> color)
{
    // Each style command first ends any fill picking, so a half-picked fill never survives a style
    // change.
    CancelFill();
    const TSegmentStyle& now = WorkType().Styles.Of(selectedSegment);
    // Setting the same colour, or removing the colour from a segment that has none, returns before
    // AssignUndo, so no empty undo step is recorded.
    if (color ? now.HasColor && now.Color == *color : !now.HasColor)
        return;
    AssignUndo(QStringLiteral("Undo Colour"));
    TSegmentStyle& style = EditSegmentStyle();
    style.HasColor = color.has_value();
    // Only the low 24 bits are kept, and the field is zeroed when there is no colour.
    style.Color = color ? *color & 0xFFFFFF : 0;
    DisplaySegmentData();
}

void TFigureBuilder::SetSegmentOpacity(int percent)
{
    CancelFill();
    const uint8_t opacity = OpacityFor(percent);
    // The clamped value is compared, so an out-of-range percentage that clamps to the current
    // opacity records no undo step.
    if (WorkType().Styles.Of(selectedSegment).Opacity == opacity)
        return;
    AssignUndo(QStringLiteral("Undo Opacity"));
    EditSegmentStyle().Opacity = opacity;
    DisplaySegmentData();
}

void TFigureBuilder::SetCircleInside(TCircleInside inside, TColor color)
{
    CancelFill();
    const TSegmentStyle& now = WorkType().Styles.Of(selectedSegment);
    // Only the "other colour" inside has a colour of its own; the others leave the default, so
    // that a style taken back to plain is plain again (and its type saved as before).
    const TColor insideColor = inside == TCircleInside::Other ? color & 0xFFFFFF : TSegmentStyle{}.InsideColor;
    if (now.Inside == inside && now.InsideColor == insideColor)
        return;
    AssignUndo(QStringLiteral("Undo Inside"));
    TSegmentStyle& style = EditSegmentStyle();
    style.Inside = inside;
    style.InsideColor = insideColor;
    DisplaySegmentData();
}

// --- picking a new fill --------------------------------------------------------------------

void TFigureBuilder::StartNewFill(TColor color)
{
    // EndPendingModes runs before the picking flags are set, because CloseFill and CancelFill also
    // call it to leave picking.
    EndPendingModes();
    pickingFill = true;
    newFillColor = color & 0xFFFFFF;
    crossCursor = true;
    ShowFillPickingStatus();
}

void TFigureBuilder::PickFillHandle(int handle)
{
    // Handles are stored as uint8_t. FillAt and the drawing code skip any handle number beyond the
    // figure's points.
    const auto h = static_cast<uint8_t>(handle);
    // Clicking the first handle again tries to close the fill. With handles {4, 7} picked,
    // clicking 4 reaches CloseFill, which finds 2 < MinHandles, only sets the status message, and
    // picking goes on.
    if (!pickedHandles.empty() && h == pickedHandles.front()) {
        CloseFill();  // round to the start: closed once there are enough handles
        return;
    }
    // A handle twice would fold the shape over itself.
    if (std::find(pickedHandles.begin(), pickedHandles.end(), h) != pickedHandles.end())
        return;
    pickedHandles.push_back(h);
    ShowFillPickingStatus();
}

bool TFigureBuilder::CloseFill()
{
    if (!pickingFill)
        return false;
    if (pickedHandles.size() < size_t(TFill::MinHandles)) {
        statusText = QStringLiteral("a fill needs at least three handles");
        return false;
    }
    AssignUndo(QStringLiteral("Undo New Fill"));
    TFill fill;
    fill.Handles = pickedHandles;
    fill.Color = newFillColor;
    std::vector<TFill>& fills = WorkType().Styles.Fills;
    fills.push_back(std::move(fill));
    // The new fill's index is taken before EndPendingModes, then SelectFill selects it and
    // refreshes the shown data.
    const int added = static_cast<int>(fills.size()) - 1;
    EndPendingModes();
    SelectFill(added);
    return true;
}

void TFigureBuilder::CancelFill()
{
    // Does nothing when no fill is being picked, so the style commands can call it
    // unconditionally.
    if (!pickingFill)
        return;
    EndPendingModes();
    DisplaySegmentData();
}

void TFigureBuilder::ShowFillPickingStatus()
{
    if (pickedHandles.empty())
        statusText = QStringLiteral("click the handles of the fill in order");
    else if (pickedHandles.size() < size_t(TFill::MinHandles))
        statusText = QStringLiteral("click the next handle of the fill");
    else
        statusText = QStringLiteral("click the next handle, or the first one or Enter to close the fill");
}

// --- the selected fill ---------------------------------------------------------------------

const TFill* TFigureBuilder::Fill() const
{
    const std::vector<TFill>& fills = WorkType().Styles.Fills;
    // Null when no fill is selected (-1) or when the index lies beyond the list.
    return selectedFill >= 0 && selectedFill < static_cast<int>(fills.size()) ? &fills[size_t(selectedFill)] : nullptr;
}

void TFigureBuilder::SelectFill(int index)
{
    // Any index outside the list, including -1, clears the selection.
    selectedFill = index >= 0 && index < static_cast<int>(WorkType().Styles.Fills.size()) ? index : -1;
    DisplaySegmentData();
}

void TFigureBuilder::SelectNextFill()
{
    CancelFill();
    const int count = static_cast<int>(WorkType().Styles.Fills.size());
    // Steps through the fills and wraps around. With 3 fills, -1 goes to 0, 0 to 1, and 2 back to
    // 0. With no fills, nothing changes.
    if (count > 0)
        SelectFill((selectedFill + 1) % count);
}

int TFigureBuilder::FillAt(TPoint p) const
{
    // Fills are drawn in list order, so the last one under the point is the one seen there.
    // A pixel belongs to a fill when its centre does, as the fill is drawn.
    const std::vector<TFill>& fills = WorkType().Styles.Fills;
    const TFigure::TPoints& points = workFigure.Points();
    for (int i = static_cast<int>(fills.size()) - 1; i >= 0; --i) {
        QPolygonF shape;
        for (const uint8_t handle : fills[size_t(i)].Handles)
            if (handle < points.size())
                shape << QPointF(points[handle].X, points[handle].Y);
        // With WindingFill, a point inside a self-crossing outline counts as inside wherever the
        // outline winds around it, not by even-odd parity.
        if (shape.containsPoint(QPointF(p.X, p.Y), Qt::WindingFill))
            return i;
    }
    return -1;
}

void TFigureBuilder::SetFillColor(TColor color)
{
    CancelFill();
    const TFill* fill = Fill();
    // The masked colour is compared, so differing unused high bits do not record an undo step.
    if (fill == nullptr || fill->Color == (color & 0xFFFFFF))
        return;
    AssignUndo(QStringLiteral("Undo Fill Colour"));
    WorkType().Styles.Fills[size_t(selectedFill)].Color = color & 0xFFFFFF;
    DisplaySegmentData();
}

void TFigureBuilder::SetFillOpacity(int percent)
{
    CancelFill();
    const TFill* fill = Fill();
    const uint8_t opacity = OpacityFor(percent);
    if (fill == nullptr || fill->Opacity == opacity)
        return;
    AssignUndo(QStringLiteral("Undo Fill Opacity"));
    WorkType().Styles.Fills[size_t(selectedFill)].Opacity = opacity;
    DisplaySegmentData();
}

void TFigureBuilder::DeleteSelectedFill()
{
    CancelFill();
    if (Fill() == nullptr)
        return;
    AssignUndo(QStringLiteral("Undo Delete Fill"));
    std::vector<TFill>& fills = WorkType().Styles.Fills;
    // selectedFill is in range here because Fill() returned non-null. Clearing it afterwards keeps
    // the selection from pointing at the fill that shifts down into the erased place.
    fills.erase(fills.begin() + selectedFill);
    selectedFill = -1;
    DisplaySegmentData();
}

QString TFigureBuilder::FillDataText() const
{
    const TFill* fill = Fill();
    // Empty text when no fill is selected.
    if (fill == nullptr)
        return QString();
    return QStringLiteral("fill: %1 handles, opacity %2").arg(fill->Handles.size()).arg(fill->Opacity);
}
