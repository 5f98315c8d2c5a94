#pragma once

#include "core/Sections.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class ByteReader;
class TProject;

// Sound clips of a project: each keeps the sound file's encoded bytes exactly as imported, so a
// project stays one self-contained file. What the clip sounds like (decoding, mixing) is the
// sound library's business; this record holds what is stored, plus the clip's length and its
// waveform peaks, measured once when the clip is imported and kept so that nothing needs to be
// decoded to draw or place it.

// Every clip is decoded to this one mix format: 48 kHz, two channels, interleaved samples. At
// 48 kHz a whole millisecond is a whole number of samples, so a frame's start is never
// between two samples.
inline constexpr int SoundMixRate = 48000;
inline constexpr int SoundMixChannels = 2;
// Samples (per channel) of the mix summed up in one waveform peak: 10 ms.
inline constexpr int SoundPeakSamples = 480;

inline constexpr int MaxSoundVolume = 200;               // percent
inline constexpr int MaxSoundClips = 1000;
inline constexpr qsizetype MaxSoundBytes = qsizetype(1) << 30;  // encoded bytes in one project
inline constexpr int64_t MaxSoundSamples = int64_t(SoundMixRate) * 3600 * 4;  // four hours a clip
inline constexpr int MaxSoundNameBytes = 1024;

inline const QString TooManySoundsMessage = QStringLiteral("you cannot add any more sounds");
inline const QString TooMuchSoundMessage =
    QStringLiteral("the project cannot hold more sound: its sound files may take at most 1 GiB together");

struct TSoundClip {
    QString Name;
    int StartFrame = 0;      // the stored frame (0-based) at whose start the clip starts
    int Volume = 100;        // percent, 0..MaxSoundVolume
    bool Muted = false;      // left out of playback and export
    QByteArray Encoded;      // the sound file's bytes as imported
    int64_t Samples = 0;     // decoded length in samples per channel at SoundMixRate
    // One byte per SoundPeakSamples of the decoded clip: the loudest |sample| of both
    // channels scaled to 0..255. Its length is ceil(Samples / SoundPeakSamples).
    QByteArray Peaks;

    bool operator==(const TSoundClip&) const = default;
};

// The project's section of sound clips, tag "SND1"; written only when the project has clips.
//
//   u32   clip count, 1..MaxSoundClips
//   per clip, in the project's order:
//     u16   length N of the name in bytes (at most MaxSoundNameBytes), then N bytes of UTF-8
//     u32   start frame (0..2^31-1)
//     u8    volume in percent (0..200)
//     u8    flags: bit 0 muted; the other bits are zero
//     u32   decoded samples per channel at 48 kHz, low 32 bits
//     u32   the same, high 32 bits (the whole at most MaxSoundSamples)
//     u32   peak count, which must be ceil(samples / 480), then that many peak bytes
//     u32   length of the encoded file, then its bytes
//
// All encoded files of a project together hold at most MaxSoundBytes.
inline constexpr uint32_t SoundSectionTag = SectionTag("SND1");
void ReadSoundSection(ByteReader& in, TProject& project);
std::optional<QByteArray> WriteSoundSection(const TProject& project);

// The peak count that belongs to a clip of `samples` samples.
int64_t SoundPeakCount(int64_t samples);

// Encoded bytes of all clips together.
qsizetype SoundBytes(const std::vector<TSoundClip>& clips);
// Throws KeltoError (TooManySoundsMessage, TooMuchSoundMessage) when `clip` cannot be added.
void CheckCanAddSound(const std::vector<TSoundClip>& clips, const TSoundClip& clip);

// When stored frame `frame` starts, in milliseconds of playback: the sum of the repeat counts
// before it times the playback interval. A frame past the last one starts where the last ends.
int64_t FrameStartMs(const TProject& project, int frame);
// The first sample of the mix that belongs to that time.
inline int64_t MsToSample(int64_t ms) { return ms * SoundMixRate / 1000; }
// The playing time of all stored frames.
int64_t AnimationMs(const TProject& project);
// The stored frame whose time span holds mix sample `sample`, or -1 past the last frame.
int FrameAtSample(const TProject& project, int64_t sample);
// Whether any clip is heard (not muted).
bool HasHeardSound(const TProject& project);
