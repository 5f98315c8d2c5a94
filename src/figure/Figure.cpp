/*
 * Holds a figure's data (scale, colour, flip, type slot, root and segment angles) and, once posed,
 * a separately allocated pose of handle points and bounds. The pose is derived by a forward pass
 * that places each segment's end at its length times the scale along its angle from its start.
 * Reads go through PoseFor, which derives into a caller's scratch pose when none is held, so they
 * stay const. Edits go through OwnPose, which stores the derived pose first, so later changes work
 * on held points. The bounds are gathered in double precision by an accumulator and rounded
 * outward once.
 */
#include "figure/Figure.h"

#include "figure/FigureTypeList.h"

#include <algorithm>
#include <stdexcept>

// The pose block is deep-copied, so a copy can be edited without touching the original's handles.
TFigure::TFigure(const TFigure& other)
    : Scale(other.Scale), Color(other.Color), TypeIndex(other.TypeIndex), Flipped(other.Flipped),
      Angles(other.Angles), root(other.root), pose(other.pose ? std::make_unique<TPose>(*other.pose) : nullptr)
{
}

// Copying into a temporary first means a throwing allocation leaves this figure as it was; the
// move then only swaps pointers.
TFigure& TFigure::operator=(const TFigure& other)
{
    if (this != &other) {
        TFigure copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TFigure::~TFigure() = default;

bool operator==(const TFigure& a, const TFigure& b)
{
    if (a.Scale != b.Scale || a.Color != b.Color || a.TypeIndex != b.TypeIndex || a.Flipped != b.Flipped ||
        !(a.Angles == b.Angles) || a.Posed() != b.Posed())
        return false;
    // A posed figure's root lives in its pose, so the root field is compared only when neither
    // figure holds a pose.
    return a.Posed() ? *a.pose == *b.pose : a.root == b.root;
}

void TFigure::Assign(const TFigure& source) { *this = source; }

const TFigure::TPose& TFigure::HeldPose() const
{
    // Returned for a figure with no angles, which has no type, so it has nothing to derive; a
    // figure with angles but no pose must be posed first.
    static const TPose empty{};
    if (pose)
        return *pose;
    if (!Angles.empty())
        throw std::logic_error("TFigure: the figure has not been posed");
    return empty;
}

void TFigure::DeriveInto(const TFigureType& type, TPose& into) const
{
    // Handle 0 is the root, and each segment writes its end handle from its start. This assumes
    // every segment's start is the root or an earlier segment's end, and that Angles has one entry
    // per segment.
    into.Points.resize(static_cast<size_t>(type.HandleCount()));
    into.Points[0] = root;
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const float length = seg.Length * Scale;
        into.Points[seg.EndHandle] = PolarPoint(into.Points[seg.StartHandle], length, Angles[static_cast<size_t>(i)]);
    }
    into.Bounds = BoundsOf(type, into.Points);
}

const TFigure::TPose& TFigure::PoseFor(const TFigureTypeList& types, TPose& scratch) const
{
    // Either case leaves HeldPose nothing to throw about: a pose is held, or there are no angles
    // to derive from.
    if (pose || Angles.empty())
        return HeldPose();
    DeriveInto(types.Type(TypeIndex), scratch);
    return scratch;
}

TFigure::TPose TFigure::PoseOf(const TFigureTypeList& types) const
{
    TPose scratch;
    return PoseFor(types, scratch);
}

void TFigure::Pose(const TFigureTypeList& types) { OwnPose(types); }

TFigure::TPose& TFigure::OwnPose(const TFigureTypeList& types)
{
    if (!pose) {
        // The pose is built fully before being stored, so a throw from the type lookup leaves the
        // figure unposed. With no angles, the pose stays empty.
        auto made = std::make_unique<TPose>();
        if (!Angles.empty())
            DeriveInto(types.Type(TypeIndex), *made);
        pose = std::move(made);
    }
    return *pose;
}

TFigure::TPoints& TFigure::HandlesToEdit(const TFigureTypeList& types) { return OwnPose(types).Points; }

void TFigure::ForwardPass(const TFigureTypeList& types)
{
    const TFigureType& type = types.Type(TypeIndex);
    TPoints& points = OwnPose(types).Points;
    // Every handle but the root is overwritten, so handles placed freely by the figure builder
    // snap back to the angles. Bounds are not touched here.
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const float length = seg.Length * Scale;
        points[seg.EndHandle] = PolarPoint(points[seg.StartHandle], length, Angles[static_cast<size_t>(i)]);
    }
}

