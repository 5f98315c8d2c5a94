#pragma once

#include "core/Geometry.h"
#include "figure/PoseArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class ByteReader;
class ByteWriter;
class QPainter;
class TFigureType;
class TFigureTypeList;

// One posed instance of a figure type in a frame. The figure names its type by its slot in the
// figure type list, which every operation is given: the type must keep its segment count for
// as long as the figure uses it.
//
// What a project file holds of a figure (type, scale, colour, flip, root and the angles of the
// segments) lives in the figure itself. Where its handles stand and the rectangle its drawing
// covers (the pose) follow from those through the forward pass; a figure read from a file keeps
// no pose until it is posed, so a long animation costs no more memory than its data and loads
// without computing a pose for every figure of every frame. Posing stores the pose in a block of
// its own: the editors pose the figures they change, and every change below keeps the pose as
// the editors shaped it (a moved figure's handles are moved, not recomputed), exactly as before
// a save and a load. Drawing, hit testing and PoseOf read the stored pose or derive one on the
// spot without storing it, so they never change a figure and are safe on a shared project.
class TFigure {
public:
    // The built-in Stickman's handles and segments fit inside the figure (see TPoseArray).
    static constexpr size_t InlineHandles = 11;
    static constexpr size_t InlineSegments = InlineHandles - 1;

    using TPoints = TPoseArray<TFloatPoint, InlineHandles>;

    struct TPose {
        TPoints Points;  // one per handle; Points[0] is the root
        TRect Bounds;
        friend bool operator==(const TPose&, const TPose&) = default;
    };

    float Scale = 1.0f;
    TColor Color = 0;
    uint8_t TypeIndex = 0;
    bool Flipped = false;
    TPoseArray<double, InlineSegments> Angles;  // absolute direction of each segment

    // HandleAt results besides segment indices.
    static constexpr int NoHandle = -2;
    static constexpr int RootHandle = -1;

    TFigure() = default;
    TFigure(const TFigure& other);
    TFigure& operator=(const TFigure& other);
    TFigure(TFigure&&) noexcept = default;
    TFigure& operator=(TFigure&&) noexcept = default;
    ~TFigure();

    // Equal data, and equal poses where both figures hold one. Two figures without a pose are
    // equal when their data is (their derived poses are); a figure without a pose never equals
    // one that holds a pose, whose handles may have been moved away from the derived ones. The
    // editors pose both figures before comparing them.
    friend bool operator==(const TFigure& a, const TFigure& b);

    void Assign(const TFigure& source);

    // The root: the first handle.
    TFloatPoint Root() const { return pose ? pose->Points[0] : root; }

    // Whether the figure holds its pose. A figure without a type (made by TFigure{} or
    // TFigures::SetCount) holds the empty pose without posing.
    bool Posed() const { return pose != nullptr; }
    // Stores the pose derived from the data unless the figure holds one already.
    void Pose(const TFigureTypeList& types);
    // The held pose; a figure read from a file must be posed first (std::logic_error otherwise).
    const TPoints& Points() const { return HeldPose().Points; }
    const TRect& Bounds() const { return HeldPose().Bounds; }
    // The held pose, or the derived one for a figure that holds none.
    TPose PoseOf(const TFigureTypeList& types) const;

    // The handles for the figure builder, which places them freely and keeps the angles in step
    // itself; posed first.
    TPoints& HandlesToEdit(const TFigureTypeList& types);

    // Changes that need the handles pose the figure first.
    void SetFigureType(const TFigureTypeList& types, uint8_t index);
    void PlaceRoot(const TFigureTypeList& types, TFloatPoint root);
    void SetScale(const TFigureTypeList& types, float scale);
    void RotateSegment(const TFigureTypeList& types, int index, double delta);
    // Moves a posed figure (std::logic_error for a figure read from a file and not posed).
    void MoveBy(TFloatPoint delta);
    void Flip(const TFigureTypeList& types);
    void CalculateBounds(const TFigureTypeList& types);
    // The bounds, at `points`, of every segment, handle mark and fill that has a handle where
    // `points` and `other` differ (two poses of this figure): what a drag step can change
    // besides the rest of the figure. Empty when no handle differs.
    TRect MovedPartBounds(const TFigureTypeList& types, const TPoints& points, const TPoints& other) const;
    int HandleAt(const TFigureTypeList& types, TPoint p) const;

