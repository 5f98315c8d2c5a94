/*
 * Holds the builder's editing state: a small mode machine in MouseDown and MouseMove (picking a
 * start handle, placing an end, duplicating, picking fill handles, dragging). Together with the
 * tool commands, it edits the working type in slot 0 of the builder's own type list and the figure
 * posed from it. Commands take a snapshot through AssignUndo before they change anything, and Undo
 * and Redo trade such snapshots between two deques. Static flags live in a parallel vector while
 * editing, and the figure's Angles are copied into the type's Angle fields before a delete or an
 * export. Most commands end by rebuilding the status text through DisplaySegmentData.
 */
#include "builder/FigureBuilder.h"

#include <cmath>

namespace {

// Shape of the one segment a fresh type starts with; the thickness also seeds the thickness
// control in Initialize.
constexpr float NewTypeLength = 48;
constexpr float NewTypeThickness = 5;

// Computed in double through hypot and only then narrowed to float; points (0,0) and (3,4) give 5.
float Distance(TFloatPoint a, TFloatPoint b)
{
    return static_cast<float>(std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y));
}

// Mouse positions arrive as integer pixels, while handles are float points.
TFloatPoint ToFloat(TPoint p) { return TFloatPoint{static_cast<float>(p.X), static_cast<float>(p.Y)}; }

}  // namespace

// The negated test also sends NaN to the minimum. Worked cases: 7.9 gives 7, 250 gives 100, -3
// gives 0.
int ThicknessPositionFor(float thickness)
{
    // Thicknesses read from files can be anything; the control only holds 0..100.
    if (!(thickness > TFigureBuilder::MinThickness))
        return TFigureBuilder::MinThickness;
    if (thickness >= TFigureBuilder::MaxThickness)
        return TFigureBuilder::MaxThickness;
    return Trunc(thickness);
}

QString TFigureBuilder::TooManySegmentsMessage()
{
    return QStringLiteral("you cannot add any more figure segments");
}

TFigureBuilder::TFigureBuilder(int areaWidth, int areaHeight) : areaWidth(areaWidth), areaHeight(areaHeight)
{
    // Only slot 0 is needed here; the figures of other slots are never posed by the builder.
    types.Truncate(1);
    // Initialize centres the root using areaWidth and areaHeight, so both must be stored before it
    // runs.
    Initialize();
}

// Only stores the size; the figure stays where it is until Initialize or PlaceFigureAtCentre next
// pose it at the new centre.
void TFigureBuilder::SetAreaSize(int width, int height)
{
    areaWidth = width;
    areaHeight = height;
}

void TFigureBuilder::Initialize()
{
    dragTarget = NoHandle;
    // Any add, duplicate or fill pick in progress ends here, so no starting handle can point past
    // the new one-segment type.
    EndPendingModes();
    figureFileName.clear();
    selectedSegment = 0;
    thicknessPosition = Trunc(NewTypeThickness);
    // One entry, dynamic, for the single segment.
    staticFlags.assign(1, 0);

    TFigureType& type = WorkType();
    type.SetImageCount(0);
    type.SetSegmentCount(1);
    type.Segments[0] = TSegmentStruct{0, 1, NewTypeLength, 0, NewTypeThickness, skLine, 0};
    type.SegmentImages[0] = 0;
    // A new type carries nothing over from a file opened before, not even its sections.
    type.UnknownSections.clear();
    // Nor its styles: fills naming handles this type lacks could not even be drawn.
    type.Styles = TFigureStyles{};
    // The handle table is derived from the segments and must be rebuilt after they are replaced.
    type.RebuildHandles();
    // The styles were just reset, so no fill exists to stay selected.
    selectedFill = -1;

    workFigure = TFigure{};
    workFigure.SetFigureType(types, TFigureTypeList::BuilderSlot);
    // Integer halves: the default 321 x 305 area puts the root at (160, 152).
    const TFloatPoint root{static_cast<float>(areaWidth / 2), static_cast<float>(areaHeight / 2)};
    TFigure::TPoints& handles = workFigure.HandlesToEdit(types);
    handles[0] = root;
    // Screen y grows downward, so subtracting the length places the end handle above the root.
    handles[1] = TFloatPoint{root.X, root.Y - NewTypeLength};
    // The angle is measured from the two placed points, so the pose and the handles agree.
    workFigure.Angles[0] = SegmentAngleFromPoints(handles[0], handles[1]);
    workFigure.CalculateBounds(types);

    // Earlier snapshots describe a type that no longer exists.
    ClearHistory();
    DisplaySegmentData();
}

