/*
 * Tests for the built-in types of TFigureTypeList: slot 0 is an empty type, and the Stickman has
 * 10 segments over 11 handles. The first test checks its tree shape and segment fields. The second
 * checks the default pose that TFigure computes from it and that MoveBy shifts every point.
 */
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <gtest/gtest.h>

TEST(Stickman, TreeShape)
{
    const TFigureTypeList types;
    const TFigureType& t = types.Type(TFigureTypeList::StickmanSlot);
    EXPECT_EQ(types.Name(1), QStringLiteral("Stickman"));
    EXPECT_EQ(types.Type(0).SegmentCount, 0);
    ASSERT_EQ(t.SegmentCount, 10);
    using V = std::vector<uint8_t>;
    // Segment s ends at handle s + 1. So handle 0 starts segments 0, 6 and 7, and handle 1, the
    // end of segment 0, starts 1, 2 and 3.
    const V expected[11] = {{0, 6, 7}, {1, 2, 3}, {}, {4}, {5}, {}, {}, {8}, {9}, {}, {}};
    for (int h = 0; h < 11; ++h)
        EXPECT_EQ(t.Handles[static_cast<size_t>(h)].Children, expected[h]) << "handle " << h;
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(t.Segments[static_cast<size_t>(s)].EndHandle, s + 1);
        EXPECT_EQ(t.Segments[static_cast<size_t>(s)].Thickness, 7);
        EXPECT_EQ(t.Segments[static_cast<size_t>(s)].Static, 0);
        EXPECT_EQ(t.Segments[static_cast<size_t>(s)].Kind, s == 1 ? skCircle : skLine);
    }
    // Comparing the exact bits of the double shows any change in how the angle is set, even one
    // below a tolerance.
    EXPECT_EQ(std::bit_cast<uint64_t>(t.Segments[4].Angle), 0x4000C152382D7366u);
}

TEST(Stickman, DefaultPose)
{
    const TFigureTypeList types;
    TFigure f;
    // Index 1 is the slot named Stickman above.
    f.SetFigureType(types, 1);
    // The root handle sits at the origin, and y decreases towards the head, at (0, -96).
    const float expected[11][2] = {{0, 0},
                                   {0, -60},
                                   {0, -96},
                                   {-28.2843f, -31.7157f},
                                   {28.2843f, -31.7157f},
                                   {-48.2843f, 2.9253f},
                                   {48.2843f, 2.9253f},
                                   {-19.1342f, 46.1940f},
                                   {19.1342f, 46.1940f},
                                   {-38.2683f, 92.3880f},
                                   {38.2683f, 92.3880f}};
    ASSERT_EQ(f.Points().size(), 11u);
    for (int h = 0; h < 11; ++h) {
        EXPECT_NEAR(f.Points()[static_cast<size_t>(h)].X, expected[h][0], 5e-5) << "handle " << h;
        EXPECT_NEAR(f.Points()[static_cast<size_t>(h)].Y, expected[h][1], 5e-5) << "handle " << h;
    }
    f.MoveBy(FloatPoint(253, 181));
    EXPECT_EQ(f.Points()[0], FloatPoint(253, 181));
    // MoveBy shifts every point, so handle 2 moves from (0, -96) to (253, 85).
    EXPECT_NEAR(f.Points()[2].X, 253, 1e-4);
    EXPECT_NEAR(f.Points()[2].Y, 85, 1e-4);
}
