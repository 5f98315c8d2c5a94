#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// Decodes a sound file held in memory with FFmpeg's libraries to the mix format
// (project/SoundClips.h: 48 kHz, stereo, interleaved floats), a block at a time, so that a long
// sound is never held decoded as a whole. The bytes are hostile input: only audio containers
// are probed, nothing outside the bytes is ever opened, and every failure of the libraries
// becomes one KeltoError naming the file.
//
// Typical use:
//   TSoundDecoder decoder(bytes, "song.mp3");
//   std::vector<float> block(2 * 4096);
//   while (int frames = decoder.Read(block.data(), 4096)) ...
class TSoundDecoder {
public:
    struct TInfo {
        QString Codec;     // libavcodec's short name: "mp3", "aac", "opus", "pcm_s16le" ...
        int Channels = 0;  // of the file
        int Rate = 0;      // of the file, samples per second
    };

    // Throws KeltoError when the bytes are not a sound FFmpeg decodes.
    TSoundDecoder(const QByteArray& bytes, const QString& name);
    ~TSoundDecoder();
    TSoundDecoder(const TSoundDecoder&) = delete;
    TSoundDecoder& operator=(const TSoundDecoder&) = delete;

    const TInfo& Info() const;

    // Fills `out` with up to `frames` stereo sample pairs and returns how many; fewer only at
    // the end of the sound, 0 after it. Throws KeltoError for data that stops decoding.
    int Read(float* out, int frames);

    // The mix sample (per channel) that Read gives next.
    int64_t Position() const;
    // Moves to mix sample `sample`: forwards by decoding, backwards by starting over, far
    // forwards through the container's index followed by decoding to the exact sample.
    void SeekTo(int64_t sample);

private:
    struct TState;
    std::unique_ptr<TState> state;
};

// The message for bytes that do not decode as sound, with FFmpeg's reason.
QString UndecodableSoundMessage(const QString& name, const QString& reason);