// --- mouse ---------------------------------------------------------------------------------

void TFigureBuilder::MouseDown(TPoint p)
{
    const TFloatPoint m = ToFloat(p);
    // placingEnd is tested before any handle lookup, so the second click of an add is never
    // treated as a grab.
    if (placingEnd) {
        // Second click of an add: wherever it lands, the new segment ends there.
        AddSegmentTo(m);
        return;
    }

    // A result of 0 or more is the segment whose end handle was hit; RootHandle and NoHandle mark
    // the root and a miss.
    dragTarget = workFigure.HandleAt(types, p);
    if (pickingFill) {
        // The handles are what is picked here: nothing is dragged or selected.
        if (dragTarget != NoHandle)
            PickFillHandle(dragTarget == RootHandle ? 0 : Segment(dragTarget).EndHandle);
        dragTarget = NoHandle;
        return;
    }
    // The copy hangs from the clicked handle: handle 0 for the root, otherwise the end handle of
    // the hit segment.
    if (duplicating && dragTarget != NoHandle) {
        AttachDuplicate(dragTarget == RootHandle ? 0 : Segment(dragTarget).EndHandle);
        return;
    }
    // The start is remembered and the mode moves on to placing the end; the rubber band stays
    // hidden until the next move.
    if (pickingStart && dragTarget != NoHandle) {
        startingHandle = dragTarget == RootHandle ? 0 : Segment(dragTarget).EndHandle;
        statusText = QStringLiteral("click to add");
        pickingStart = false;
        placingEnd = true;
        previewShown = false;
        return;
    }

    // A click that misses in add or duplicate mode leaves the mode as it is.
    firstMove = true;
    // Grabbing a segment's end handle selects that segment.
    if (dragTarget >= 0) {
        Select(dragTarget);
    } else if (dragTarget == RootHandle) {
        // Root drags move the whole figure by the pointer's change since this point.
        lastMousePos = p;
    } else if (!pickingStart && !duplicating) {
        selectedFill = FillAt(p);
        DisplaySegmentData();
    }
}

void TFigureBuilder::MouseMove(TPoint p)
{
    const TFloatPoint m = ToFloat(p);
    // During previews only the pointer is tracked; nothing is edited.
    if (placingEnd || duplicating || pickingFill) {
        previewPoint = m;
        previewShown = true;
        return;
    }
    if (dragTarget == NoHandle)
        return;
    // Only the first move of a drag records an undo step, so a whole drag undoes at once.
    if (firstMove)
        AssignUndo(QStringLiteral("Undo Move"));

    if (dragTarget == RootHandle) {
        // The delta is taken in integer pixels before converting, then lastMousePos advances to
        // keep the next delta relative.
        workFigure.MoveBy(TFloatPoint{static_cast<float>(p.X - lastMousePos.X), static_cast<float>(p.Y - lastMousePos.Y)});
        lastMousePos = p;
    } else if (editMode) {
        Reshape(dragTarget, m);
    } else {
        workFigure.DragSegmentEnd(types, dragTarget, m);
    }
    firstMove = false;
}

void TFigureBuilder::MouseUp(TPoint)
{
    if (editMode && dragTarget >= 0)
        DisplaySegmentData();  // the length may have changed
    // Ends the drag in every mode.
    dragTarget = NoHandle;
}

// Moves the end handle of `segment` to p: the segment and the segments hanging from that
// handle change length and direction so that every other handle stays where it is.
void TFigureBuilder::Reshape(int segment, TFloatPoint p)
{
    TFigureType& type = WorkType();
    const uint8_t e = Segment(segment).EndHandle;
    // The end handle is moved first, because the children are measured from its new place.
    workFigure.HandlesToEdit(types)[e] = p;
    // Worked example: p at (0,0) and a child ending at (3,4) give that child length 5, pointing
    // from p to its unmoved end.
    for (uint8_t child : type.Handles[e].Children) {
        const TFloatPoint q = Point(Segment(child).EndHandle);
        Segment(child).Length = Distance(p, q);
        workFigure.Angles[child] = SegmentAngleFromPoints(p, q);
    }
    // The segment itself is measured from its unmoved start handle to p.
    const TFloatPoint s = Point(Segment(segment).StartHandle);
    Segment(segment).Length = Distance(s, p);
    workFigure.Angles[static_cast<size_t>(segment)] = SegmentAngleFromPoints(s, p);
    workFigure.CalculateBounds(types);
}