    // The two drag rules of the editors: an end handle turns its segment towards the pointer,
    // the root moves the whole figure by the pointer's movement.
    void DragSegmentEnd(const TFigureTypeList& types, int index, TFloatPoint pointer);

    // Recomputes every handle below the root from the angles, in segment order (poses first).
    void ForwardPass(const TFigureTypeList& types);

    // Drawing onto a canvas whose brush is solid white (FigureDrawing.cpp). For lines and
    // circles the offset is added before the zoom, for sprites after it.
    void Draw(QPainter& canvas, const TFigureTypeList& types, bool ghost, TPoint offset, float zoom) const;
    void DrawSegment(QPainter& canvas, const TFigureTypeList& types, int index, TPoint offset, bool ghost,
                     float zoom) const;
    void DrawHandles(QPainter& canvas, const TFigureTypeList& types, TColor handleColor, TColor rootColor) const;

    // Smooth drawing (SmoothDrawing.cpp) at `scale` device pixels per canvas pixel: lines with
    // round caps and circles anti-aliased, from the figure's geometry. Canvas pixel (x, y)
    // covers [x, x + 1) x [y, y + 1), so a handle at p lies at (p + 0.5) x scale on the device
    // (where the pixel rules centre it too). A line is at least one canvas pixel wide. Sprites
    // are drawn as the pixel rules draw them at that zoom. The painter's other settings stay.
    // A ghost's lines take `ghostColor`.
    void DrawSmooth(QPainter& canvas, const TFigureTypeList& types, bool ghost, double scale,
                    TColor ghostColor = 0xC0C0C0) const;
    void DrawHandlesSmooth(QPainter& canvas, const TFigureTypeList& types, TColor handleColor, TColor rootColor,
                           double scale) const;

    // The figure record of project files (FigureRecord.cpp). A loaded figure holds no pose; its
    // derived pose is checked to stay within drawable coordinates.
    void SaveToStream(ByteWriter& out, const TFigureTypeList& types) const;
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types);
    // What reading a record finds out about a type at a scale, kept from one record to the next
    // (the figures of a frame, and the frames of an animation, mostly share both). Only for the
    // records of one figure type list that does not change meanwhile.
    struct TRecordChecks {
        int TypeIndex = -1;
        float Scale = 0;
        bool Sprite = false;
        double Reach = 0;  // the sum of the segment lengths at the scale
    };
    void LoadFromStream(ByteReader& in, const TFigureTypeList& types, TRecordChecks& checks);

private:
    const TPose& HeldPose() const;
    // The held pose, or `scratch` filled with the derived one.
    const TPose& PoseFor(const TFigureTypeList& types, TPose& scratch) const;
    // The held pose, made from the data first when there is none.
    TPose& OwnPose(const TFigureTypeList& types);
    void DeriveInto(const TFigureType& type, TPose& into) const;
    TRect BoundsOf(const TFigureType& type, const TPoints& points) const;
    void DrawSegmentAt(QPainter& canvas, const TFigureType& type, const TPose& at, int index, TPoint offset,
                       bool ghost, float zoom) const;
    void DrawSegmentSmooth(QPainter& canvas, const TFigureType& type, const TPose& at, int index, bool ghost,
                           double scale, TColor ghostColor) const;
    void TurnRecursively(const TFigureType& type, TPose& at, int index, double delta);

    TFloatPoint root;             // the root while no pose is held
    std::unique_ptr<TPose> pose;  // null until posed
};