void TFigure::SetFigureType(const TFigureTypeList& types, uint8_t index)
{
    const TFigureType& type = types.Type(index);
    // A new block is allocated directly, not derived, because every point is overwritten below
    // anyway.
    TPose& at = pose ? *pose : *(pose = std::make_unique<TPose>());
    at.Points.assign(static_cast<size_t>(type.HandleCount()), TFloatPoint{});
    Angles.resize(type.SegmentCount);
    for (int i = 0; i < type.SegmentCount; ++i)
        Angles[static_cast<size_t>(i)] = type.Segments[static_cast<size_t>(i)].Angle;
    // Set before PlaceRoot, because ForwardPass looks up the type by TypeIndex and would otherwise
    // walk the old type's segments over the new point count.
    TypeIndex = index;
    PlaceRoot(types, TFloatPoint{0, 0});
    CalculateBounds(types);
}

void TFigure::PlaceRoot(const TFigureTypeList& types, TFloatPoint newRoot)
{
    // The root is set and the rest recomputed from it. The bounds stay stale, so callers such as
    // SetFigureType recalculate them.
    OwnPose(types).Points[0] = newRoot;
    ForwardPass(types);
}

void TFigure::SetScale(const TFigureTypeList& types, float scale)
{
    // Poses first so a held root is kept; ForwardPass then redoes every other handle at the new
    // scale.
    OwnPose(types);
    Scale = scale;
    ForwardPass(types);
    CalculateBounds(types);
}

// Adds the same delta to this segment and, through the end handle's child segments, to every
// segment below it. Each end is recomputed from its freshly placed start, so the whole subtree
// turns rigidly about the segment's start.
void TFigure::TurnRecursively(const TFigureType& type, TPose& at, int index, double delta)
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(index)];
    double& angle = Angles[static_cast<size_t>(index)];
    angle += delta;
    const float length = seg.Length * Scale;
    at.Points[seg.EndHandle] = PolarPoint(at.Points[seg.StartHandle], length, angle);
    for (uint8_t child : type.Handles[seg.EndHandle].Children)
        TurnRecursively(type, at, child, delta);
}

void TFigure::RotateSegment(const TFigureTypeList& types, int index, double delta)
{
    TurnRecursively(types.Type(TypeIndex), OwnPose(types), index, delta);
    CalculateBounds(types);
}

void TFigure::DragSegmentEnd(const TFigureTypeList& types, int index, TFloatPoint pointer)
{
    const TSegmentStruct& seg = types.Type(TypeIndex).Segments[static_cast<size_t>(index)];
    // The target is the direction from the segment's start to the pointer. The difference from the
    // current angle turns the segment and everything hanging from it.
    const double target = SegmentAngleFromPoints(OwnPose(types).Points[seg.StartHandle], pointer);
    RotateSegment(types, index, target - Angles[static_cast<size_t>(index)]);
}

void TFigure::MoveBy(TFloatPoint delta)
{
    if (!pose) {
        if (!Angles.empty())
            throw std::logic_error("TFigure: the figure has not been posed");
        pose = std::make_unique<TPose>();
    }
    // A translation moves handles as they stand, keeping any free placement, and does not rerun
    // the forward pass.
    for (TFloatPoint& p : pose->Points) {
        p.X += delta.X;
        p.Y += delta.Y;
    }
    TRect& bounds = pose->Bounds;
    // The old rounded bounds are shifted and rounded outward again. For example, Left 10 and Right
    // 20 moved by 0.5 give 10 and 21, so repeated fractional moves can only widen the box.
    bounds.Left = Floor(bounds.Left + static_cast<double>(delta.X));
    bounds.Top = Floor(bounds.Top + static_cast<double>(delta.Y));
    bounds.Right = Ceil(bounds.Right + static_cast<double>(delta.X));
    bounds.Bottom = Ceil(bounds.Bottom + static_cast<double>(delta.Y));
}

