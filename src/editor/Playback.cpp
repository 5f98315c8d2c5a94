#include "editor/Playback.h"

#include <cstddef>
#include <utility>

bool TPlayback::Start(int frameCount, int editedFrame)
{
    if (frameCount <= 0)
        return false;
    only.clear();
    playFrame = editedFrame >= 0 && editedFrame < frameCount ? editedFrame : 0;
    playTick = 0;
    shownFrame = -1;
    running = true;
    return true;
}

bool TPlayback::StartOver(std::vector<int> frames)
{
    if (frames.empty())
        return false;
    only = std::move(frames);
    playFrame = 0;
    playTick = 0;
    shownFrame = -1;
    running = true;
    return true;
}

TPlayback::TTick TPlayback::Tick(const std::vector<uint16_t>& repeats, bool repeat)
{
    TTick result;
    if (!running)
        return result;
    const int stored = static_cast<int>(repeats.size());
    const int count = only.empty() ? stored : static_cast<int>(only.size());
    if (playFrame >= count)
        playFrame = 0;
    const int frame = count > 0 ? FrameAtPlace(playFrame) : -1;
    // Nothing to play, or a chosen frame has gone since the run began: the run ends.
    if (frame < 0 || frame >= stored) {
        running = false;
        result.Finished = true;
        return result;
    }
    if (playTick == 0) {
        result.FrameToDraw = frame;
        shownFrame = frame;
    }
    ++playTick;
    // A repeat count of 0 cannot be entered; it is shown once rather than 65536 ticks.
    const uint16_t repeatCount = repeats[static_cast<std::size_t>(frame)];
    const uint16_t frameRepeats = repeatCount == 0 ? 1 : repeatCount;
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