float TFigureBuilder::ThicknessForNewSegment() const
{
    // Handle 0 is the root, which has no parent segment; a handle number past the table also falls
    // back to segment 0.
    if (startingHandle == 0 || startingHandle >= WorkType().HandleCount())
        return Segment(0).Thickness;
    return Segment(WorkType().Handles[static_cast<size_t>(startingHandle)].ParentSegment).Thickness;
}

void TFigureBuilder::AddSegmentTo(TFloatPoint end)
{
    TFigureType& type = WorkType();
    // A full type or a starting handle that no longer exists ends the add without a segment.
    if (type.SegmentCount >= MaxSegments || startingHandle >= type.HandleCount()) {
        EndPendingModes();
        return;
    }
    const TFloatPoint s = Point(startingHandle);
    // The length is the distance from the starting handle to the click, so the new end lands
    // exactly on the click.
    type.AddSegment(static_cast<uint8_t>(startingHandle), newSegmentKind, Distance(s, end), ThicknessForNewSegment(),
                    0, false, 0);
    // The figure's points and Angles each grow by one, keeping in step with the type's new
    // segment.
    workFigure.HandlesToEdit(types).push_back(end);
    workFigure.Angles.push_back(SegmentAngleFromPoints(s, end));
    workFigure.CalculateBounds(types);
    // A new segment starts dynamic.
    staticFlags.push_back(0);
    EndPendingModes();
    // The new segment is the last index, and it becomes the selection.
    Select(type.SegmentCount - 1);
}

void TFigureBuilder::AttachDuplicate(int handle)
{
    TFigureType& type = WorkType();
    const int d = selectedSegment;
    const TSegmentStruct original = Segment(d);
    // The original's style and picture are read before AddSegment grows the type.
    const TSegmentStyle style = type.Styles.Of(d);
    // A copied sprite shows the same picture as its original.
    const uint8_t image = original.Kind == skSprite ? type.SegmentImages[static_cast<size_t>(d)] : 0;
    type.AddSegment(static_cast<uint8_t>(handle), newSegmentKind, original.Length, original.Thickness, 0, false,
                    image);
    const TFloatPoint h = Point(handle);
    // The end sits at the clicked handle plus the original's start-to-end offset: handle (100,100)
    // and offset (0,-48) give (100,52).
    workFigure.HandlesToEdit(types).push_back(TFloatPoint{h.X + duplicateOffset.X, h.Y + duplicateOffset.Y});
    // Default styles need no entry, so only a non-default style is written for the copy's index.
    if (!style.IsDefault())
        type.Styles.Edit(type.SegmentCount - 1, type.SegmentCount) = style;
    // The copy takes the original's current angle, not its default one.
    workFigure.Angles.push_back(workFigure.Angles[static_cast<size_t>(d)]);
    workFigure.CalculateBounds(types);
    // The copy inherits the original's static flag.
    staticFlags.push_back(staticFlags[static_cast<size_t>(d)]);
    EndPendingModes();
    Select(type.SegmentCount - 1);
}

// --- tools ---------------------------------------------------------------------------------

bool TFigureBuilder::StartAddingSegment(TSegmentKind kind)
{
    // The kind is stored even when the type is full; the early return then records no undo step.
    CancelFill();
    newSegmentKind = kind;
    if (WorkType().SegmentCount >= MaxSegments)
        return false;
    AssignUndo(QStringLiteral("Undo Add"));
    crossCursor = true;
    duplicating = false;
    placingEnd = false;
    // The undo step is taken now, before the clicks that actually add the segment.
    pickingStart = true;
    previewShown = false;
    statusText = QStringLiteral("select a starting handle");
    // Per-segment tools stay off until EndPendingModes turns them back on.
    segmentToolsEnabled = false;
    return true;
}

