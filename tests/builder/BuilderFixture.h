#pragma once

#include "builder/FigureBuilder.h"

#include <gtest/gtest.h>

#include <cmath>

inline TPoint At(TFloatPoint p) { return TPoint{Round(p.X), Round(p.Y)}; }

inline double Distance(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// A builder driven as the window drives it: clicks, drags and the two clicks of an add.
class BuilderFixture : public ::testing::Test {
protected:
    TFigureBuilder builder;

    const TFigureType& Type() const { return builder.WorkType(); }
    const TSegmentStruct& Seg(int i) const { return Type().Segments[static_cast<size_t>(i)]; }
    TFloatPoint Handle(int h) const { return builder.WorkFigure().Points()[static_cast<size_t>(h)]; }
    TFloatPoint EndOf(int segment) const { return Handle(Seg(segment).EndHandle); }

    void Click(TPoint p)
    {
        builder.MouseDown(p);
        builder.MouseUp(p);
    }

    void Drag(TPoint from, TPoint to)
    {
        builder.MouseDown(from);
        builder.MouseMove(TPoint{(from.X + to.X) / 2, (from.Y + to.Y) / 2});
        builder.MouseMove(to);
        builder.MouseUp(to);
    }

    // Adds a segment of `kind` from handle `start` to `end` with the two clicks of add mode.
    void Add(int start, TPoint end, TSegmentKind kind = skLine)
    {
        ASSERT_TRUE(builder.StartAddingSegment(kind));
        Click(At(Handle(start)));
        ASSERT_TRUE(builder.PlacingEnd());
        builder.MouseMove(end);
        Click(end);
        ASSERT_FALSE(builder.PlacingEnd());
    }

    // root -> segment 0 up, segment 1 from handle 1 to the right, segment 2 from handle 2 down.
    void MakeChain()
    {
        Add(1, TPoint{200, 104});
        Add(2, TPoint{200, 150});
    }
};
