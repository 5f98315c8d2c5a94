/*
 * Tests for the segment-and-handle tree of TFigureType: adding segments from a handle, deleting
 * segments with the renumbering that keeps handle and image numbers dense, and deep copying with
 * Assign. The helpers build a three-segment chain and append sprite images.
 * ExpectHandlesConsistent checks the two links the tree must keep in step: each handle's child
 * count against its child list, and each segment's end handle pointing back to that segment. Each
 * test builds its own type, so no state is shared between tests.
 */
#include "figure/FigureType.h"

#include <gtest/gtest.h>

namespace {

// Returns a copy of a handle's child list, which holds the numbers of the segments starting at
// that handle, so tests can compare whole vectors.
std::vector<uint8_t> Children(const TFigureType& t, int handle) { return t.Handles[static_cast<size_t>(handle)].Children; }

// These are the invariants a deletion must restore after renumbering: ChildCount equals the size
// of Children, and every segment's end handle names that segment as its parent.
void ExpectHandlesConsistent(const TFigureType& t)
{
    for (int h = 0; h < t.HandleCount(); ++h)
        EXPECT_EQ(t.Handles[static_cast<size_t>(h)].ChildCount, t.Handles[static_cast<size_t>(h)].Children.size());
    for (int s = 0; s < t.SegmentCount; ++s)
        EXPECT_EQ(t.Handles[t.Segments[static_cast<size_t>(s)].EndHandle].ParentSegment, s);
}

// Segment 0: 0->1, segment 1: 1->2, segment 2: 0->3.
void MakeChain(TFigureType& t)
{
    // The first argument is the start handle, and each new segment gets a new end handle one past
    // the last. So this chain uses handles 0 to 3, and segment 2 ends at handle 3. The third
    // argument is the length, the sixth sets Static, and the last is the image number.
    t.AddSegment(0, skLine, 10, 2, 0, false, 0);
    t.AddSegment(1, skLine, 11, 2, 1, false, 0);
    t.AddSegment(0, skLine, 12, 2, 2, true, 0);
}

// Widths 100, 101 and 102 tell the images apart after a deletion reorders them.
void AddSpriteImage(TFigureType& t, int16_t width)
{
    t.SetImageCount(t.ImageCount() + 1);
    t.Images.back()->ImageWidth = width;
}

}  // namespace

// Here the root handle's ParentSegment is 0, while after a deletion it reads -1 (see
// DeleteMovesLastHandleIntoFreedNumber).
TEST(FigureType, NewTypeHasOneAllZeroHandle)
{
    TFigureType t;
    EXPECT_EQ(t.SegmentCount, 0);
    ASSERT_EQ(t.Handles.size(), 1u);
    EXPECT_EQ(t.Handles[0].ChildCount, 0);
    EXPECT_EQ(t.Handles[0].ParentSegment, 0);
    EXPECT_TRUE(t.Images.empty());
}

TEST(FigureType, AddSegmentFromRoot)
{
    TFigureType t;
    t.AddSegment(0, skCircle, 36, 7, 1.5, true, 0);
    ASSERT_EQ(t.SegmentCount, 1);
    EXPECT_EQ(t.Segments[0].EndHandle, 1);
    EXPECT_EQ(t.Segments[0].Kind, skCircle);
    EXPECT_EQ(t.Segments[0].Static, 1);
    EXPECT_EQ(Children(t, 0), std::vector<uint8_t>{0});
    EXPECT_EQ(t.Handles[1].ParentSegment, 0);
}

TEST(FigureType, DeleteRefusesLastSegmentAndInnerSegments)
{
    TFigureType one;
    one.AddSegment(0, skLine, 10, 2, 0, false, 0);
    EXPECT_FALSE(one.DeleteSegment(0));
    EXPECT_EQ(one.SegmentCount, 1);

    TFigureType chain;
    MakeChain(chain);
    // Deletion is refused when it would leave no segment, or when the segment's end handle still
    // has children.
    EXPECT_FALSE(chain.DeleteSegment(0));  // handle 1 has a child
    EXPECT_EQ(chain.SegmentCount, 3);
    EXPECT_EQ(Children(chain, 0), (std::vector<uint8_t>{0, 2}));
}

