#pragma once

#include "sound/SoundMix.h"

#include <cstdint>

class TProject;

// The sound that playback hears: the project's mix from sample `from` to `end`, then from 0
// again when looping (so the sound loops with the frames), or silence. The output device pulls
// blocks from it; what it has played so far turns back into a mix sample with PositionAfter.
class TSoundStream {
public:
    TSoundStream(const TProject& project, int64_t from, int64_t end, bool loop);

    // Fills `frames` stereo sample pairs.
    void Read(float* out, int frames);
    // The mix sample heard once `played` samples have been played since the start.
    int64_t PositionAfter(int64_t played) const;
    // All that is to be heard has been read (never when looping).
    bool Finished() const { return !loop && next >= end; }

private:
    TSoundMixer mixer;
    int64_t from;
    int64_t end;
    bool loop;
    int64_t next;
};
