/*
 * Keeps the timeline's frame selection as an ascending list of frames plus an anchor frame, where
 * -1 means no anchor. Each operation rewrites the list and sets the anchor, so a later ExtendTo
 * measures its range from the frame last chosen.
 */
#include "editor/FrameSelection.h"

#include <algorithm>

void TFrameSelection::Select(int frame)
{
    frames.assign(1, frame);
    anchor = frame;
}

void TFrameSelection::ExtendTo(int frame)
{
    // Without an anchor the range starts at the clicked frame.
    const int from = anchor >= 0 ? anchor : frame;
    frames.clear();
    // The loop runs from the smaller end to the larger. From anchor 7, a click on 4 gives 4, 5, 6,
    // 7, and the anchor stays 7.
    for (int i = std::min(from, frame); i <= std::max(from, frame); ++i)
        frames.push_back(i);
    anchor = from;
}

void TFrameSelection::Toggle(int frame)
{
    // lower_bound relies on the ascending order, and inserting at the found place keeps that
    // order, so Contains' binary search stays valid.
    const auto place = std::lower_bound(frames.begin(), frames.end(), frame);
    if (place != frames.end() && *place == frame)
        frames.erase(place);
    else
        frames.insert(place, frame);
    anchor = frame;
}

void TFrameSelection::SelectAll(int frameCount)
{
    SelectRange(0, frameCount);
}

void TFrameSelection::SelectRange(int first, int count)
{
    // A negative count resizes to zero and skips the loop, so SelectAll(0) or a negative count
    // leaves an empty list and no anchor.
    frames.resize(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        frames[static_cast<size_t>(i)] = first + i;
    anchor = count > 0 ? first : -1;
}

void TFrameSelection::Clear()
{
    frames.clear();
    anchor = -1;
}

bool TFrameSelection::Contains(int frame) const { return std::binary_search(frames.begin(), frames.end(), frame); }
