// kelto-cli frames: each change against the project built by hand, and the exit codes.

#include "cli/CliRun.h"
#include "core/FileIO.h"
#include "figure/FigureTypeList.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The walk's frame count as SetUp builds it; after --concat the appended frame is the one at index
// Frames, and the result holds Frames + 1 frames.
constexpr int Frames = 4;

// Frame i of the walk: a Stickman further right each time, repeated i + 1 times.
TFigures WalkFrame(const TProject& project, int i)
{
    TFigures frame;
    frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
    // Each index moves the Stickman 15 units further right, e.g. frame 3 by 45, so every frame
    // differs in content and a wrong order shows in the byte comparison.
    frame[0].MoveBy(TFloatPoint{15.0f * static_cast<float>(i), 0});
    return frame;
}

// Each test starts with a fresh temporary directory holding walk.klt, frames 0..3 in order with
// repeats 1 to 4; the directory and every output in it go with the fixture.
class CliFrames : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // SaveProject is given the name without its extension, and the tests then read walk.klt.
        SaveProject(*Walk({0, 1, 2, 3}), Path("walk"));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // The walk with frames 0..3 in `order`.
    static std::unique_ptr<TProject> Walk(const std::vector<int>& order)
    {
        auto project = std::make_unique<TProject>();
        // Repeats travel with their frame, so an expected order of {2, 3, 0, 1} also expects
        // repeats 3, 4, 1, 2.
        for (const int i : order)
            project->AppendFrame(WalkFrame(*project, i), static_cast<uint16_t>(i + 1));
        return project;
    }

    QByteArray DataOf(const QString& name) const
    {
        // Both sides of a comparison go through ProjectData, so the check is on the project as the
        // model serialises it rather than on the compressed bytes on disk; the CLI's output must
        // also load.
        return ProjectData(*LoadProject(Path(name), TProject::DefaultFrameRate));
    }

    QTemporaryDir dir;
};

// One frames command: the options that follow IN and OUT, and the walk indices, counted from 0,
// that the output must hold.
struct TChangeCase {
    QStringList Options;
    std::vector<int> Order;
};

}  // namespace

TEST_F(CliFrames, EachChangeGivesTheFramesBuiltByHand)
{
    // Ranges count frames from 1 and include both ends: deleting 2-3 drops indices 1 and 2,
    // leaving {0, 3}; duplicating 1-2 puts the copy right after the range; --to names the position
    // before which the range goes, so 5 means after the last frame and moving 1-2 there gives {2,
    // 3, 0, 1}; a move onto its own place changes nothing.
    const std::vector<TChangeCase> cases{
        {{"--delete", "2-3"}, {0, 3}},
        {{"--delete", "4"}, {0, 1, 2}},
        {{"--duplicate", "1-2"}, {0, 1, 0, 1, 2, 3}},
        {{"--move", "1-2", "--to", "5"}, {2, 3, 0, 1}},
        {{"--move=3-4", "--to=1"}, {2, 3, 0, 1}},
        {{"--move", "2", "--to", "2"}, {0, 1, 2, 3}},
        {{"--reverse", "1-3"}, {2, 1, 0, 3}},
    };
    for (const TChangeCase& c : cases) {
        SCOPED_TRACE(c.Options.join(' ').toStdString());
        // Every case writes the same out.klt from the untouched walk.klt, so one case's output
        // never feeds the next.
        const CliResult result = RunCli(QStringList{"frames", Path("walk.klt"), Path("out.klt")} + c.Options);
        ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
        // A successful change prints nothing on standard output.
        EXPECT_TRUE(result.Out.isEmpty());
        EXPECT_EQ(DataOf("out.klt"), ProjectData(*Walk(c.Order)));
    }
}

