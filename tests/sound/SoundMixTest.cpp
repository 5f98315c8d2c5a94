// Mixing the clips of a project: where each starts, volumes, overlaps, mute, damaged clips.

#include "project/Project.h"
#include "sound/SoundMix.h"
#include "support/SoundFixtures.h"

#include <gtest/gtest.h>

namespace {

// Three frames of 10 ms each (interval 5 ms, repeat 2): frame k starts at sample 480 k.
void FillFrames(TProject& project)
{
    // An interval of 5 ms and a repeat of 2 make frames 10 ms long, or 480 samples at 48000 Hz.
    project.FrameRate = 5;
    for (int i = 0; i < 3; ++i)
        project.AppendFrame(TFigures{}, 2);
}

std::vector<float> Mixed(const TProject& project, int64_t from, int frames)
{
    TSoundMixer mixer(project);
    // The output is prefilled with -5, so any sample the mixer leaves unwritten would show.
    std::vector<float> out(size_t(frames) * 2, -5.0f);
    mixer.Mix(from, out.data(), frames);
    return out;
}

}  // namespace

TEST(SoundMix, OverlappingClipsAreSummedWithTheirVolumes)
{
    TProject project;
    FillFrames(project);
    // Both 20 ms of the constant 0.25: one from frame 0 at 100 %, one from frame 1 at 200 %.
    const QByteArray quarter = MakeWav(QStringLiteral("0.25"), 0.02);
    project.Sounds.push_back(ImportSound(quarter, QStringLiteral("a"), 0, 100));
    project.Sounds.push_back(ImportSound(quarter, QStringLiteral("b"), 1, 200));
    const std::vector<float> out = Mixed(project, 0, 1920);
    struct TCase {
        int sample;
        float level;
    };
    // Clip a covers samples 0 to 959 at 0.25. Clip b covers 480 to 1439 at 0.5. Their overlap
    // gives 0.75, and from 1440 the mixer writes silence.
    const TCase cases[] = {{0, 0.25f}, {479, 0.25f}, {480, 0.75f}, {959, 0.75f},
                           {960, 0.5f}, {1439, 0.5f}, {1440, 0.0f}, {1919, 0.0f}};
    for (const TCase& c : cases) {
        EXPECT_FLOAT_EQ(out[size_t(c.sample) * 2], c.level) << c.sample;
        EXPECT_FLOAT_EQ(out[size_t(c.sample) * 2 + 1], c.level) << c.sample;
    }

    // Louder than full scale is limited; a muted clip is left out.
    project.Sounds[0].Volume = 200;
    // At sample 480 both clips are now at 200 %, giving 0.5 + 0.5.
    EXPECT_FLOAT_EQ(Mixed(project, 480, 1)[0], 1.0f);
    project.Sounds[1].Muted = true;
    // Leaving out the muted clip b leaves clip a's 0.5.
    EXPECT_FLOAT_EQ(Mixed(project, 480, 1)[0], 0.5f);
}

TEST(SoundMix, BlocksInAnyOrderGiveTheSameSamples)
{
    TProject project;
    FillFrames(project);
    project.Sounds.push_back(ImportSound(MakeWav(QStringLiteral("mod(n\\,100)/200"), 1.0), QStringLiteral("r"), 2));
    TSoundMixer mixer(project);
    // The clip starts at frame 2, sample 960, and lasts 48000 samples.
    EXPECT_EQ(mixer.EndSample(), 960 + 48000);
    const std::vector<float> whole = Mixed(project, 0, 49000);
    // Start 10 lies before the clip, and 959 straddles its first sample. The starts run out of
    // order on one mixer, so no block may depend on the one before it.
    const int64_t starts[] = {30000, 10, 959, 20000, 48000};
    for (int64_t start : starts) {
        std::vector<float> block(2 * 500);
        mixer.Mix(start, block.data(), 500);
        for (size_t i = 0; i < block.size(); ++i)
            ASSERT_FLOAT_EQ(block[i], whole[size_t(start) * 2 + i]) << start << " " << i;
    }
}

TEST(SoundMix, AClipThatNoLongerDecodesIsReportedAndSilent)
{
    TProject project;
    FillFrames(project);
    project.Sounds.push_back(ImportSound(MakeWav(QStringLiteral("0.25"), 0.02), QStringLiteral("good.wav"), 0));
    TSoundClip broken = project.Sounds[0];
    broken.Name = QStringLiteral("broken.wav");
    // The broken clip keeps the right length but holds only 'x' bytes.
    broken.Encoded = QByteArray(broken.Encoded.size(), 'x');
    project.Sounds.push_back(broken);

    const QStringList names = UndecodableSounds(project.Sounds);
    EXPECT_EQ(names, QStringList{QStringLiteral("broken.wav")});
    EXPECT_TRUE(UndecodableSoundsMessage(names).contains(QStringLiteral("\"broken.wav\"")));
    EXPECT_TRUE(UndecodableSoundsMessage({}).isEmpty());
    // Only the good clip's 0.25 is heard; the broken one adds nothing.
    EXPECT_FLOAT_EQ(Mixed(project, 0, 1)[0], 0.25f);
}