bool TFigureBuilder::StartDuplicating()
{
    CancelFill();
    // A full type returns before the undo step, so nothing changes.
    if (WorkType().SegmentCount >= MaxSegments)
        return false;
    AssignUndo(QStringLiteral("Undo Duplicate"));
    duplicating = true;
    previewShown = false;
    segmentToolsEnabled = false;
    crossCursor = true;
    statusText = QStringLiteral("select a handle to attach segment");
    const TSegmentStruct& seg = Segment(selectedSegment);
    const TFloatPoint s = Point(seg.StartHandle);
    const TFloatPoint e = Point(seg.EndHandle);
    // Start (160,152) and end (160,104) give an offset of (0,-48), later added to whichever handle
    // is clicked.
    duplicateOffset = TFloatPoint{e.X - s.X, e.Y - s.Y};
    newSegmentKind = seg.Kind;
    // Rounded to whole pixels for the caller to move the pointer there.
    duplicatePointer = TPoint{Round(s.X), Round(s.Y)};
    return true;
}

void TFigureBuilder::ChangeKind()
{
    CancelFill();
    AssignUndo(QStringLiteral("Undo Kind"));
    TSegmentStruct& seg = Segment(selectedSegment);
    // Any kind that is not a line, a sprite included, becomes a line; a line becomes a circle.
    seg.Kind = seg.Kind == skLine ? skCircle : skLine;
    // A circle and a line cover different areas, so the bounds are recomputed.
    workFigure.CalculateBounds(types);
    DisplaySegmentData();
}

void TFigureBuilder::ChangeStatic()
{
    CancelFill();
    AssignUndo(QStringLiteral("Undo Static"));
    uint8_t& flag = staticFlags[static_cast<size_t>(selectedSegment)];
    // Flags hold only 0 or 1, so 1 - flag toggles them.
    flag = static_cast<uint8_t>(1 - flag);
    DisplaySegmentData();
}

void TFigureBuilder::SetThickness(int position)
{
    CancelFill();
    // Clamped before the undo step: a position of 120 becomes 100.
    if (position < MinThickness)
        position = MinThickness;
    if (position > MaxThickness)
        position = MaxThickness;
    AssignUndo(QStringLiteral("Undo Thickness"));
    thicknessPosition = position;
    // The segment gets the whole-number position, so any fraction from a file is lost here.
    Segment(selectedSegment).Thickness = static_cast<float>(position);
    workFigure.CalculateBounds(types);
    DisplaySegmentData();
}

void TFigureBuilder::DeleteSelectedSegment()
{
    CancelFill();
    // Copied first because the figure is re-posed from the type's default angles below; this keeps
    // the current directions.
    CopyAnglesIntoType();
    TFigureType& type = WorkType();
    // Only a leaf of a type with more than one segment may go; otherwise nothing changes and no
    // undo step is taken.
    if (type.SegmentCount <= 1 || type.Handles[Segment(selectedSegment).EndHandle].ChildCount > 0)
        return;

    AssignUndo(QStringLiteral("Undo Delete"));
    const int deleted = selectedSegment;
    // Counted before deleting, so any change in the fill count shows that fills were removed.
    const size_t fills = type.Styles.Fills.size();
    type.DeleteSegment(deleted);
    // Fills through the deleted handle are gone, and the later ones have moved up.
    if (type.Styles.Fills.size() != fills)
        selectedFill = -1;
    // Handle numbers may have moved: pose afresh from the default angles and put the root back.
    const TFloatPoint root = Point(0);
    workFigure.SetFigureType(types, TFigureTypeList::BuilderSlot);
    workFigure.MoveBy(root);
    workFigure.CalculateBounds(types);
    // The flags lose the same index that DeleteSegment removes from the type.
    staticFlags.erase(staticFlags.begin() + deleted);

    // Deleting the last segment moves the selection to the new last one.
    if (selectedSegment > type.SegmentCount - 1)
        selectedSegment = type.SegmentCount - 1;
    thicknessPosition = ThicknessPositionFor(Segment(selectedSegment).Thickness);
    DisplaySegmentData();
}

void TFigureBuilder::SetEditMode(bool on) { editMode = on; }

// --- undo ----------------------------------------------------------------------------------

namespace {

const QString UndoPrefix = QStringLiteral("Undo");
const QString RedoPrefix = QStringLiteral("Redo");

// Worked example: "Undo" and "Move" give "Undo Move"; an empty name gives just "Undo".
QString Caption(const QString& prefix, const QString& name)
{
    return name.isEmpty() ? prefix : prefix + QLatin1Char(' ') + name;
}

}  // namespace

