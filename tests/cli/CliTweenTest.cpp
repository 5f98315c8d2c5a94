// kelto-cli tween on a small project of three key frames.

#include "cli/CliRun.h"
#include "cli/Commands.h"
#include "core/FileIO.h"
#include "figure/FigureTypeList.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/ProjectDataLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fixture that saves a three-frame project as walk.klt and keeps its bytes, so each test can run
// the tween command on it and confirm that the input file stays unchanged.
class CliTween : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project.AnimationWidth = 200;
        project.AnimationHeight = 150;
        // Frame 1: a Stickman at (40, 60); frame 2: moved to (140, 100) with its first segment
        // turned by a quarter; frame 3: a second figure joins.
        TFigures frame;
        // Frame 1 holds one Stickman placed at (40, 60); it is appended with 5 repeats.
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[0].PlaceRoot(project.FigureTypes, TFloatPoint{40, 60});
        frame[0].CalculateBounds(project.FigureTypes);
        project.AppendFrame(frame, 5);
        // The same figure is moved to (140, 100) and its segment 0 turned by HalfPi, then appended
        // as frame 2 with 6 repeats.
        frame[0].PlaceRoot(project.FigureTypes, TFloatPoint{140, 100});
        frame[0].RotateSegment(project.FigureTypes, 0, HalfPi);
        project.AppendFrame(frame, 6);
        // Frame 3 keeps frame 2's first figure unchanged, so frames 2 and 3 share that pose; the
        // added figure has no partner in frame 2.
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        project.AppendFrame(frame, 7);
        // Saved under the name walk; every test reads and writes it as walk.klt.
        SaveProject(project, Path("walk"));
        original = ReadWholeFile(Path("walk.klt"));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    std::unique_ptr<TProject> Load(const QString& name) const
    {
        return LoadProject(Path(name), TProject::DefaultFrameRate);
    }

    QTemporaryDir dir;
    TProject project;
    // Bytes of walk.klt straight after saving; the tests compare against them to prove a run left
    // its input alone.
    QByteArray original;
};

}  // namespace

TEST_F(CliTween, InsertsTheInBetweensAndWritesTheProject)
{
    const CliResult result = RunCli({"tween", Path("walk.klt"), "1", "1", Path("out.klt")});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    EXPECT_TRUE(result.Out.isEmpty());
    EXPECT_TRUE(result.Err.isEmpty());
    const std::unique_ptr<TProject> out = Load("out.klt");
    // Three key frames plus one in-between; the in-between gets a repeat of 1 while the key frames
    // keep 5, 6 and 7.
    ASSERT_EQ(out->FrameCount(), 4);
    EXPECT_EQ(out->FrameRepeats, (std::vector<uint16_t>{5, 1, 6, 7}));
    // The only in-between lies at t = 0.5: root and first angle half-way.
    const TFigure& middle = out->Frames[1][0];
    const TFigure& a = project.Frames[0][0];
    // Half of (40, 60) to (140, 100) gives (90, 80).
    EXPECT_EQ(middle.Root(), (TFloatPoint{90, 80}));
    const TFigure& b = project.Frames[1][0];
    for (size_t i = 0; i < a.Angles.size(); ++i)
        EXPECT_NEAR(middle.Angles[i], (a.Angles[i] + b.Angles[i]) / 2, 1e-12) << i;
    EXPECT_NEAR(middle.Angles[0], a.Angles[0] + HalfPi / 2, 1e-12);
    // The frame after the in-between is key frame 2, with its points unchanged by the insertion.
    EXPECT_EQ(out->Frames[2][0].PoseOf(out->FigureTypes).Points, project.Frames[1][0].Points());
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), original);
}

