#pragma once

#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// What the drawing area shows: the figure with its selection and handles, or one of the two
// previews that follow the pointer while a segment is being added or duplicated.
enum class TBuilderScene {
    Figure,            // the working figure with its fills, selection in blue, static segments grey,
                       // handles, and the handles of a fill being picked joined by a line
    RubberBand,        // the figure in black without handles, plus the segment being added
    DuplicatePreview,  // the figure as usual, plus the copy hanging from the pointer
};

// The editing state of the figure builder: the working type, the figure posed from it, the
// static flags, the selection, the mouse state machine, the per-segment commands, the style
// commands (segment colours, opacities, circle insides and fills) and the undo and redo
// history of those commands. It knows nothing of windows; the builder window feeds it mouse
// positions in drawing-area pixels and button presses, and shows what it reports.
//
// The working type lives in slot 0 of the builder's own figure type list, so the working
// figure can always be posed and drawn, whatever happens to the project's list meanwhile.
// Static flags are kept in StaticFlags while editing: the working type's Static fields stay 0
// so that every handle can be grabbed, and only copies written out carry them.
class TFigureBuilder {
public:
    static constexpr int MaxSegments = TFigureType::MaxSegments;
    static constexpr int MinThickness = 0;
    static constexpr int MaxThickness = 100;
    static constexpr int InitialAreaWidth = 321;
    static constexpr int InitialAreaHeight = 305;

    // HandleAt results.
    static constexpr int NoHandle = TFigure::NoHandle;
    static constexpr int RootHandle = TFigure::RootHandle;

    static QString TooManySegmentsMessage();

    explicit TFigureBuilder(int areaWidth = InitialAreaWidth, int areaHeight = InitialAreaHeight);

    // --- the drawing area ---------------------------------------------------------------
    void SetAreaSize(int width, int height);
    int AreaWidth() const { return areaWidth; }
    int AreaHeight() const { return areaHeight; }

    // --- commands -----------------------------------------------------------------------
    // A new one-segment type: a line of length 48 and thickness 5 pointing up from the
    // centre of the drawing area.
    void Initialize();

    void MouseDown(TPoint p);
    void MouseMove(TPoint p);
    void MouseUp(TPoint p);

    // The line and circle buttons. False when the type is full (the caller shows
    // TooManySegmentsMessage); nothing changes then.
    bool StartAddingSegment(TSegmentKind kind);
    // The duplicate button. False when the type is full. Otherwise the pointer is meant to
    // jump onto the selected segment's start handle: DuplicatePointer() tells where.
    bool StartDuplicating();
    void ChangeKind();
    void ChangeStatic();
    // The thickness arrows, after the control has moved to `position` (0..100).
    void SetThickness(int position);
    // Only a leaf segment of a type with more than one segment can go; others are kept silently.
    void DeleteSelectedSegment();
    // Undo goes back one command at a time, up to HistoryDepth commands; Redo takes the undone
    // commands again until a new command is made.
    static constexpr int HistoryDepth = 1000;
    void Undo();
    void Redo();
    void SetEditMode(bool on);

    // --- styles (BuilderStyles.cpp) -----------------------------------------------------
    // Each change is one undo step; a change to what is already there takes none. Colours
    // are chosen by the caller.
    static constexpr TColor DefaultFillColor = 0xC0C0C0;
    // The selected segment's own colour, or none to take the figure's colour again.
    void SetSegmentColor(std::optional<TColor> color);
    void SetSegmentOpacity(int percent);
    // `color` is the inside's colour for TCircleInside::Other and is ignored otherwise.
    void SetCircleInside(TCircleInside inside, TColor color = 0xFFFFFF);

    // "New Fill": a picking mode in which clicks on handles add them to the fill in order. A
    // click on the first handle, or CloseFill, closes it once it has MinHandles; Escape
    // (CancelFill) or any other command ends the mode without a fill.
    void StartNewFill(TColor color);
    // False, and still picking, while the fill has fewer than three handles.
    bool CloseFill();
    void CancelFill();
    bool PickingFill() const { return pickingFill; }
    const std::vector<uint8_t>& PickedHandles() const { return pickedHandles; }
    TColor NewFillColor() const { return newFillColor; }

    // A click inside a fill that hits no handle selects it (the one drawn on top); a click on
    // a segment's handle or on empty ground leaves no fill selected.
    int SelectedFill() const { return selectedFill; }
    void SelectFill(int index);
    // Selects the fills one after the other, also those no click can reach (a fill whose
    // handles lie on one line has no inside); after the last, the first again.
    void SelectNextFill();
    // The fill under p, the last one drawn there; -1 for none.
    int FillAt(TPoint p) const;
    void SetFillColor(TColor color);
    void SetFillOpacity(int percent);
    void DeleteSelectedFill();

    // Puts a type into the builder as a new working type posed from its default angles, root
    // at the centre; its Static fields become the static flags. `undoCaption` empty empties
    // the history (and disables "Undo"); otherwise the state before is kept as a step under
    // that caption.
    void AdoptType(const TFigureType& type, const QString& undoCaption);

