#include "figure/Figure.h"

#include "core/AngleCache.h"
#include "figure/FigureTypeList.h"

#include <algorithm>

void TFigure::Assign(const TFigure& source) { *this = source; }

void TFigure::ForwardPass(const TFigureType& type)
{
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const float length = seg.Length * Scale;
        Points[seg.EndHandle] = PolarPoint(Points[seg.StartHandle], length, Angles[static_cast<size_t>(i)]);
    }
}

void TFigure::ForwardPass(const TFigureType& type, TAngleCache& angles)
{
    for (int i = 0; i < type.SegmentCount; ++i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const float length = seg.Length * Scale;
        const TAngleCache::TCosSin direction = angles.Of(Angles[static_cast<size_t>(i)]);
        Points[seg.EndHandle] = PolarPointFrom(Points[seg.StartHandle], length, direction.Cos, direction.Sin);
    }
}

void TFigure::SetFigureType(const TFigureTypeList& types, uint8_t index)
{
    const TFigureType& type = types.Type(index);
    Points.assign(static_cast<size_t>(type.HandleCount()), TFloatPoint{});
    Angles.resize(type.SegmentCount);
    for (int i = 0; i < type.SegmentCount; ++i)
        Angles[static_cast<size_t>(i)] = type.Segments[static_cast<size_t>(i)].Angle;
    TypeIndex = index;
    PlaceRoot(types, TFloatPoint{0, 0});
    CalculateBounds(types);
}

void TFigure::PlaceRoot(const TFigureTypeList& types, TFloatPoint root)
{
    Points[0] = root;
    ForwardPass(types.Type(TypeIndex));
}

void TFigure::SetScale(const TFigureTypeList& types, float scale)
{
    Scale = scale;
    ForwardPass(types.Type(TypeIndex));
    CalculateBounds(types);
}

void TFigure::TurnRecursively(const TFigureType& type, int index, double delta)
{
    const TSegmentStruct& seg = type.Segments[static_cast<size_t>(index)];
    double& angle = Angles[static_cast<size_t>(index)];
    angle += delta;
    const float length = seg.Length * Scale;
    Points[seg.EndHandle] = PolarPoint(Points[seg.StartHandle], length, angle);
    for (uint8_t child : type.Handles[seg.EndHandle].Children)
        TurnRecursively(type, child, delta);
}

void TFigure::RotateSegment(const TFigureTypeList& types, int index, double delta)
{
    TurnRecursively(types.Type(TypeIndex), index, delta);
    CalculateBounds(types);
}

void TFigure::DragSegmentEnd(const TFigureTypeList& types, int index, TFloatPoint pointer)
{
    const TSegmentStruct& seg = types.Type(TypeIndex).Segments[static_cast<size_t>(index)];
    const double target = SegmentAngleFromPoints(Points[seg.StartHandle], pointer);
    RotateSegment(types, index, target - Angles[static_cast<size_t>(index)]);
}

void TFigure::MoveBy(TFloatPoint delta)
{
    for (TFloatPoint& p : Points) {
        p.X += delta.X;
        p.Y += delta.Y;
    }
    Bounds.Left = Floor(Bounds.Left + static_cast<double>(delta.X));
    Bounds.Top = Floor(Bounds.Top + static_cast<double>(delta.Y));
    Bounds.Right = Ceil(Bounds.Right + static_cast<double>(delta.X));
    Bounds.Bottom = Ceil(Bounds.Bottom + static_cast<double>(delta.Y));
}

void TFigure::Flip(const TFigureTypeList& types)
{
    for (double& a : Angles)
        a = a < Pi ? Pi - a : 3 * Pi - a;
    Flipped = !Flipped;
    ForwardPass(types.Type(TypeIndex));
    CalculateBounds(types);
}

namespace {

// The bounding rectangle gathered in double precision. Floor and Ceil are monotonic, so the
// floor of the smallest left edge equals the smallest floored left edge: rounding once at the
// end gives the same rectangle as rounding every square, at a fraction of the cost.
struct TBoundsAccumulator {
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

}  // namespace

void TFigure::CalculateBounds(const TFigureTypeList& types)
{
    const TFigureType& type = types.Type(TypeIndex);
    TBoundsAccumulator bounds;
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        const TFloatPoint s = Points[seg.StartHandle];
        const TFloatPoint e = Points[seg.EndHandle];
        const float half = seg.Thickness * Scale * 0.5f;
        float r = half;
        if (!seg.Static) {
            r = MarkerRadius(half);
            if (seg.Kind != skSprite && r < half)
                r = half;
        }
        if (seg.Kind == skCircle) {
            const TFloatPoint mid{(s.X + e.X) / 2, (s.Y + e.Y) / 2};
            bounds.IncludeSquare(mid, seg.Length * Scale * 0.5f + half);
        } else if (seg.Kind == skSprite) {
            const uint8_t image = type.SegmentImages[static_cast<size_t>(i)];
            const int height = image < type.Images.size() ? type.Images[image]->ImageHeight : 0;
            TUnitDirection d = UnitDirection(s, e);
            if (Flipped) {
                d.Sin = -d.Sin;
                d.Cos = -d.Cos;
            }
            const double m = height + 1;
            const TPoint a{Round(m * d.Sin * Scale + s.X), Round(s.Y - m * d.Cos * Scale)};
            bounds.IncludePoint(a);
            bounds.IncludePoint(TPoint{a.X - Round(static_cast<double>(s.X) - e.X),
                                        a.Y - Round(static_cast<double>(s.Y) - e.Y)});
        }
        bounds.IncludeSquare(e, r);
        bounds.IncludeSquare(s, r);
    }
    float r0 = 10 * Scale * 0.5f;
    if (r0 > 5)
        r0 = 5;
    bounds.IncludeSquare(Points[0], r0);
    Bounds = bounds.Rect();
}

int TFigure::HandleAt(const TFigureTypeList& types, TPoint p) const
{
    const TFigureType& type = types.Type(TypeIndex);
    const auto inside = [&p](TFloatPoint c, float r) {
        return c.X - r < p.X && p.X < c.X + r && c.Y - r < p.Y && p.Y < c.Y + r;
    };
    for (int i = type.SegmentCount - 1; i >= 0; --i) {
        const TSegmentStruct& seg = type.Segments[static_cast<size_t>(i)];
        if (seg.Static)
            continue;
        float r = seg.Thickness * Scale * 1.6f * 0.5f;
        if (r < 2)
            r = 2;
        if (r > 5)
            r = 5;
        if (inside(Points[seg.EndHandle], r))
            return i;
    }
    const float r0 = std::min(std::max(10 * Scale, 4.0f), 10.0f) * 0.5f;
    if (inside(Points[0], r0))
        return RootHandle;
    return NoHandle;
}
