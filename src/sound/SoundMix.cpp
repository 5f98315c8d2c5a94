/*
 * Imports sound files into clips and mixes a project's audible clips into blocks of the mix
 * format. ImportSound decodes a file once to measure its length and peaks. TSoundMixer opens one
 * TSoundDecoder per clip when first needed and, for each block asked for, seeks every overlapping
 * clip, adds it in with its gain, and limits the sum to -1..1.
 */
#include "sound/SoundMix.h"

#include "core/KeltoError.h"
#include "project/Project.h"
#include "sound/SoundDecoder.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

constexpr int BlockFrames = 4096;

// Levels above 1 count as 1; for example, 0.5 becomes lround(127.5) = 128.
uint8_t PeakByte(float level) { return static_cast<uint8_t>(std::lround(std::min(level, 1.0f) * 255.0f)); }

}  // namespace

TSoundClip ImportSound(const QByteArray& bytes, const QString& name, int startFrame, int volume)
{
    TSoundClip clip;
    clip.Name = name;
    clip.StartFrame = std::max(startFrame, 0);
    clip.Volume = std::clamp(volume, 0, MaxSoundVolume);
    TSoundDecoder decoder(bytes, name);
    std::vector<float> block(size_t(BlockFrames) * SoundMixChannels);
    float peak = 0;
    int64_t inPeak = 0;
    // Each peak is the largest absolute value of both channels over 480 frames. A trailing partial
    // group still gets a byte, so Peaks holds ceil(Samples / 480) bytes, as ReadClip requires.
    while (const int got = decoder.Read(block.data(), BlockFrames)) {
        for (int i = 0; i < got; ++i) {
            peak = std::max({peak, std::fabs(block[size_t(i) * 2]), std::fabs(block[size_t(i) * 2 + 1])});
            if (++inPeak == SoundPeakSamples) {
                clip.Peaks.append(static_cast<char>(PeakByte(peak)));
                peak = 0;
                inPeak = 0;
            }
        }
        clip.Samples += got;
    }
    if (inPeak > 0)
        clip.Peaks.append(static_cast<char>(PeakByte(peak)));
    // Refused before it becomes a clip, since a clip of no samples has no peaks and nothing to
    // play.
    if (clip.Samples == 0)
        throw KeltoError(UndecodableSoundMessage(name, QStringLiteral("it holds no sound")));
    clip.Encoded = bytes;
    return clip;
}

TSoundClip ImportSoundFile(const QString& path, int startFrame, int volume)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeltoError(QStringLiteral("cannot open the sound file \"%1\": %2").arg(name, file.errorString()));
    // The size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > MaxSoundFileBytes)
        throw KeltoError(TooMuchSoundMessage);
    const QByteArray bytes = file.readAll();
    // A short read is reported rather than imported as a cut-off sound.
    if (bytes.size() != file.size())
        throw KeltoError(QStringLiteral("cannot read the sound file \"%1\": %2").arg(name, file.errorString()));
    return ImportSound(bytes, name, startFrame, volume);
}

QStringList UndecodableSounds(const std::vector<TSoundClip>& clips)
{
    QStringList names;
    std::vector<float> block(size_t(SoundMixRate) * SoundMixChannels);
    for (const TSoundClip& clip : clips) {
        try {
            TSoundDecoder decoder(clip.Encoded, clip.Name);
            // Decoding up to one second of each clip is the test; a clip that throws or gives no
            // frames is named.
            if (decoder.Read(block.data(), SoundMixRate) == 0)
                names.append(clip.Name);
        } catch (const KeltoError&) {
            names.append(clip.Name);
        }
    }
    return names;
}

QString UndecodableSoundsMessage(const QStringList& names)
{
    if (names.isEmpty())
        return {};
    if (names.size() == 1)
        return QStringLiteral("the sound \"%1\" of this project cannot be decoded any more; it is kept and plays as "
                              "silence")
            .arg(names.front());
    // The names are joined so that each one ends up in its own quotes, for example "a", "b".
    return QStringLiteral("the sounds \"%1\" of this project cannot be decoded any more; they are kept and play as "
                          "silence")
        .arg(names.join(QStringLiteral("\", \"")));
}

TSoundMixer::TSoundMixer(const TProject& project)
{
    for (const TSoundClip& clip : project.Sounds) {
        // Muted and empty clips are left out here, so Mix and EndSample never see them.
        if (clip.Muted || clip.Samples == 0)
            continue;
        TClip entry;
        entry.Bytes = clip.Encoded;
        entry.Name = clip.Name;
        entry.Start = MsToSample(FrameStartMs(project, clip.StartFrame));
        entry.Samples = clip.Samples;
        // Volume in percent becomes a factor; for example, 150 becomes 1.5.
        entry.Gain = static_cast<float>(clip.Volume) / 100.0f;
        clips.push_back(std::move(entry));
    }
}

TSoundMixer::~TSoundMixer() = default;

int64_t TSoundMixer::EndSample() const
{
    int64_t end = 0;
    for (const TClip& clip : clips)
        end = std::max(end, clip.Start + clip.Samples);
    return end;
}

void TSoundMixer::Mix(int64_t from, float* out, int frames)
{
    // The block is zeroed first because AddClip adds to it and may cover only part of it.
    std::fill(out, out + size_t(std::max(frames, 0)) * SoundMixChannels, 0.0f);
    for (TClip& clip : clips)
        AddClip(clip, from, out, frames);
    for (size_t i = 0; i < size_t(std::max(frames, 0)) * SoundMixChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void TSoundMixer::AddClip(TClip& clip, int64_t from, float* out, int frames)
{
    const int64_t first = std::max(from, clip.Start);
    // The clip's overlap with the block. With from 1000, frames 4096, Start 3000 and Samples
    // 10000, samples 3000..5095 are mixed: 2096 frames, written 2000 frames into out.
    const int64_t end = std::min(from + frames, clip.Start + clip.Samples);
    if (first >= end || clip.Broken || clip.Gain == 0.0f)
        return;
    try {
        if (!clip.Decoder)
            clip.Decoder = std::make_unique<TSoundDecoder>(clip.Bytes, clip.Name);
        // SeekTo is relative to the clip's start. When blocks follow each other, the decoder is
        // already where the last Read stopped, so SeekTo returns at once.
        clip.Decoder->SeekTo(first - clip.Start);
        const int count = static_cast<int>(end - first);
        scratch.resize(size_t(count) * SoundMixChannels);
        // got may fall short of count when the decoded sound ends before Samples; the rest of the
        // block keeps what the other clips added.
        const int got = clip.Decoder->Read(scratch.data(), count);
        float* target = out + size_t(first - from) * SoundMixChannels;
        for (size_t i = 0; i < size_t(got) * SoundMixChannels; ++i)
            target[i] += scratch[i] * clip.Gain;
    } catch (const KeltoError&) {
        // Reported when the project was opened; from here on the clip is silence.
        clip.Broken = true;
        clip.Decoder.reset();
    }
}