// Trace: deleting segment 1 (handle 1 to 2) frees handle 2. The last handle, 3, moves into number
// 2, so old segment 2 becomes segment 1 ending at handle 2, and the root's children change from
// {0, 2} to {0, 1}.
TEST(FigureType, DeleteMovesLastHandleIntoFreedNumber)
{
    TFigureType t;
    MakeChain(t);
    ASSERT_TRUE(t.DeleteSegment(1));
    ASSERT_EQ(t.SegmentCount, 2);
    ASSERT_EQ(t.Handles.size(), 3u);
    EXPECT_EQ(t.Segments[1].StartHandle, 0);
    EXPECT_EQ(t.Segments[1].EndHandle, 2);
    EXPECT_EQ(t.Segments[1].Length, 12);
    EXPECT_EQ(t.Segments[1].Static, 1);
    EXPECT_EQ(Children(t, 0), (std::vector<uint8_t>{0, 1}));
    EXPECT_TRUE(Children(t, 1).empty());
    EXPECT_EQ(t.Handles[0].ParentSegment, -1);
    ExpectHandlesConsistent(t);
}

TEST(FigureType, DeleteSegmentAtLastHandleMovesNothing)
{
    TFigureType t;
    MakeChain(t);
    // Segment 2 ends at the last handle, so no handle is renumbered and segment 1 keeps its length
    // of 11.
    ASSERT_TRUE(t.DeleteSegment(2));
    EXPECT_EQ(t.SegmentCount, 2);
    EXPECT_EQ(t.Segments[1].EndHandle, 2);
    EXPECT_EQ(t.Segments[1].Length, 11);
    ExpectHandlesConsistent(t);
}

TEST(FigureType, DeleteOnlyUserOfImageMovesLastImageIntoItsSlot)
{
    TFigureType t;
    for (int16_t w : {100, 101, 102})
        AddSpriteImage(t, w);
    t.AddSegment(0, skSprite, 10, 1, 0, false, 0);
    // Segments 0, 1 and 2 use images 0, 2 and 1. Deleting segment 0 leaves image 0 unused, so the
    // last image (width 102) moves into slot 0, and the segment that used image 2 now uses image
    // 0.
    t.AddSegment(0, skSprite, 10, 1, 0, false, 2);
    t.AddSegment(0, skSprite, 10, 1, 0, false, 1);
    ASSERT_TRUE(t.DeleteSegment(0));
    ASSERT_EQ(t.ImageCount(), 2);
    EXPECT_EQ(t.Images[0]->ImageWidth, 102);
    EXPECT_EQ(t.Images[1]->ImageWidth, 101);
    EXPECT_EQ(t.SegmentImages, (std::vector<uint8_t>{0, 1}));
}

TEST(FigureType, DeleteKeepsSharedImage)
{
    TFigureType t;
    for (int16_t w : {100, 101, 102})
        AddSpriteImage(t, w);
    t.AddSegment(0, skSprite, 10, 1, 0, false, 0);
    t.AddSegment(0, skSprite, 10, 1, 0, false, 0);
    // Image 0 is still used by the remaining segment, so no image is removed.
    ASSERT_TRUE(t.DeleteSegment(0));
    EXPECT_EQ(t.ImageCount(), 3);
    EXPECT_EQ(t.Images[0]->ImageWidth, 100);
}

TEST(FigureType, AssignMakesIndependentCopy)
{
    TFigureType source;
    MakeChain(source);
    AddSpriteImage(source, 40);
    TFigureType copy;
    copy.Assign(source);
    EXPECT_EQ(copy.SegmentCount, 3);
    EXPECT_EQ(Children(copy, 0), Children(source, 0));
    ASSERT_EQ(copy.ImageCount(), 1);
    // Assign gives the copy its own image objects rather than shared pointers, so the changes
    // below must not reach the source.
    EXPECT_NE(copy.Images[0].get(), source.Images[0].get());

    copy.AddSegment(3, skLine, 5, 1, 0, false, 0);
    copy.Images[0]->ImageWidth = 41;
    copy.Segments[0].Length = 99;
    EXPECT_EQ(source.SegmentCount, 3);
    EXPECT_TRUE(Children(source, 3).empty());
    EXPECT_EQ(source.Images[0]->ImageWidth, 40);
    EXPECT_EQ(source.Segments[0].Length, 10);
}
