/*
 * Reads and writes the SND1 section of clips and answers timing questions that tie mix samples to
 * stored frames. Reading walks the same field order as writing and checks each bound before it
 * keeps a value. The timing functions sum FrameRepeats and use FrameRate, clamped to 1..100, as
 * the milliseconds that one repeat lasts.
 */
#include "project/SoundClips.h"

#include "core/ByteStream.h"
#include "core/KeltoError.h"
#include "project/Project.h"

#include <algorithm>
#include <limits>

namespace {

constexpr uint8_t MutedFlag = 1;

int PlaybackIntervalMs(const TProject& project) { return std::clamp(project.FrameRate, 1, 100); }

void WriteClip(ByteWriter& out, const TSoundClip& clip)
{
    QByteArray name = clip.Name.toUtf8();
    // Keeping 256 UTF-16 units holds the name within 1024 bytes, since one unit encodes to at most
    // 3 UTF-8 bytes and a surrogate pair to 4.
    if (name.size() > MaxSoundNameBytes)
        name = clip.Name.left(MaxSoundNameBytes / 4).toUtf8();
    out.U16(static_cast<uint16_t>(name.size()));
    out.Bytes(name);
    out.U32(static_cast<uint32_t>(clip.StartFrame));
    out.U8(static_cast<uint8_t>(clip.Volume));
    out.U8(clip.Muted ? MutedFlag : 0);
    // The 64-bit sample count is split into its low and high 32 bits, low first.
    out.U32(static_cast<uint32_t>(uint64_t(clip.Samples) & 0xFFFFFFFFu));
    out.U32(static_cast<uint32_t>(uint64_t(clip.Samples) >> 32));
    out.U32(static_cast<uint32_t>(clip.Peaks.size()));
    out.Bytes(clip.Peaks);
    out.U32(static_cast<uint32_t>(clip.Encoded.size()));
    out.Bytes(clip.Encoded);
}

TSoundClip ReadClip(ByteReader& in, qsizetype& soundBytes)
{
    TSoundClip clip;
    const uint16_t nameBytes = in.U16();
    in.Require(nameBytes <= MaxSoundNameBytes);
    clip.Name = QString::fromUtf8(in.Bytes(nameBytes));
    const uint32_t start = in.U32();
    in.Require(start <= uint32_t(std::numeric_limits<int32_t>::max()));
    clip.StartFrame = static_cast<int>(start);
    clip.Volume = in.U8();
    in.Require(clip.Volume <= MaxSoundVolume);
    const uint8_t flags = in.U8();
    in.Require((flags & ~MutedFlag) == 0);
    clip.Muted = (flags & MutedFlag) != 0;
    const uint64_t low = in.U32();
    const uint64_t high = in.U32();
    // Joins the halves in the order WriteClip wrote them.
    const uint64_t samples = high << 32 | low;
    in.Require(samples <= uint64_t(MaxSoundSamples));
    clip.Samples = static_cast<int64_t>(samples);
    const uint32_t peaks = in.U32();
    // The peaks must match the length: for example, 481 samples need exactly 2 peak bytes.
    in.Require(peaks == SoundPeakCount(clip.Samples));
    clip.Peaks = in.Bytes(peaks);
    const uint32_t encoded = in.U32();
    // soundBytes totals the encoded bytes of the clips read so far. Comparing against the room
    // that is left avoids forming a sum that could overflow.
    in.Require(encoded <= MaxSoundBytes - soundBytes);
    clip.Encoded = in.SharedBytes(encoded);  // the file's data holds it once
    soundBytes += encoded;
    return clip;
}

}  // namespace

int64_t SoundPeakCount(int64_t samples) { return (samples + SoundPeakSamples - 1) / SoundPeakSamples; }

void ReadSoundSection(ByteReader& in, TProject& project)
{
    const uint32_t count = in.U32();
    // At least one clip, because the section is written only for a project that has clips.
    in.Require(count >= 1 && count <= MaxSoundClips);
    std::vector<TSoundClip> clips;
    qsizetype soundBytes = 0;
    for (uint32_t i = 0; i < count; ++i)
        clips.push_back(ReadClip(in, soundBytes));
    // Assigned only after every clip has been read, so a section that fails halfway leaves the
    // project's clips as they were.
    project.Sounds = std::move(clips);
}

std::optional<QByteArray> WriteSoundSection(const TProject& project)
{
    if (project.Sounds.empty())
        return std::nullopt;
    QByteArray bytes;
    ByteWriter out(bytes);
    out.U32(static_cast<uint32_t>(project.Sounds.size()));
    for (const TSoundClip& clip : project.Sounds)
        WriteClip(out, clip);
    return bytes;
}

qsizetype SoundBytes(const std::vector<TSoundClip>& clips)
{
    qsizetype total = 0;
    for (const TSoundClip& clip : clips)
        total += clip.Encoded.size();
    return total;
}

void CheckCanAddSound(const std::vector<TSoundClip>& clips, const TSoundClip& clip)
{
    if (clips.size() >= MaxSoundClips)
        throw KeltoError(TooManySoundsMessage);
    // The same room test as reading, written as a subtraction for the same reason.
    if (clip.Encoded.size() > MaxSoundBytes - SoundBytes(clips))
        throw KeltoError(TooMuchSoundMessage);
}

int64_t FrameStartMs(const TProject& project, int frame)
{
    // Frames past the end are clamped to FrameCount. With repeats {2, 1, 3} and FrameRate 40,
    // frame 2 starts at (2 + 1) * 40 = 120 ms, and frame 9 starts at 6 * 40 = 240 ms.
    const int last = std::clamp(frame, 0, project.FrameCount());
    int64_t repeats = 0;
    for (int i = 0; i < last; ++i)
        repeats += project.FrameRepeats[static_cast<size_t>(i)];
    return repeats * PlaybackIntervalMs(project);
}

int64_t AnimationMs(const TProject& project) { return FrameStartMs(project, project.FrameCount()); }

int FrameAtSample(const TProject& project, int64_t sample)
{
    if (sample < 0)
        return project.FrameCount() > 0 ? 0 : -1;
    // Converts the sample to whole milliseconds and walks the frame ends. With the repeats above,
    // sample 5760 is 120 ms, which is not below the ends 80 or 120 but is below 240, so it gives
    // frame 2.
    const int64_t ms = sample * 1000 / SoundMixRate;
    const int interval = PlaybackIntervalMs(project);
    int64_t end = 0;
    for (int i = 0; i < project.FrameCount(); ++i) {
        end += int64_t(project.FrameRepeats[static_cast<size_t>(i)]) * interval;
        if (ms < end)
            return i;
    }
    return -1;
}

bool HasHeardSound(const TProject& project)
{
    return std::any_of(project.Sounds.begin(), project.Sounds.end(),
                       [](const TSoundClip& clip) { return !clip.Muted && clip.Samples > 0; });
}
