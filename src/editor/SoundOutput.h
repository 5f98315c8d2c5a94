#pragma once

#include <cstdint>

class TProject;

// Where the editor's sound is heard. The application plays through Qt Multimedia; tests give
// a fake whose clock they set. While sound plays, its clock decides which frame playback shows
// (project/SoundClips.h: FrameAtSample), so picture and sound cannot drift apart.
class TSoundOutput {
public:
    virtual ~TSoundOutput() = default;

    // Starts playing the project's mix from mix sample `from` to `end`, then from 0 again when
    // `loop` is set, or silence. False when no sound can be played (no device): playback then
    // runs silent on its timer.
    virtual bool Start(const TProject& project, int64_t from, int64_t end, bool loop) = 0;
    virtual void Stop() = 0;
    // The mix sample being heard now; when looping, within [0, end).
    virtual int64_t Position() const = 0;
    // Plays mix samples [from, from + count) once, stopping whatever was playing.
    virtual void PlaySlice(const TProject& project, int64_t from, int64_t count) = 0;
};