    // A copy of the working type as it is to be written or handed over: the current
    // directions as default angles, the static flags in the Static fields, and no sprite
    // images unless a sprite segment uses them (so the copy reads back identically).
    // Also refreshes the working type's Angle fields.
    std::unique_ptr<TFigureType> TypeForExport();

    // --- state --------------------------------------------------------------------------
    const TFigureTypeList& Types() const { return types; }
    TFigureTypeList& Types() { return types; }
    const TFigureType& WorkType() const { return types.Type(TFigureTypeList::BuilderSlot); }
    TFigureType& WorkType() { return types.Type(TFigureTypeList::BuilderSlot); }
    const TFigure& WorkFigure() const { return workFigure; }

    int SelectedSegment() const { return selectedSegment; }
    const std::vector<uint8_t>& StaticFlags() const { return staticFlags; }
    int DragTarget() const { return dragTarget; }
    bool EditMode() const { return editMode; }
    bool PickingStart() const { return pickingStart; }
    bool PlacingEnd() const { return placingEnd; }
    bool Duplicating() const { return duplicating; }
    TSegmentKind NewSegmentKind() const { return newSegmentKind; }
    int StartingHandle() const { return startingHandle; }
    TFloatPoint DuplicateOffset() const { return duplicateOffset; }
    TPoint DuplicatePointer() const { return duplicatePointer; }

    // The status line, the thickness control, the per-segment tools, the cursor and "Undo".
    const QString& StatusText() const { return statusText; }
    int ThicknessPosition() const { return thicknessPosition; }
    bool SegmentToolsEnabled() const { return segmentToolsEnabled; }
    bool CrossCursor() const { return crossCursor; }
    bool UndoEnabled() const { return !undoSteps.empty(); }
    // "Undo Move" for the newest command, "Undo" when there is none; likewise "Redo Move".
    QString UndoCaption() const;
    bool RedoEnabled() const { return !redoSteps.empty(); }
    QString RedoCaption() const;

    const QString& FigureFileName() const { return figureFileName; }
    void SetFigureFileName(const QString& name) { figureFileName = name; }

    // What to draw, and where the pointer was last seen during a preview.
    TBuilderScene Scene() const;
    TFloatPoint PreviewPoint() const { return previewPoint; }
    bool PreviewShown() const { return previewShown; }
    // Thickness the segment being added will get: that of the segment ending at the starting
    // handle, or of segment 0 when it starts at the root.
    float ThicknessForNewSegment() const;

    // "line: thickness 5, length 48, dynamic" for the selected segment, its opacity added when
    // it is not opaque.
    QString SegmentDataText() const;
    // "fill: 4 handles, opacity 100" for the selected fill.
    QString FillDataText() const;

private:
    TFigureTypeList types;
    TFigure workFigure;
    int areaWidth;
    int areaHeight;

    int selectedSegment = 0;
    std::vector<uint8_t> staticFlags;
    int dragTarget = NoHandle;
    TPoint lastMousePos;
    int startingHandle = 0;
    TSegmentKind newSegmentKind = skLine;
    bool editMode = false;
    bool pickingStart = false;
    bool placingEnd = false;
    bool duplicating = false;
    TFloatPoint duplicateOffset;
    TPoint duplicatePointer;
    bool firstMove = false;
    bool pickingFill = false;
    std::vector<uint8_t> pickedHandles;
    TColor newFillColor = DefaultFillColor;
    int selectedFill = -1;
    bool previewShown = false;
    TFloatPoint previewPoint;

    // The state before or after a command, with the command's name ("Move").
    struct TSnapshot {
        std::unique_ptr<TFigureType> Type;
        TFigure Figure;
        int Selected = 0;
        std::vector<uint8_t> StaticFlags;
        int SelectedFill = -1;
        QString Name;
    };
    std::deque<TSnapshot> undoSteps;  // newest at the back
    std::deque<TSnapshot> redoSteps;

    QString figureFileName;
    QString statusText;
    int thicknessPosition = 5;
    bool segmentToolsEnabled = true;
    bool crossCursor = false;

    const TSegmentStruct& Segment(int index) const { return WorkType().Segments[static_cast<size_t>(index)]; }
    TSegmentStruct& Segment(int index) { return WorkType().Segments[static_cast<size_t>(index)]; }
    TFloatPoint Point(int handle) const { return workFigure.Points()[static_cast<size_t>(handle)]; }

    void AssignUndo(const QString& caption);
    void ClearHistory();
    TSnapshot Capture(const QString& name) const;
    void Restore(const TSnapshot& state);
    void DisplaySegmentData();
    void Select(int segment);
    void EndPendingModes();
    void PlaceFigureAtCentre();
    void StaticFlagsFromType();
    void CopyAnglesIntoType();

    void PickFillHandle(int handle);
    void ShowFillPickingStatus();
    const TFill* Fill() const;
    TSegmentStyle& EditSegmentStyle();

    void AddSegmentTo(TFloatPoint end);
    void AttachDuplicate(int handle);
    void Reshape(int segment, TFloatPoint p);
};

// Thickness as the up-down control shows it: truncated and held to the control's range.
int ThicknessPositionFor(float thickness);
