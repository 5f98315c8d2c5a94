#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The bookkeeping of playback: which stored frame is shown and for how many timer ticks.
// Each frame stays for its repeat count of ticks; the run starts at the edited stored frame
// (frame 0 from the end frame) and at the last frame either starts again at 0 or ends. A run
// over chosen frames only (the timeline's selection) goes through those in order the same way.
class TPlayback {
public:
    struct TTick {
        int FrameToDraw = -1;  // the frame to show now, or -1 to leave the canvas alone
        bool Finished = false; // the run ended after this tick
    };

    bool Running() const { return running; }
    int PlayFrame() const { return playFrame; }
    int PlayTick() const { return playTick; }

    // The stored frame on screen: the one the run drew last, -1 before its first tick.
    int ShownFrame() const { return shownFrame; }

    // Starts at `editedFrame` (or 0 for the end frame, -1). Nothing happens with no frames.
    bool Start(int frameCount, int editedFrame);
    // Starts a run over `frames` only (stored frames, in the order given), from the first.
    bool StartOver(std::vector<int> frames);
    void Stop() { running = false; }
    TTick Tick(const std::vector<uint16_t>& repeats, bool repeat);

private:
    // The stored frame at place `place` of the run.
    int FrameAtPlace(int place) const { return only.empty() ? place : only[static_cast<std::size_t>(place)]; }

    bool running = false;
    // The place in the run: the stored frame itself, or an index into `only`.
    int playFrame = 0;
    uint16_t playTick = 0;
    int shownFrame = -1;
    std::vector<int> only;
};
