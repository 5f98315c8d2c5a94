#pragma once

#include <cmath>
#include <cstdint>

// Points, rectangles, angles and rounding shared by the figure model and the editors.
// Coordinates are canvas pixels with the y axis pointing down; angles are radians measured
// from +x towards +y (0 right, pi/2 down, pi left, 3pi/2 up).

inline constexpr double Pi = 3.1415926535897932385;
inline constexpr double HalfPi = 1.5707963267948966193;
inline constexpr double ThreeHalfPi = 4.712388980384689858;
inline constexpr double TwoPi = 6.283185307179586477;

using TColor = uint32_t;  // $00BBGGRR

struct TFloatPoint {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TRect&, const TRect&) = default;
};

struct TUnitDirection {
    float Sin = 0;
    float Cos = 1;
    float Distance = 0;
};

// Round to nearest with halves to even, as the drawing and bounding rules require.
// These and the point helpers below are inline: posing and bounding call them for every
// handle of every figure, and loading a long project does that a million times.
// They work on values within the 32-bit range, which every caller keeps to; they avoid the
// library's floor, ceil and nearbyint, which are out-of-line calls on baseline x86-64.
inline int32_t Trunc(double value) { return static_cast<int32_t>(value); }

inline int32_t Floor(double value)
{
    const int32_t t = Trunc(value);
    return t > value ? t - 1 : t;
}

inline int32_t Ceil(double value)
{
    const int32_t t = Trunc(value);
    return t < value ? t + 1 : t;
}

inline int32_t Round(double value)
{
    // lrint rounds in the current rounding mode, which is to nearest with halves to even.
    return static_cast<int32_t>(std::lrint(value));
}

inline TFloatPoint FloatPoint(float x, float y) { return TFloatPoint{x, y}; }

inline TFloatPoint OffsetPoint(TFloatPoint f, TPoint i)
{
    return TFloatPoint{f.X + static_cast<float>(i.X), f.Y + static_cast<float>(i.Y)};
}

// The point `length` away from p in the direction whose cosine and sine are given; the one
// computation of a handle from its segment, so that every path gives the same float.
inline TFloatPoint PolarPointFrom(TFloatPoint p, double length, double cosine, double sine)
{
    return TFloatPoint{static_cast<float>(p.X + length * cosine), static_cast<float>(p.Y + length * sine)};
}

inline TFloatPoint PolarPoint(TFloatPoint p, double length, double angle)
{
    return PolarPointFrom(p, length, std::cos(angle), std::sin(angle));
}

// Direction from `from` to `to` in [0, 2pi); two equal points give pi.
double SegmentAngleFromPoints(TFloatPoint from, TFloatPoint to);

// Sine, cosine and length of the direction from a to b; below one pixel of distance the
// direction is taken as 0 (Sin 0, Cos 1) while Distance keeps the measured value.
TUnitDirection UnitDirection(TFloatPoint a, TFloatPoint b);
TUnitDirection UnitDirection(TPoint a, TPoint b);

// Touching edges count as overlap.
bool RectsOverlap(const TRect& a, const TRect& b);
