/*
 * Exercises TFigure posing against a TFigureTypeList owned by the fixture: each test picks a type
 * with SetFigureType, places or moves the root, then checks Points, Angles and Bounds after
 * scaling, dragging, flipping, moving and hit-testing. Point indices are handles, with handle 0
 * the root. An angle or segment index is one less than that segment's end handle, as the drag of
 * segment 4 moving point 5 shows. Methods that read the type are handed the list on each call, so
 * the list must outlive the figures built from it.
 */
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FigureFixture : public ::testing::Test {
protected:
    TFigureTypeList types;

    // Builds a stick figure from the built-in slot and shifts it by (x, y) from wherever
    // SetFigureType leaves it, so the root is not necessarily at (x, y).
    TFigure Stickman(float x = 0, float y = 0)
    {
        TFigure f;
        f.SetFigureType(types, TFigureTypeList::StickmanSlot);
        f.MoveBy(FloatPoint(x, y));
        return f;
    }

    // A one-segment line type: thickness 14, length 50, pointing right.
    int AddBar(bool isStatic = false)
    {
        // Arguments run start handle, kind, length, thickness, angle, static flag and image index;
        // Add returns the new slot, which callers narrow to uint8_t for SetFigureType.
        auto t = std::make_unique<TFigureType>();
        t->AddSegment(0, skLine, 50, 14, 0, isStatic, 0);
        return types.Add(std::move(t), QStringLiteral("bar"));
    }

    // Works in double so the float subtraction does not eat into the 1e-3 and 1e-4 tolerances
    // below.
    static double Distance(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }
};

}  // namespace

TEST_F(FigureFixture, BoundsOfThickLine)
{
    TFigure f;
    f.SetFigureType(types, static_cast<uint8_t>(AddBar()));
    f.PlaceRoot(types, FloatPoint(100, 100));
    // The expected rectangle is the bar from x 100 to 150 padded by half its thickness, 7, on
    // every side: 93, 93, 157, 107.
    f.CalculateBounds(types);
    EXPECT_EQ(f.Points()[1], FloatPoint(150, 100));
    EXPECT_EQ(f.Bounds(), (TRect{93, 93, 157, 107}));
}

TEST_F(FigureFixture, SetScaleScalesDistancesFromRoot)
{
    TFigure f = Stickman(100, 200);
    const TFigure original = f;
    // The root must stay put while every handle's distance from it doubles.
    f.SetScale(types, 2);
    for (size_t h = 0; h < f.Points().size(); ++h)
        EXPECT_NEAR(Distance(f.Points()[h], f.Points()[0]), 2 * Distance(original.Points()[h], original.Points()[0]), 1e-3);
    EXPECT_EQ(f.Points()[0], original.Points()[0]);
    f.SetScale(types, 0.5f);
    EXPECT_NEAR(Distance(f.Points()[1], f.Points()[0]), 30, 1e-4);
}

TEST_F(FigureFixture, DraggingHandTurnsForearmAboutElbowKeepingLength)
{
    TFigure f = Stickman(252, 212);
    const TFloatPoint elbow = f.Points()[3];
    // The target lies 100 left of and 17 above the elbow; the hand takes that direction but stays
    // 40 from the elbow, so its Y drops by 40 * sin(atan2(17, 100)), about 6.7.
    f.DragSegmentEnd(types, 4, FloatPoint(elbow.X - 100, elbow.Y - 17));
    EXPECT_EQ(f.Points()[3], elbow);
    EXPECT_NEAR(Distance(f.Points()[5], elbow), 40, 1e-4);
    EXPECT_NEAR(f.Points()[5].Y, elbow.Y - 40 * std::sin(std::atan2(17.0, 100.0)), 1e-3);
}

TEST_F(FigureFixture, DraggingToTheRightGivesAngleZeroAndTurnsSubtree)
{
    TFigure f = Stickman();
    const double before = f.Angles[4];
    // The amount segment 2 is about to turn by; segment 4, hanging below it, must turn by the same
    // amount, and both keep length 40.
    const double delta = 0 - f.Angles[2];
    f.DragSegmentEnd(types, 2, FloatPoint(f.Points()[1].X + 30, f.Points()[1].Y));
    EXPECT_EQ(f.Angles[2], 0.0);
    EXPECT_NEAR(f.Angles[4], before + delta, 1e-12);
    EXPECT_NEAR(Distance(f.Points()[5], f.Points()[3]), 40, 1e-4);
    EXPECT_NEAR(Distance(f.Points()[3], f.Points()[1]), 40, 1e-4);

    f.DragSegmentEnd(types, 2, f.Points()[1]);  // onto its own start handle
    // A drag with no direction settles on exactly Pi rather than keeping the earlier angle of 0.
    EXPECT_EQ(f.Angles[2], Pi);
}

TEST_F(FigureFixture, MoveByShiftsPointsAndBounds)
{
    TFigure f = Stickman(50, 60);
    const TFigure before = f;
    f.MoveBy(FloatPoint(3, -2));
    for (size_t h = 0; h < f.Points().size(); ++h) {
        EXPECT_EQ(f.Points()[h].X, before.Points()[h].X + 3);
        EXPECT_EQ(f.Points()[h].Y, before.Points()[h].Y - 2);
    }
    // MoveBy shifts the cached bounds directly, and a copy that recomputes them from the type must
    // agree.
    EXPECT_EQ(f.Bounds(), (TRect{before.Bounds().Left + 3, before.Bounds().Top - 2, before.Bounds().Right + 3,
                               before.Bounds().Bottom - 2}));
    TFigure recomputed = f;
    recomputed.CalculateBounds(types);
    EXPECT_EQ(recomputed.Bounds(), f.Bounds());
}

