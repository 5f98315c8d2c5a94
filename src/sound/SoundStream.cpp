/*
 * Streams the project's mix for playback. Read copies mixer blocks from `next`, wrapping to sample
 * 0 at `end` when looping and padding with silence otherwise; PositionAfter maps a count of played
 * samples back onto a mix sample.
 */
#include "sound/SoundStream.h"

#include <algorithm>

TSoundStream::TSoundStream(const TProject& project, int64_t from, int64_t end, bool loop)
    : mixer(project), from(std::clamp<int64_t>(from, 0, std::max<int64_t>(end, 0))), end(std::max<int64_t>(end, 0)),
      loop(loop && end > 0), next(this->from)
{
}

void TSoundStream::Read(float* out, int frames)
{
    while (frames > 0) {
        if (next >= end) {
            if (!loop) {
                std::fill(out, out + size_t(frames) * SoundMixChannels, 0.0f);
                return;
            }
            next = 0;
        }
        const int count = static_cast<int>(std::min<int64_t>(frames, end - next));
        mixer.Mix(next, out, count);
        next += count;
        out += size_t(count) * SoundMixChannels;
        frames -= count;
    }
}

int64_t TSoundStream::PositionAfter(int64_t played) const
{
    const int64_t position = from + std::max<int64_t>(played, 0);
    if (!loop || position < end)
        return position;
    // Wraps by whole passes over 0..end: from 90, end 100 and 25 played give 115, then 15.
    return (position - end) % end;
}