TFigureBuilder::TSnapshot TFigureBuilder::Capture(const QString& name) const
{
    TSnapshot state;
    // The snapshot owns its own type object, filled through Assign, so later edits to the working
    // type leave it as it was.
    state.Type = std::make_unique<TFigureType>();
    state.Type->Assign(WorkType());
    state.Figure.Assign(workFigure);
    state.Selected = selectedSegment;
    state.StaticFlags = staticFlags;
    state.SelectedFill = selectedFill;
    state.Name = name;
    return state;
}

void TFigureBuilder::Restore(const TSnapshot& state)
{
    // The type first: the figure's points follow the type's handle count.
    WorkType().Assign(*state.Type);
    workFigure.Assign(state.Figure);
    selectedSegment = state.Selected;
    staticFlags = state.StaticFlags;
    // A fill index past the restored type's fills is dropped to -1.
    selectedFill = state.SelectedFill < static_cast<int>(WorkType().Styles.Fills.size()) ? state.SelectedFill : -1;
    // Rounding before truncating keeps 4.9999 from showing as 4.
    thicknessPosition = ThicknessPositionFor(std::nearbyint(Segment(selectedSegment).Thickness));
    // Undo can come from the keyboard while the mouse still holds a handle that the restored
    // type may not have; the drag ends here. Likewise for a handle picked by a pending add.
    dragTarget = NoHandle;
    if (placingEnd && startingHandle >= WorkType().HandleCount())
        EndPendingModes();
    DisplaySegmentData();
}

void TFigureBuilder::AssignUndo(const QString& caption)
{
    // Callers name the command as the menu shows it ("Undo Move"); the step keeps the name.
    QString name = caption;
    // "Undo Move" is stored as "Move"; a caption without the prefix is kept whole.
    if (name.startsWith(UndoPrefix))
        name = name.mid(UndoPrefix.size()).trimmed();
    undoSteps.push_back(Capture(name));
    // Past HistoryDepth steps, the oldest is dropped from the front.
    if (static_cast<int>(undoSteps.size()) > HistoryDepth)
        undoSteps.pop_front();
    // A new command makes the undone steps unreachable.
    redoSteps.clear();
}

void TFigureBuilder::ClearHistory()
{
    undoSteps.clear();
    redoSteps.clear();
}

QString TFigureBuilder::UndoCaption() const
{
    return undoSteps.empty() ? UndoPrefix : Caption(UndoPrefix, undoSteps.back().Name);
}

QString TFigureBuilder::RedoCaption() const
{
    return redoSteps.empty() ? RedoPrefix : Caption(RedoPrefix, redoSteps.back().Name);
}

void TFigureBuilder::Undo()
{
    CancelFill();
    if (undoSteps.empty())
        return;
    // The current state goes to the redo deque under the same name, so both captions name the same
    // command.
    TSnapshot state = std::move(undoSteps.back());
    undoSteps.pop_back();
    redoSteps.push_back(Capture(state.Name));
    Restore(state);
}

void TFigureBuilder::Redo()
{
    CancelFill();
    if (redoSteps.empty())
        return;
    TSnapshot state = std::move(redoSteps.back());
    redoSteps.pop_back();
    // Mirrors Undo: the present state becomes an undo step before the redo step is restored.
    undoSteps.push_back(Capture(state.Name));
    Restore(state);
}

// --- bringing types in and out -------------------------------------------------------------

void TFigureBuilder::AdoptType(const TFigureType& type, const QString& caption)
{
    if (type.SegmentCount < 1)
        return;  // an empty placeholder type cannot be posed
    // An empty caption starts a fresh history; otherwise the state before adoption becomes one
    // undo step.
    if (caption.isEmpty())
        ClearHistory();
    else
        AssignUndo(caption);
    dragTarget = NoHandle;
    EndPendingModes();
    selectedSegment = 0;
    selectedFill = -1;
    // The type must be in place before PlaceFigureAtCentre poses the figure from it.
    WorkType().Assign(type);
    PlaceFigureAtCentre();
    thicknessPosition = ThicknessPositionFor(Segment(0).Thickness);
    // Static fields are moved into the flag vector and cleared in the working type.
    StaticFlagsFromType();
    DisplaySegmentData();
}