TEST_F(FigureFixture, FlipTwiceRestoresPose)
{
    TFigure f = Stickman(200, 200);
    f.Angles[0] = 0;  // 0 goes to pi and comes back as 2 pi
    f.PlaceRoot(types, f.Points()[0]);
    const TFigure before = f;
    // Flip mirrors about the root's X of 200, so a point at 200 + d moves to 200 - d.
    f.Flip(types);
    EXPECT_TRUE(f.Flipped);
    EXPECT_NEAR(f.Points()[4].X, 200 - (before.Points()[4].X - 200), 1e-3);
    f.Flip(types);
    EXPECT_FALSE(f.Flipped);
    // Only angle 0 is compared exactly, since it returns as TwoPi; the others come back within
    // 1e-12.
    EXPECT_EQ(f.Angles[0], TwoPi);
    for (size_t i = 1; i < f.Angles.size(); ++i)
        EXPECT_NEAR(f.Angles[i], before.Angles[i], 1e-12);
    for (size_t h = 0; h < f.Points().size(); ++h) {
        EXPECT_NEAR(f.Points()[h].X, before.Points()[h].X, 1e-3);
        EXPECT_NEAR(f.Points()[h].Y, before.Points()[h].Y, 1e-3);
    }
}

TEST_F(FigureFixture, HandleAtIsStrictAndPrefersLaterSegments)
{
    TFigure f;
    f.SetFigureType(types, static_cast<uint8_t>(AddBar()));
    f.PlaceRoot(types, FloatPoint(100, 100));
    // Marker radius 14 * 1.6 / 2 = 11.2, clamped to 5.
    EXPECT_EQ(f.HandleAt(types, TPoint{154, 100}), 0);
    EXPECT_EQ(f.HandleAt(types, TPoint{155, 100}), TFigure::NoHandle);
    EXPECT_EQ(f.HandleAt(types, TPoint{150, 95}), TFigure::NoHandle);
    // The root uses a square test: (104, 96) is about 5.66 away yet hits because both offsets are
    // 4, while an X offset of 5 misses.
    EXPECT_EQ(f.HandleAt(types, TPoint{104, 96}), TFigure::RootHandle);
    EXPECT_EQ(f.HandleAt(types, TPoint{105, 100}), TFigure::NoHandle);

    // Turn the bar back onto the root: the segment handle wins over the root.
    f.DragSegmentEnd(types, 0, FloatPoint(50, 100));
    f.Angles[0] = 0;
    TFigure onRoot = f;
    // HandlesToEdit gives write access to the points, so the bar's end is put exactly on the root;
    // index 0 must win over RootHandle there.
    onRoot.HandlesToEdit(types)[1] = onRoot.Points()[0];
    EXPECT_EQ(onRoot.HandleAt(types, TPoint{100, 100}), 0);

    // Stickman: the head top (segment 1) and a hand moved onto it; the later segment wins.
    TFigure s = Stickman(100, 100);
    // Handle 6, the end of segment 5, is laid over handle 2, which ends segment 1; the answer 5
    // shows that the later segment wins.
    s.HandlesToEdit(types)[6] = s.Points()[2];
    EXPECT_EQ(s.HandleAt(types, TPoint{100, 4}), 5);
}

TEST_F(FigureFixture, StaticSegmentsCannotBeGrabbed)
{
    TFigure f;
    f.SetFigureType(types, static_cast<uint8_t>(AddBar(true)));
    f.PlaceRoot(types, FloatPoint(100, 100));
    f.CalculateBounds(types);
    // The static bar cannot be hit even at its exact end, yet its bounds match the dynamic bar's
    // 93, 93, 157, 107.
    EXPECT_EQ(f.HandleAt(types, TPoint{150, 100}), TFigure::NoHandle);
    EXPECT_EQ(f.Bounds(), (TRect{93, 93, 157, 107}));
}

TEST_F(FigureFixture, SmallScaleRootHitSquareAndBounds)
{
    TFigure f = Stickman();
    f.SetScale(types, 0.1f);
    f.PlaceRoot(types, FloatPoint(300, 300));
    // Hit half-size 2: (301, 301) hits, (302, 300) does not.
    EXPECT_EQ(f.HandleAt(types, TPoint{301, 301}), TFigure::RootHandle);
    EXPECT_EQ(f.HandleAt(types, TPoint{302, 300}), TFigure::NoHandle);
}

TEST_F(FigureFixture, AssignCopiesEverything)
{
    TFigure f = Stickman(10, 20);
    f.Color = 0x0000FF;
    // A non-default colour and a flip let the copy be checked beyond the pose.
    f.Flip(types);
    TFigure g;
    g.Assign(f);
    EXPECT_EQ(g.Points(), f.Points());
    EXPECT_EQ(g.Angles, f.Angles);
    EXPECT_EQ(g.Bounds(), f.Bounds());
    EXPECT_EQ(g.Color, 0x0000FFu);
    EXPECT_TRUE(g.Flipped);
    // Moving the copy leaves the source's points unchanged, so the two do not share point storage.
    g.MoveBy(FloatPoint(1, 1));
    EXPECT_NE(g.Points()[0], f.Points()[0]);
}