TEST_F(CliFrames, ConcatAppendsAnotherProjectWithItsTypesAndBackgrounds)
{
    TProject other;
    auto pole = std::make_unique<TFigureType>();
    pole->AddSegment(0, skLine, 40, 3, 0.0, false, 0);
    // The slot Add returns is the one the other project's figure uses; in the result the pole is
    // expected at slot 2 and the appended figure to point there.
    const int slot = other.FigureTypes.Add(std::move(pole), QStringLiteral("pole"));
    QImage sky(other.AnimationWidth, other.AnimationHeight, QImage::Format_RGB32);
    sky.fill(qRgb(0, 0, 255));
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(sky);
    other.AddBackground(std::move(picture), QStringLiteral("sky"));
    TFigures frame;
    // Background 0 is the project's built-in one, so index 1 is the sky just added.
    frame.BackgroundIndex = 1;
    frame.Items.push_back(other.NewFigure(static_cast<uint8_t>(slot)));
    // The repeat count 9 makes the last entry of the merged FrameRepeats recognisable.
    other.AppendFrame(frame, 9);
    SaveProject(other, Path("other"));

    // Written over its input.
    const CliResult result = RunCli({"frames", Path("walk.klt"), Path("walk.klt"), "--concat", Path("other.klt")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    // Reading walk.klt back after it served as both IN and OUT shows the input was read whole
    // before it was replaced.
    const std::unique_ptr<TProject> out = LoadProject(Path("walk.klt"), TProject::DefaultFrameRate);
    ASSERT_EQ(out->FrameCount(), Frames + 1);
    EXPECT_EQ(out->FigureTypes.Name(2), QStringLiteral("pole"));
    EXPECT_EQ(out->Backgrounds[1].Name, QStringLiteral("sky"));
    // Frames[Frames] is the appended frame, index 4; its figure refers to the pole and its
    // background to the sky, both at their indices in the merged project.
    EXPECT_EQ(out->Frames[Frames][0].TypeIndex, 2);
    EXPECT_EQ(out->Frames[Frames].BackgroundIndex, 1);
    EXPECT_EQ(out->FrameRepeats.back(), 9);
}

TEST_F(CliFrames, ExitCodes)
{
    // A copy of walk.klt cut to its first 30 bytes, used below both as a damaged input and as a
    // damaged --concat source.
    QFile damaged(Path("damaged.klt"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(ReadWholeFile(Path("walk.klt")).left(30));
    damaged.close();
    // Read after damaged.klt is written and before any run, so the final check proves no case
    // touched walk.klt.
    const QByteArray original = ReadWholeFile(Path("walk.klt"));

    struct TExitCase {
        QStringList Arguments;
        int Exit;
    };
    const QString in = Path("walk.klt");
    const QString out = Path("out.klt");
    // With 4 frames, 3-5 and --to 6 fall outside (--to 5 is accepted above as the end), 3-2 runs
    // backwards and 0-1 starts below 1; the other usage cases give no change, two changes, --move
    // without --to, --to without --move, or an output that is not .klt. Exit 1 is for files that
    // cannot be read or written.
    const std::vector<TExitCase> cases{
        // Ranges outside the frames, and command lines that do not fit.
        {{"frames", in, out, "--delete", "3-5"}, 2},
        {{"frames", in, out, "--move", "1-2", "--to", "6"}, 2},
        {{"frames", in, out, "--reverse", "3-2"}, 2},
        {{"frames", in, out, "--duplicate", "0-1"}, 2},
        {{"frames", in, out, "--delete", "a-b"}, 2},
        {{"frames", in, out}, 2},
        {{"frames", in, out, "--delete", "1", "--reverse", "1-2"}, 2},
        {{"frames", in, out, "--move", "1-2"}, 2},
        {{"frames", in, out, "--reverse", "1-2", "--to", "3"}, 2},
        {{"frames", in, Path("out.gif"), "--delete", "1"}, 2},
        // File problems.
        {{"frames", Path("missing.klt"), out, "--delete", "1"}, 1},
        {{"frames", Path("damaged.klt"), out, "--delete", "1"}, 1},
        {{"frames", in, out, "--concat", Path("damaged.klt")}, 1},
        {{"frames", in, Path("no/such/folder/out.klt"), "--delete", "1"}, 1},
    };
    for (const TExitCase& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const CliResult result = RunCli(c.Arguments);
        // File errors are checked by exit code alone; only usage errors must also carry the usage
        // text.
        if (c.Exit == 2)
            ExpectUsageError(result);
        EXPECT_EQ(result.ExitCode, c.Exit) << result.Err.constData();
        // No failing case may leave out.klt behind.
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(ReadWholeFile(in), original);
}
