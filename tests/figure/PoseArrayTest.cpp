#include "figure/PoseArray.h"

#include "core/Geometry.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

using TAngles = TPoseArray<double, 4>;

std::vector<double> Counting(size_t n)
{
    std::vector<double> values(n);
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

// Sizes on both sides of the inline capacity: copies, moves and growth keep every value.
TEST(PoseArray, KeepsItsValuesInsideAndOnTheHeap)
{
    for (size_t n : {size_t(0), size_t(1), size_t(4), size_t(5), size_t(256)}) {
        SCOPED_TRACE(n);
        TAngles grown;
        for (size_t i = 0; i < n; ++i)
            grown.push_back(static_cast<double>(i + 1));
        const std::vector<double> expected = Counting(n);
        EXPECT_EQ(grown, expected);
        EXPECT_GE(grown.capacity(), n);

        TAngles copy = grown;
        TAngles moved = std::move(grown);
        EXPECT_EQ(copy, expected);
        EXPECT_EQ(moved, expected);
        EXPECT_TRUE(grown.empty());  // NOLINT: a moved-from array is empty and usable
        grown.push_back(7);
        EXPECT_EQ(grown, (std::vector<double>{7}));

        // Assignment between inline and heap arrays both ways.
        TAngles small{9, 8};
        small = copy;
        EXPECT_EQ(small, expected);
        copy = TAngles{3};
        EXPECT_EQ(copy, (std::vector<double>{3}));
        moved = std::move(small);
        EXPECT_EQ(static_cast<std::vector<double>>(moved), expected);
    }
}

TEST(PoseArray, BehavesLikeAVectorWhereTheFigureCodeUsesIt)
{
    TPoseArray<TFloatPoint, 3> points;
    points.assign(5, TFloatPoint{1, 2});
    EXPECT_EQ(points.size(), 5u);
    EXPECT_EQ(points.back(), (TFloatPoint{1, 2}));
    points.resize(7);
    EXPECT_EQ(points[6], (TFloatPoint{0, 0}));  // new elements are value-initialised
    points.resize(2);
    points.resize(3);
    EXPECT_EQ(points[2], (TFloatPoint{0, 0}));
    points[0].X = 5;
    EXPECT_EQ(points.front().X, 5);
    EXPECT_THROW(points.at(3), std::out_of_range);

    // push_back of an element of the array itself while it moves to the heap.
    TPoseArray<double, 2> angles{1, 2};
    angles.push_back(angles[0]);
    EXPECT_EQ(angles, (std::vector<double>{1, 2, 1}));
    const TPoseArray<double, 2>& same = angles;
    angles = same;  // self-assignment keeps the values
    EXPECT_EQ(angles, (std::vector<double>{1, 2, 1}));
    const std::vector<double> asVector = angles;
    EXPECT_EQ(asVector, (std::vector<double>{1, 2, 1}));
    angles.clear();
    EXPECT_TRUE(angles.empty());
    EXPECT_THROW(angles.resize(TAngles::MaxSize + 1), std::length_error);
}

}  // namespace