void TFigure::Flip(const TFigureTypeList& types)
{
    OwnPose(types);
    for (double& a : Angles)
        a = a < Pi ? Pi - a : 3 * Pi - a;
    Flipped = !Flipped;
    ForwardPass(types);
    CalculateBounds(types);
}

namespace {

// The bounding rectangle gathered in double precision. Floor and Ceil are monotonic, so the
// floor of the smallest left edge equals the smallest floored left edge: rounding once at the
// end gives the same rectangle as rounding every square, at a fraction of the cost.
struct TBoundsAccumulator {
    // An untouched accumulator gives an inverted rectangle, which is why MovedPartBounds returns
    // TRect{} when nothing was included.
    double Left = 10000, Top = 10000, Right = -10000, Bottom = -10000;

    void IncludeSquare(TFloatPoint c, float radius)
    {
        Left = std::min(Left, static_cast<double>(c.X) - radius);
        Top = std::min(Top, static_cast<double>(c.Y) - radius);
        Right = std::max(Right, static_cast<double>(c.X) + radius);
        Bottom = std::max(Bottom, static_cast<double>(c.Y) + radius);
    }

    void IncludePoint(TPoint p)
    {
        Left = std::min(Left, static_cast<double>(p.X));
        Top = std::min(Top, static_cast<double>(p.Y));
        Right = std::max(Right, static_cast<double>(p.X));
        Bottom = std::max(Bottom, static_cast<double>(p.Y));
    }

    TRect Rect() const { return TRect{Floor(Left), Floor(Top), Ceil(Right), Ceil(Bottom)}; }
};

// Radius of a handle marker for a pen of this half width: 1.6 x half, clamped to [2, 5].
float MarkerRadius(float half)
{
    float r = 1.6f * half;
    if (r > 5)
        r = 5;
    if (r < 2)
        r = 2;
    return r;
}

// Segment `i` of a figure at `scale`, with its handle marks, at `points`.
void IncludeSegment(TBoundsAccumulator& bounds, const TFigureType& type, const TFigure::TPoints& points, int i,
                    float scale, bool flipped)
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
    const TFloatPoint s = points[seg.StartHandle];
    const TFloatPoint e = points[seg.EndHandle];
    // A static segment is bounded by its half thickness alone. Others also cover the handle
    // marker, at least half the thickness except for sprites. For example, thickness 7 at scale 1
    // gives half 3.5 and marker 5.6 clamped to 5; thickness 20 gives r 10.
    const float half = seg.Thickness * scale * 0.5f;
    float r = half;
    if (!seg.Static) {
        r = MarkerRadius(half);
        if (seg.Kind != skSprite && r < half)
            r = half;
    }
    if (seg.Kind == skCircle) {
        const TFloatPoint mid{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
        // A circle spans between its two handles, so its square is centred on their midpoint. For
        // example, the head at length 36 and thickness 7 reaches 18 + 3.5 = 21.5 each way.
        bounds.IncludeSquare(mid, seg.Length * scale * 0.5f + half);
    } else if (seg.Kind == skSprite) {
        const uint8_t image = type.SegmentImages[static_cast<size_t>(i)];
        const int height = image < type.Images.size() ? type.Images[image]->ImageHeight : 0;
        TUnitDirection d = UnitDirection(s, e);
        if (flipped) {
            d.Sin = -d.Sin;
            d.Cos = -d.Cos;
        }
        // The sprite's far corner lies height + 1 pixels across the segment direction from its
        // start. The second point shifts that corner by the segment's rounded extent, and flipping
        // reverses the direction.
        const double m = height + 1;
        const TPoint a{Round(m * d.Sin * scale + s.X), Round(s.Y - m * d.Cos * scale)};
        bounds.IncludePoint(a);
        bounds.IncludePoint(TPoint{a.X - Round(static_cast<double>(s.X) - e.X),
                                    a.Y - Round(static_cast<double>(s.Y) - e.Y)});
    }
    bounds.IncludeSquare(e, r);
    bounds.IncludeSquare(s, r);
}

void IncludeRootMark(TBoundsAccumulator& bounds, TFloatPoint root, float scale)
{
    // Half of ten times the scale, capped at 5: scale 1 gives 5, and scale 0.4 gives 2.
    float r0 = 10 * scale * 0.5f;
    if (r0 > 5)
        r0 = 5;
    bounds.IncludeSquare(root, r0);
}

}  // namespace

