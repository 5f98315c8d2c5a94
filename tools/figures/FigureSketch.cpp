/*
 * Turns a sketch of handle positions into the segments of a TFigureType. Line, Circle and Chain
 * all go through Add, which works out each segment's length and angle from its two points and
 * records the new end point, so handle i + 1 always ends segment i. Paint and Inside use that rule
 * in StyleOf to find a segment's style from its end handle. Fill only checks its handles against
 * the points recorded so far.
 */
#include "FigureSketch.h"

#include <cmath>
#include <stdexcept>

int TFigureSketch::Line(int from, TFloatPoint to, float thickness, TGrab grab)
{
    return Add(from, to, skLine, thickness, grab);
}

int TFigureSketch::Circle(int from, TFloatPoint to, float thickness, TGrab grab)
{
    return Add(from, to, skCircle, thickness, grab);
}

std::vector<int> TFigureSketch::Chain(int from, const std::vector<TFloatPoint>& chainPoints, float thickness,
                                      TGrab grab)
{
    std::vector<int> handles;
    // Each link starts at the handle the previous link returned; an empty list adds no segment and
    // returns no handles.
    int handle = from;
    for (TFloatPoint p : chainPoints) {
        handle = Line(handle, p, thickness, grab);
        handles.push_back(handle);
    }
    return handles;
}

void TFigureSketch::Paint(int handle, TColor color)
{
    TSegmentStyle& style = StyleOf(handle);
    style.HasColor = true;
    style.Color = color;
}

void TFigureSketch::Paint(const std::vector<int>& handles, TColor color)
{
    for (int handle : handles)
        Paint(handle, color);
}

void TFigureSketch::Inside(int handle, TCircleInside inside, TColor color)
{
    TSegmentStyle& style = StyleOf(handle);
    style.Inside = inside;
    style.InsideColor = color;
}

void TFigureSketch::Fill(const std::vector<int>& handles, TColor color, uint8_t opacity)
{
    TFill fill;
    for (int handle : handles) {
        // A handle passes only if Add already recorded it (or it is the root), so the narrowing
        // cast stores a handle this sketch created.
        if (handle < 0 || handle >= static_cast<int>(points.size()))
            throw std::logic_error("a fill goes through existing handles");
        fill.Handles.push_back(static_cast<uint8_t>(handle));
    }
    if (static_cast<int>(fill.Handles.size()) < TFill::MinHandles)
        throw std::logic_error("a fill goes through at least three handles");
    fill.Color = color;
    fill.Opacity = opacity;
    type.Styles.Fills.push_back(std::move(fill));
}

TSegmentStyle& TFigureSketch::StyleOf(int handle)
{
    // Segment i ends at handle i + 1: every segment adds the handle at its end.
    if (handle < 1 || handle >= static_cast<int>(points.size()))
        throw std::logic_error("a style belongs to a segment's end handle");
    // Handle 0 is the root and ends no segment, so it is rejected above.
    return type.Styles.Edit(handle - 1, type.SegmentCount);
}

int TFigureSketch::Add(int from, TFloatPoint to, TSegmentKind kind, float thickness, TGrab grab)
{
    if (from < 0 || from >= static_cast<int>(points.size()))
        throw std::logic_error("a segment must start at an existing handle");
    if (type.SegmentCount == TFigureType::MaxSegments)
        throw std::logic_error("a figure type holds at most 255 segments");
    const TFloatPoint start = points[static_cast<size_t>(from)];
    // Example: from the root (0, 0) to (0, -58) gives dx 0, dy -58, length 58, and atan2 returns
    // -pi/2.
    const double dx = double(to.X) - start.X;
    const double dy = double(to.Y) - start.Y;
    const double length = std::hypot(dx, dy);
    // Stored angles lie in [0, 2pi), as the editors leave them after a drag.
    double angle = std::atan2(dy, dx);
    if (angle < 0)
        angle += TwoPi;
    type.AddSegment(static_cast<uint8_t>(from), kind, static_cast<float>(length), thickness, angle, grab == Fixed, 0);
    // The pose recomputes the end from length and angle; keep that point so later segments
    // start exactly where the figure will put their start handle.
    points.push_back(PolarPoint(start, static_cast<float>(length), angle));
    return static_cast<int>(points.size()) - 1;
}