std::unique_ptr<TFigureType> TFigureBuilder::TypeForExport()
{
    // The export uses the current pose, not the default angles last stored.
    CopyAnglesIntoType();
    auto copy = std::make_unique<TFigureType>();
    copy->Assign(WorkType());
    bool usesImages = false;
    for (int i = 0; i < copy->SegmentCount; ++i) {
        TSegmentStruct& seg = copy->Segments[static_cast<size_t>(i)];
        // Only the copy receives the flags; the working type keeps Static at 0.
        seg.Static = staticFlags[static_cast<size_t>(i)];
        if (seg.Kind == skSprite)
            usesImages = true;
        else
            copy->SegmentImages[static_cast<size_t>(i)] = 0;
    }
    // Images left over from sprite segments turned into lines would make the type a sprite
    // type in project files while its own record stores no images.
    if (!usesImages)
        copy->SetImageCount(0);
    return copy;
}

void TFigureBuilder::PlaceFigureAtCentre()
{
    // A fresh figure is posed from the type's default angles, then moved by half the area.
    workFigure = TFigure{};
    workFigure.SetFigureType(types, TFigureTypeList::BuilderSlot);
    workFigure.MoveBy(TFloatPoint{static_cast<float>(areaWidth / 2), static_cast<float>(areaHeight / 2)});
}

void TFigureBuilder::StaticFlagsFromType()
{
    TFigureType& type = WorkType();
    staticFlags.assign(type.SegmentCount, 0);
    for (int i = 0; i < type.SegmentCount; ++i) {
        TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        staticFlags[static_cast<size_t>(i)] = seg.Static ? 1 : 0;
        // Cleared after reading; they come back only in TypeForExport's copy.
        seg.Static = 0;
    }
    workFigure.CalculateBounds(types);
}

void TFigureBuilder::CopyAnglesIntoType()
{
    TFigureType& type = WorkType();
    for (int i = 0; i < type.SegmentCount; ++i)
        type.Segments[static_cast<size_t>(i)].Angle = workFigure.Angles[static_cast<size_t>(i)];
}

// --- status --------------------------------------------------------------------------------

void TFigureBuilder::EndPendingModes()
{
    // Every pending mode ends together, including an unfinished fill pick.
    pickingStart = false;
    placingEnd = false;
    duplicating = false;
    pickingFill = false;
    pickedHandles.clear();
    previewShown = false;
    crossCursor = false;
    segmentToolsEnabled = true;
}

void TFigureBuilder::Select(int segment)
{
    selectedSegment = segment;
    selectedFill = -1;
    // The thickness control follows the newly selected segment.
    thicknessPosition = ThicknessPositionFor(Segment(segment).Thickness);
    DisplaySegmentData();
}

TBuilderScene TFigureBuilder::Scene() const
{
    // A preview appears only after the pointer has moved in that mode.
    if (previewShown && placingEnd)
        return TBuilderScene::RubberBand;
    if (previewShown && duplicating)
        return TBuilderScene::DuplicatePreview;
    return TBuilderScene::Figure;
}

QString TFigureBuilder::SegmentDataText() const
{
    const TSegmentStruct& seg = Segment(selectedSegment);
    // Every kind other than a line is reported as "circle".
    const QString kind = seg.Kind == skLine ? QStringLiteral("line") : QStringLiteral("circle");
    const QString staticWord =
        staticFlags[static_cast<size_t>(selectedSegment)] ? QStringLiteral(", static") : QStringLiteral(", dynamic");
    // Values from files may be outside any integer range; the text shows what fits.
    const auto whole = [](float v) {
        // The negated test also catches NaN and infinity; such values print with six significant
        // digits, so 3e10 shows as "3e+10".
        if (!(std::fabs(v) < 2e9f))
            return QString::number(static_cast<double>(v), 'g', 6);
        return QString::number(Trunc(v));
    };
    QString text = kind + QStringLiteral(": thickness ") + whole(seg.Thickness) + QStringLiteral(", length ") +
                   whole(seg.Length) + staticWord;
    const int opacity = WorkType().Styles.Of(selectedSegment).Opacity;
    // Fully opaque segments leave the opacity out.
    if (opacity < TSegmentStyle::MaxOpacity)
        text += QStringLiteral(", opacity %1").arg(opacity);
    return text;
}

// A selected fill takes the status line in place of the segment's data.
void TFigureBuilder::DisplaySegmentData() { statusText = selectedFill >= 0 ? FillDataText() : SegmentDataText(); }
