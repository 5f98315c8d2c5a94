#pragma once

#include "core/Geometry.h"
#include "figure/FigureType.h"

#include <vector>

// Builds a figure type from the positions its handles take in the default pose, which is how a
// person sketches a figure: "from the hip, a line to (0, -58); from there a circle to (0, -92)".
// Each segment's length and angle follow from its two points. The root (handle 0) lies at (0, 0),
// the y axis points down.
class TFigureSketch {
public:
    enum TGrab { Posable, Fixed };

    explicit TFigureSketch(TFigureType& type) : type(type) {}

    // Adds a segment from `from` (a handle returned earlier, or Root) to the point `to` and
    // returns its end handle. A fixed segment has no handle of its own and turns with its parent.
    int Line(int from, TFloatPoint to, float thickness, TGrab grab = Posable);
    // A circle that has the segment from `from` to `to` as its diameter.
    int Circle(int from, TFloatPoint to, float thickness, TGrab grab = Posable);
    // A chain of lines through `points`, all of the same thickness and grab; returns the handle
    // at each point, in order.
    std::vector<int> Chain(int from, const std::vector<TFloatPoint>& points, float thickness, TGrab grab = Posable);

    // Styles, each named by the end handle of the segment it changes (the handle Line or Circle
    // returned): the segment's own colour, which the figure's Colour command then leaves alone,
    // and a circle's inside.
    void Paint(int handle, TColor color);
    void Paint(const std::vector<int>& handles, TColor color);
    void Inside(int handle, TCircleInside inside, TColor color = 0xFFFFFF);
    // A closed shape through `handles` in order, drawn behind every segment.
    void Fill(const std::vector<int>& handles, TColor color, uint8_t opacity = TSegmentStyle::MaxOpacity);

    // Where a handle lies in the default pose.
    TFloatPoint At(int handle) const { return points[static_cast<size_t>(handle)]; }

    // Makes the handle records consistent; call once after the last segment.
    void Finish() { type.RebuildHandles(); }

    static constexpr int Root = 0;

private:
    int Add(int from, TFloatPoint to, TSegmentKind kind, float thickness, TGrab grab);
    // The style of the segment ending at `handle`.
    TSegmentStyle& StyleOf(int handle);

    TFigureType& type;
    std::vector<TFloatPoint> points{TFloatPoint{}};
};