TEST_F(CliTween, EasingCountAndFrameChooseWhereAndHow)
{
    // Three in-betweens after frame 2; the second figure of frame 3 has no partner and shows
    // from the middle on. Written over its own input.
    const CliResult result = RunCli({"tween", Path("walk.klt"), "2", "3", Path("walk.klt"), "--ease", "in-out"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    const std::unique_ptr<TProject> out = Load("walk.klt");
    // Three in-betweens go between key frames 2 and 3, at indices 2 to 4; key frame 3 moves to
    // index 5.
    ASSERT_EQ(out->FrameCount(), 6);
    // Index 2 is at t = 1/4, before the unpartnered figure appears; indices 3 and 4, from t = 1/2
    // on, show it.
    EXPECT_EQ(out->Frames[2].Count(), 1);
    EXPECT_EQ(out->Frames[3].Count(), 2);
    EXPECT_EQ(out->Frames[4].Count(), 2);
    // The pair stands still (frames 2 and 3 share the pose), so only the count tells.
    EXPECT_EQ(out->Frames[3][0].PoseOf(out->FigureTypes).Points, project.Frames[1][0].Points());

    ASSERT_EQ(RunCli({"tween", Path("walk.klt"), "1", "3", Path("in.klt"), "--ease=in"}).ExitCode, 0);
    // t = 1/4, s = 1/16 of the way from x 40 to 140.
    EXPECT_FLOAT_EQ(Load("in.klt")->Frames[1][0].Root().X, 40 + 100.0f / 16);
}

TEST_F(CliTween, UsageErrorsExitWithStatus2AndWriteNothing)
{
    const QString walk = Path("walk.klt");
    const QString out = Path("out.klt");
    // Covers a missing output path, an --ease with no value or an unknown one, an unknown option,
    // frames 0, 3 (the last, with nothing after it) and 9, counts 0 and 101, non-numeric values,
    // and a target that is not .klt.
    const QList<QStringList> cases = {
        {"tween", walk, "1", "1"},
        {"tween", walk, "1", "1", out, "--ease"},
        {"tween", walk, "1", "1", out, "--ease", "bounce"},
        {"tween", walk, "1", "1", out, "--zoom", "2"},
        {"tween", walk, "0", "1", out},
        {"tween", walk, "first", "1", out},
        {"tween", walk, "3", "1", out},
        {"tween", walk, "9", "1", out},
        {"tween", walk, "1", "0", out},
        {"tween", walk, "1", "101", out},
        {"tween", walk, "1", "some", out},
        {"tween", walk, "1", "1", Path("out.png")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = RunCli(arguments);
        ExpectUsageError(result);
    }
    // Only walk.klt remains, so no failed case created an output file, including out.png.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"walk.klt"});
    EXPECT_EQ(ReadWholeFile(walk), original);
}

TEST_F(CliTween, FileErrorsExitWithStatus1AndLeaveTheTargetAlone)
{
    WriteFileAtomically(Path("out.klt"), QByteArray("previous"));
    // Drops the last 9 bytes of a valid project, so the file opens but cannot be read in full.
    WriteFileAtomically(Path("cut.klt"), original.left(original.size() - 9));
    const QList<QStringList> cases = {
        {"tween", Path("missing.klt"), "1", "1", Path("out.klt")},
        {"tween", Path("cut.klt"), "1", "1", Path("out.klt")},
        {"tween", Path("walk.klt"), "1", "1", Path("no/such/folder/out.klt")},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = RunCli(arguments);
        EXPECT_EQ(result.ExitCode, 1);
        EXPECT_TRUE(result.Err.startsWith("kelto-cli: ")) << result.Err.constData();
        // Each error is one line.
        EXPECT_EQ(result.Err.count('\n'), 1) << result.Err.constData();
    }
    // The existing target keeps its old content after all three failures.
    EXPECT_EQ(ReadWholeFile(Path("out.klt")), "previous");
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), original);
}

// In-process, with the most data a project file may hold lowered to the key frames' project:
// in-betweens would make a file the loader refuses, so nothing is written.
TEST_F(CliTween, AProjectTooLargeToOpenAgainIsNotWritten)
{
    WriteFileAtomically(Path("out.klt"), QByteArray("previous"));
    // The largest allowed project data is set to exactly the size of the key frames' project, so
    // any project that gains in-betweens goes over it.
    TProjectDataLimit limit(ProjectData(project).size());
    // Checks both a separate target and writing over the input; in each case the FileError names
    // the target path.
    for (const QString& out : {Path("out.klt"), Path("walk.klt")}) {
        try {
            RunCommand(ParseCommandLine({"tween", Path("walk.klt"), "1", "2", out}), TCliOutput{});
            ADD_FAILURE() << "written: " << out.toStdString();
        } catch (const FileError& e) {
            EXPECT_EQ(e.File, out);
            EXPECT_EQ(e.Reason, ProjectTooLargeMessage);
        }
    }
    EXPECT_EQ(ReadWholeFile(Path("out.klt")), "previous");
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), original);
}
