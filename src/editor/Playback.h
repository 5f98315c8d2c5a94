#pragma once

#include <cstdint>
#include <vector>

// The bookkeeping of playback: which stored frame is shown and for how many timer ticks.
// Each frame stays for its repeat count of ticks; the run starts at the edited stored frame
// (frame 0 from the end frame) and at the last frame either starts again at 0 or ends.
class TPlayback {
public:
    struct TTick {
        int FrameToDraw = -1;  // the frame to show now, or -1 to leave the canvas alone
        bool Finished = false; // the run ended after this tick
    };

    bool Running() const { return running; }
    int PlayFrame() const { return playFrame; }
    int PlayTick() const { return playTick; }

    // Starts at `editedFrame` (or 0 for the end frame, -1). Nothing happens with no frames.
    bool Start(int frameCount, int editedFrame);
    void Stop() { running = false; }
    TTick Tick(const std::vector<uint16_t>& repeats, bool repeat);

private:
    bool running = false;
    int playFrame = 0;
    uint16_t playTick = 0;
};
