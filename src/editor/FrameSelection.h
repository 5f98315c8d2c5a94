#pragma once

#include "project/FrameChanges.h"

// The stored frames chosen on the timeline, kept ascending. A plain click chooses one frame and
// makes it the anchor; Shift+click chooses the frames from the anchor to the clicked one;
// Ctrl+click adds or removes one frame and makes it the anchor.
class TFrameSelection {
public:
    void Select(int frame);
    void ExtendTo(int frame);
    void Toggle(int frame);
    void SelectAll(int frameCount);
    // The frames first .. first + count - 1, the first of them the anchor.
    void SelectRange(int first, int count);
    void Clear();

    // Ascending, without repeats.
    const TFrameList& Selected() const { return frames; }
    bool Empty() const { return frames.empty(); }
    int Count() const { return static_cast<int>(frames.size()); }
    bool Contains(int frame) const;
    int Anchor() const { return anchor; }

private:
    TFrameList frames;
    int anchor = -1;
};
