/*
 * Computes the direction angle and the unit direction between two points, and tests whether two
 * rectangles overlap.
 */
#include "core/Geometry.h"

#include <cmath>

double SegmentAngleFromPoints(TFloatPoint from, TFloatPoint to)
{
    const double dx = static_cast<double>(to.X) - from.X;
    const double dy = static_cast<double>(to.Y) - from.Y;
    // A horizontal segment is settled here, before dx / dy would divide by zero.
    if (dy == 0)
        return from.X < to.X ? 0.0 : Pi;
    // c is the angle from the vertical. From (0,0) to (1,1): c = pi/4 and dy > 0 on the right,
    // giving pi/2 - pi/4 = pi/4. To (-1,-1) instead gives 3pi/2 - pi/4 = 5pi/4.
    const double c = std::atan(std::fabs(dx / dy));
    const bool rightOrAbove = to.X >= from.X;
    if (dy > 0)
        return rightOrAbove ? HalfPi - c : HalfPi + c;
    return rightOrAbove ? ThreeHalfPi + c : ThreeHalfPi - c;
}

namespace {
TUnitDirection DirectionFromDelta(float dx, float dy)
{
    TUnitDirection d;
    d.Distance = static_cast<float>(std::hypot(static_cast<double>(dx), static_cast<double>(dy)));
    // For a delta of (3, 4): Distance 5, Sin 0.8, Cos 0.6.
    if (std::fabs(d.Distance) >= 1) {
        d.Sin = dy / d.Distance;
        d.Cos = dx / d.Distance;
    }
    return d;
}
}  // namespace

TUnitDirection UnitDirection(TFloatPoint a, TFloatPoint b) { return DirectionFromDelta(b.X - a.X, b.Y - a.Y); }

TUnitDirection UnitDirection(TPoint a, TPoint b)
{
    return DirectionFromDelta(static_cast<float>(b.X - a.X), static_cast<float>(b.Y - a.Y));
}

bool RectsOverlap(const TRect& a, const TRect& b)
{
    // The rectangles miss only when one lies wholly beyond the other on some side.
    return !(a.Left > b.Right || a.Right < b.Left || a.Top > b.Bottom || a.Bottom < b.Top);
}
