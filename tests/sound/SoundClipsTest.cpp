// Sound clips in project files: the "SND1" section, its checks and the limits.

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/RecoveryFile.h"
#include "project/SoundClips.h"
#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The peaks get the length SoundPeakCount gives for the sample count, so they match the count the
// loader checks. Each peak byte is 0x40.
TSoundClip Clip(const QString& name, int start, QByteArray bytes, int64_t samples)
{
    TSoundClip clip;
    clip.Name = name;
    clip.StartFrame = start;
    clip.Encoded = std::move(bytes);
    clip.Samples = samples;
    clip.Peaks = QByteArray(static_cast<qsizetype>(SoundPeakCount(samples)), '\x40');
    return clip;
}

// One empty frame is appended per value, each shown for that many repeats.
void FillFrames(TProject& project, std::initializer_list<uint16_t> repeats)
{
    for (uint16_t repeat : repeats)
        project.AppendFrame(TFigures{}, repeat);
}

}  // namespace

TEST(SoundClips, ClipsSurviveSaveAndLoadByteForByteInVersion4)
{
    TProject project;
    FillFrames(project, {1, 2});
    // i * 7 + 3 is truncated to a char, so the 70000 bytes take every byte value, zero included.
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7 + 3);
    project.Sounds.push_back(Clip(QStringLiteral("punch.wav"), 1, binary, 48000));
    // A non-ASCII name, zero volume and the mute flag all have to survive the round trip.
    TSoundClip quiet = Clip(QStringLiteral("Grüße.mp3"), 0, QByteArray("\0\1\2", 3), 481);
    quiet.Volume = 0;
    quiet.Muted = true;
    project.Sounds.push_back(quiet);
    // A clip of zero samples that starts at frame 7 is loaded as it is, although the project has
    // only two frames.
    project.Sounds.push_back(Clip(QStringLiteral("song.ogg"), 7, QByteArray("x"), 0));

    const QByteArray data = ProjectData(project);
    EXPECT_EQ(data[0], SectionedProjectVersion);
    const auto loaded = LoadProjectFromData(data, 50);
    // A second save must give the same bytes as the first.
    EXPECT_EQ(loaded->Sounds, project.Sounds);
    EXPECT_TRUE(loaded->UnknownSections.empty());
    // And again: what was read writes the same bytes.
    EXPECT_EQ(ProjectData(*loaded), data);

    project.Sounds.clear();
    // With no clips left, the project is saved in version 3 again.
    EXPECT_EQ(ProjectData(project)[0], ProjectVersion);
}

TEST(SoundClips, ADamagedSectionRefusesTheFile)
{
    TProject project;
    FillFrames(project, {1});
    project.Sounds.push_back(Clip(QStringLiteral("a"), 0, QByteArray("abc"), 960));
    // The clip is the last item in the data, so its fields can be found by counting back from the
    // end.
    const QByteArray good = ProjectData(project);
    // Offsets from the end of the data: ... start(4) volume(1) flags(1) samples(8) peaks(4+2)
    // encoded(4+3).
    const qsizetype encodedLength = good.size() - 7;
    const qsizetype peakCount = encodedLength - 2 - 4;
    const qsizetype samples = peakCount - 8;
    const qsizetype flags = samples - 1;
    const qsizetype volume = flags - 1;
    struct TCase {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    // Writing 3 into the first byte of the peak length turns 2 into 3, so lengths are low byte
    // first. Setting byte 7 of the sample count makes it at least 2^56. An encoded length of 9
    // points past the 3 bytes that remain.
    const TCase cases[] = {
        {"volume above 200", [&](QByteArray& d) { d[volume] = char(201); }},
        {"unknown flag", [&](QByteArray& d) { d[flags] = 2; }},
        {"peak count off by one", [&](QByteArray& d) { d[peakCount] = 3; }},
        {"samples beyond the limit", [&](QByteArray& d) { d[samples + 7] = 1; }},
        {"encoded length past the end", [&](QByteArray& d) { d[encodedLength] = 9; }},
        {"cut short", [&](QByteArray& d) { d.chop(1); }},
    };
    for (const TCase& c : cases) {
        QByteArray data = good;
        c.damage(data);
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(data, 50); }), DamagedProjectMessage) << c.what;
    }
}

// Frame k starts at the sum of the earlier repeats times FrameRate ms: 3 x 7 = 21, then 21 + 7 =
// 28, then 28 + 5 x 7 = 63.
TEST(SoundClips, FrameStartsFollowRepeatsAndTheInterval)
{
    TProject project;
    project.FrameRate = 7;
    FillFrames(project, {3, 1, 5});
    const int64_t expected[] = {0, 21, 28, 63, 63};
    // Frame 4 lies past the three frames and gives the animation's end, 63.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(FrameStartMs(project, frame), expected[frame]) << frame;
    EXPECT_EQ(AnimationMs(project), 63);
    // 21 ms giving 1008 samples means 48 samples per ms, or 48000 Hz.
    EXPECT_EQ(MsToSample(21), 1008);
}