TRect TFigure::BoundsOf(const TFigureType& type, const TPoints& points) const
{
    TBoundsAccumulator bounds;
    // Min and max do not depend on order, so the reverse walk gives the same rectangle as a
    // forward one.
    for (int i = type.SegmentCount - 1; i >= 0; --i)
        IncludeSegment(bounds, type, points, i, Scale, Flipped);
    IncludeRootMark(bounds, points[0], Scale);
    return bounds.Rect();
}

TRect TFigure::MovedPartBounds(const TFigureTypeList& types, const TPoints& points, const TPoints& other) const
{
    const TFigureType& type = types.Type(TypeIndex);
    // Poses of differing or wrong size cannot be compared handle by handle, so the whole figure's
    // bounds are returned instead.
    if (points.size() != other.size() || points.size() != static_cast<size_t>(type.HandleCount()))
        return BoundsOf(type, points);
    const auto moved = [&](int handle) {
        return !(points[static_cast<size_t>(handle)] == other[static_cast<size_t>(handle)]);
    };
    TBoundsAccumulator bounds;
    bool any = false;
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (moved(seg.StartHandle) || moved(seg.EndHandle)) {
            IncludeSegment(bounds, type, points, i, Scale, Flipped);
            any = true;
        }
    }
    // A fill lies within its handles.
    for (const TFill& fill : type.Styles.Fills)
        if (std::any_of(fill.Handles.begin(), fill.Handles.end(), moved)) {
            for (const uint8_t handle : fill.Handles)
                bounds.IncludeSquare(points[handle], 0);
            any = true;
        }
    if (moved(0)) {
        IncludeRootMark(bounds, points[0], Scale);
        any = true;
    }
    // Nothing moved means nothing to repaint, and the empty rectangle avoids the accumulator's
    // inverted start.
    return any ? bounds.Rect() : TRect{};
}

void TFigure::CalculateBounds(const TFigureTypeList& types)
{
    TPose& at = OwnPose(types);
    at.Bounds = BoundsOf(types.Type(TypeIndex), at.Points);
}

int TFigure::HandleAt(const TFigureTypeList& types, TPoint p) const
{
    const TFigureType& type = types.Type(TypeIndex);
    // The scratch pose lets an unposed figure be hit-tested without storing a pose, keeping this
    // method const.
    TPose scratch;
    const TPoints& points = PoseFor(types, scratch).Points;
    const auto inside = [&p](TFloatPoint c, float r) {
        return c.X - r < p.X && p.X < c.X + r && c.Y - r < p.Y && p.Y < c.Y + r;
    };
    // Later segments are tested first, so where end markers overlap the highest index wins. Static
    // segments have no handle to grab.
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (seg.Static)
            continue;
        // The same 0.8 x thickness x scale as MarkerRadius, clamped to [2, 5]. The test is strict,
        // so at thickness 7 and scale 1 (r 5) a point exactly 5 pixels off is missed.
        float r = seg.Thickness * Scale * 1.6f * 0.5f;
        if (r < 2)
            r = 2;
        if (r > 5)
            r = 5;
        if (inside(points[seg.EndHandle], r))
            return i;
    }
    // The root's half-size is clamped between 2 and 5; at scale 1 it is 5. It is checked after the
    // segments, so an end handle lying on the root wins.
    const float r0 = std::min(std::max(10 * Scale, 4.0f), 10.0f) * 0.5f;
    if (inside(points[0], r0))
        return RootHandle;
    return NoHandle;
}
