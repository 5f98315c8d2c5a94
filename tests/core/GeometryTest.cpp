/*
 * Tests the geometry helpers. SegmentAngleFromPoints gives angles from 0 up to below 2π, with +x
 * at 0 and +y at π/2. PolarPoint inverts it. UnitDirection falls back to pointing right below one
 * pixel but keeps the real distance. RectsOverlap includes edges. Round sends halves to even.
 */
#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(SegmentAngleFromPoints, DirectionsFromOrigin)
{
    struct Case {
        float x, y;
        double expected;
    };
    const Case cases[] = {
        {10, 0, 0},          {0, 10, HalfPi},         {-10, 0, Pi},
        {0, -10, ThreeHalfPi}, {10, 10, Pi / 4},      {10, -10, 7 * Pi / 4},
        {0, 0, Pi},          {-10, 10, 3 * Pi / 4},   {-10, -10, 5 * Pi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SegmentAngleFromPoints(FloatPoint(0, 0), FloatPoint(c.x, c.y)), c.expected, 1e-12)
            << c.x << "," << c.y;
}

TEST(SegmentAngleFromPoints, PolarPointReturnsTarget)
{
    const TFloatPoint from = FloatPoint(12.5f, -3.25f);
    const TFloatPoint to = FloatPoint(-40.75f, 81.5f);
    const double angle = SegmentAngleFromPoints(from, to);
    const double length = std::hypot(double(to.X) - from.X, double(to.Y) - from.Y);
    // Going the measured length along the measured angle from the start must land on the end point
    // within 1e-4.
    const TFloatPoint back = PolarPoint(from, length, angle);
    EXPECT_NEAR(back.X, to.X, 1e-4);
    EXPECT_NEAR(back.Y, to.Y, 1e-4);
}

TEST(UnitDirection, BelowOnePixelPointsRightButKeepsDistance)
{
    // The offset (0.3, 0.4) is 0.5 long, under one pixel, so the direction is exactly cos 1, sin
    // 0. Distance still holds 0.5.
    const TUnitDirection d = UnitDirection(FloatPoint(1, 1), FloatPoint(1.3f, 1.4f));
    EXPECT_EQ(d.Sin, 0.0f);
    EXPECT_EQ(d.Cos, 1.0f);
    EXPECT_NEAR(d.Distance, 0.5f, 1e-6);

    // The integer-point form gives exact components: straight down the -y axis is sin -1, cos 0,
    // distance 4.
    const TUnitDirection i = UnitDirection(TPoint{0, 0}, TPoint{0, -4});
    EXPECT_EQ(i.Sin, -1.0f);
    EXPECT_EQ(i.Cos, 0.0f);
    EXPECT_EQ(i.Distance, 4.0f);
}

TEST(RectsOverlap, TouchingEdgesOverlap)
{
    // Rectangles sharing only the corner (10,10) count as overlapping. A gap of one unit, as in
    // the next two cases, does not.
    EXPECT_TRUE(RectsOverlap(TRect{0, 0, 10, 10}, TRect{10, 10, 20, 20}));
    EXPECT_FALSE(RectsOverlap(TRect{0, 0, 10, 10}, TRect{11, 0, 20, 10}));
    EXPECT_FALSE(RectsOverlap(TRect{0, 0, 10, 10}, TRect{0, -20, 10, -1}));
    EXPECT_TRUE(RectsOverlap(TRect{0, 0, 10, 10}, TRect{2, 2, 3, 3}));
}

TEST(Rounding, HalvesGoToEven)
{
    // Halves go to the even neighbour, so 0.5 and -0.5 both give 0. Trunc goes toward zero, Floor
    // down and Ceil up, as the negative cases show.
    EXPECT_EQ(Round(0.5), 0);
    EXPECT_EQ(Round(1.5), 2);
    EXPECT_EQ(Round(2.5), 2);
    EXPECT_EQ(Round(-0.5), 0);
    EXPECT_EQ(Round(-1.5), -2);
    EXPECT_EQ(Trunc(-1.7), -1);
    EXPECT_EQ(Floor(-1.2), -2);
    EXPECT_EQ(Ceil(-1.2), -1);
}
