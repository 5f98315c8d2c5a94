#pragma once

#include "project/SoundClips.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TProject;
class TSoundDecoder;

// Sound files to clips, clips to the mixed track of a project.

// The most bytes of one sound file read for importing.
inline constexpr qsizetype MaxSoundFileBytes = MaxSoundBytes;

// A clip of the sound in `bytes`, decoded once as a whole to measure its length and its
// waveform peaks; nothing decoded is kept. Throws KeltoError naming `name` when the bytes are
// not sound FFmpeg decodes, hold no samples, or last too long.
TSoundClip ImportSound(const QByteArray& bytes, const QString& name, int startFrame, int volume = 100);
// The same for a file: its name (without folder) names the clip. Throws KeltoError when the
// file cannot be read or is larger than MaxSoundFileBytes.
TSoundClip ImportSoundFile(const QString& path, int startFrame, int volume = 100);

// The names of the clips whose bytes no longer decode (opened, and the first second decoded);
// such clips are kept and play as silence.
QStringList UndecodableSounds(const std::vector<TSoundClip>& clips);
// The one message that tells about them, or an empty text for none.
QString UndecodableSoundsMessage(const QStringList& names);

// The sound of a project mixed to the mix format, a block at a time: every clip that is not
// muted, from the mix sample of its start frame's time, times its volume, summed and limited
// to -1..1. Each clip keeps one decoder, so consecutive blocks cost one decoding pass; a jump
// makes the clips seek. A clip that fails to decode is silence from there on.
//
// Typical use:
//   TSoundMixer mixer(project);
//   mixer.Mix(0, block.data(), 4800);        // the first tenth of a second
class TSoundMixer {
public:
    // Takes what it needs of the clips now (the encoded bytes are shared, not copied); later
    // changes of the project are not seen.
    explicit TSoundMixer(const TProject& project);
    ~TSoundMixer();
    TSoundMixer(const TSoundMixer&) = delete;
    TSoundMixer& operator=(const TSoundMixer&) = delete;

    // True when at least one clip is heard.
    bool HasSound() const { return !clips.empty(); }
    // The mix sample after the end of the last clip that is heard (0 for none).
    int64_t EndSample() const;

    // Writes the mix samples [from, from + frames) to `out`: 2 * frames interleaved floats.
    void Mix(int64_t from, float* out, int frames);

private:
    struct TClip {
        QByteArray Bytes;
        QString Name;
        int64_t Start = 0;
        int64_t Samples = 0;
        float Gain = 1;
        std::unique_ptr<TSoundDecoder> Decoder;
        bool Broken = false;
    };
    void AddClip(TClip& clip, int64_t from, float* out, int frames);

    std::vector<TClip> clips;
    std::vector<float> scratch;
};
