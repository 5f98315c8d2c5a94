/*
 * Advances playback one timer tick at a time. Start chooses the first frame and clears the tick
 * count. Each Tick call reads the per-frame repeat counts it is given and reports which frame to
 * draw, if any, and whether the run has ended.
 */
#include "editor/Playback.h"

#include <cstddef>

bool TPlayback::Start(int frameCount, int editedFrame)
{
    if (frameCount <= 0)
        return false;
    // An edited frame outside [0, frameCount), such as -1 for the end frame, starts the run at
    // frame 0.
    playFrame = editedFrame >= 0 && editedFrame < frameCount ? editedFrame : 0;
    playTick = 0;
    running = true;
    return true;
}

TPlayback::TTick TPlayback::Tick(const std::vector<uint16_t>& repeats, bool repeat)
{
    TTick result;
    if (!running)
        return result;
    const int count = static_cast<int>(repeats.size());
    if (count == 0) {
        running = false;
        result.Finished = true;
        return result;
    }
    // The frame list may have shrunk since Start: with 3 frames and playFrame 5, play restarts at
    // 0.
    if (playFrame >= count)
        playFrame = 0;
    // Only a frame's first tick asks for a draw, so a frame repeated 3 times is drawn once and
    // then held for 2 more ticks.
    if (playTick == 0)
        result.FrameToDraw = playFrame;
    ++playTick;
    // A repeat count of 0 cannot be entered; it is shown once rather than 65536 ticks.
    const uint16_t stored = repeats[static_cast<std::size_t>(playFrame)];
    const uint16_t frameRepeats = stored == 0 ? 1 : stored;
    if (playTick >= frameRepeats) {
        playTick = 0;
        ++playFrame;
        if (playFrame >= count) {
            if (repeat) {
                playFrame = 0;
            } else {
                running = false;
                result.Finished = true;
            }
        }
    }
    return result;
}