TEST(SoundClips, AddingStopsAtTheClipLimit)
{
    // With one place left, adding is allowed and the message is empty; at MaxSoundClips it is
    // refused.
    std::vector<TSoundClip> clips(MaxSoundClips - 1);
    const TSoundClip clip = Clip(QStringLiteral("x"), 0, QByteArray("x"), 1);
    EXPECT_EQ(MessageOf([&] { CheckCanAddSound(clips, clip); }), QString());
    clips.push_back(clip);
    EXPECT_EQ(MessageOf([&] { CheckCanAddSound(clips, clip); }), TooManySoundsMessage);
}

TEST(SoundClips, NewAndAdoptCarryTheClips)
{
    TProject project;
    auto loaded = std::make_unique<TProject>();
    loaded->Sounds.push_back(Clip(QStringLiteral("x"), 0, QByteArray("x"), 1));
    // Adopt takes over the loaded project's clips, and DestroyProject clears them.
    project.Adopt(std::move(*loaded));
    EXPECT_EQ(project.Sounds.size(), 1u);
    project.DestroyProject();
    EXPECT_TRUE(project.Sounds.empty());
}

// A clip's encoded bytes go into the file as they are (stored, so that opening costs a copy,
// not an inflate) and come back sharing the file's data rather than a copy of their own; a
// project without sound keeps the bytes it always had.
TEST(SoundClips, EncodedBytesAreStoredAsTheyAreAndReadWithoutACopy)
{
    TProject project;
    FillFrames(project, {1, 2});
    const QByteArray plainFile = ProjectFileBytes(project);
    QByteArray plain;
    // A project without sound is still written exactly as CompressStream makes it from the data.
    CompressStream(ProjectData(project), plain, 3);
    EXPECT_EQ(plainFile, plain);

    QByteArray sound(200000, '\0');
    // The multiply and shift fill the clip with bytes that vary from one to the next.
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<char>((i * 2654435761u) >> 13);
    project.Sounds.push_back(Clip(QStringLiteral("a.wav"), 1, sound, 48000));
    project.Sounds.push_back(Clip(QStringLiteral("b.mp3"), 0, QByteArray(1000, 'b'), 480));
    const QByteArray file = ProjectFileBytes(project);
    // A 60000-byte stretch found verbatim in the file shows the clip is stored, not deflated.
    EXPECT_TRUE(file.contains(sound.left(60000)));
    EXPECT_TRUE(file.contains(QByteArray(1000, 'b')));
    EXPECT_EQ(InflateProjectFile(file), ProjectData(project));

    const auto loaded = LoadProjectFromBytes(file, 50);
    EXPECT_EQ(loaded->Sounds, project.Sounds);
    // Two clips whose Encoded arrays share one buffer show that both point into the file's data.
    EXPECT_TRUE(loaded->Sounds[0].Encoded.data_ptr().isSharedWith(loaded->Sounds[1].Encoded.data_ptr()));
    // The shared bytes behave as any byte array: a change detaches it from the others.
    TSoundClip changed = loaded->Sounds[0];
    // Writing through the copy detaches it, so the loaded clip keeps its bytes.
    changed.Encoded[0] = 'x';
    EXPECT_EQ(loaded->Sounds[0].Encoded, sound);
    // Saving the loaded project gives back the same file.
    EXPECT_EQ(ProjectFileBytes(*loaded), file);
}

// Autosave writes the project again and again: its sound goes into the recovery file as it is,
// not compressed anew each time, and comes back whole.
TEST(SoundClips, RecoveryFilesStoreTheSoundAsItIs)
{
    TProject project;
    FillFrames(project, {1, 2});
    QByteArray sound(150000, '\0');
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = static_cast<char>((i * 2654435761u) >> 11);
    project.Sounds.push_back(Clip(QStringLiteral("song.mp3"), 1, sound, 48000));
    TRecoveredEdit edit;
    edit.FileName = QStringLiteral("walk.klt");
    edit.EditedFrame = 0;
    edit.EditedFigures = project.Frames[0];

    // RecoveryContent gives the bytes and the ranges within them that are to be stored without
    // compression.
    const TRecoveryContent content = RecoveryContent(project, edit);
    EXPECT_EQ(content.Bytes, RecoveryData(project, edit));
    ASSERT_EQ(content.Stored.size(), 1u);
    // The one stored range holds the whole sound.
    EXPECT_EQ(content.Bytes.mid(content.Stored[0].Start, content.Stored[0].Length).contains(sound), true);
    const QByteArray file = RecoveryFileBytes(content.Bytes, content.Stored);
    EXPECT_TRUE(file.contains(sound.left(60000)));
    // The 50 is passed the same way as to the project loaders.
    const TRecovered recovered = ReadRecoveryFile(file, 50);
    EXPECT_EQ(recovered.Project->Sounds, project.Sounds);
    EXPECT_EQ(recovered.Edit.EditedFrame, 0);
}
