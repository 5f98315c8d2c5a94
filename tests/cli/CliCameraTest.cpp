// kelto-cli camera, and the cameras in info --json.

#include "cli/CliRun.h"
#include "core/FileIO.h"
#include "figure/FigureTypeList.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a temporary folder holding walk.klt, a 200 x 150 project of three frames with one
// stickman each. Its bytes are kept so tests can prove inputs are left unchanged.
class CliCamera : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project.AnimationWidth = 200;
        project.AnimationHeight = 150;
        TFigures frame;
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        for (int i = 0; i < 3; ++i)
            project.AppendFrame(frame, 2);
        // SaveProject adds the .klt extension, since the file is read back as walk.klt.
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
    QByteArray original;
};

TEST_F(CliCamera, SetsTheCamerasOfTheFramesInTheOrderGiven)
{
    // Frames are numbered from 1. The centre is given in canvas pixels, the zoom in percent with
    // an optional %, and the turn in degrees.
    const CliResult result = RunCli({"camera", Path("walk.klt"), Path("out.klt"), "--frames", "2-3", "--center",
                                     "120,60.5", "--zoom", "250%", "--turn", "-270", "--zoom=50"});
    ASSERT_EQ(result.ExitCode, 0) << result.Err.constData();
    EXPECT_TRUE(result.Out.isEmpty());
    const auto out = Load("out.klt");
    EXPECT_TRUE(out->Frames[0].Camera.IsDefault());
    // The later --zoom wins; the centre is kept relative to the canvas centre (100, 75).
    const TCamera expected{20, -14.5, 0.5, 90};
    EXPECT_EQ(out->Frames[1].Camera, expected);
    EXPECT_EQ(out->Frames[2].Camera, expected);
    // Writing a camera stores the file in the sectioned project version.
    EXPECT_EQ(InflateProjectFile(ReadWholeFile(Path("out.klt")))[0], char(SectionedProjectVersion));
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), original);

    // One frame, written over its input, reset and then zoomed.
    ASSERT_EQ(RunCli({"camera", Path("out.klt"), Path("out.klt"), "--frames", "3", "--reset", "--zoom", "400"}).ExitCode,
              0);
    EXPECT_EQ(Load("out.klt")->Frames[2].Camera, (TCamera{0, 0, 4, 0}));

    // info --json tells each frame's camera as the command takes it.
    const CliResult info = RunCli({"info", "--json", Path("out.klt")});
    ASSERT_EQ(info.ExitCode, 0) << info.Err.constData();
    // info reports the centre back in canvas pixels, the zoom in percent and a default flag for
    // each frame.
    const QJsonArray frames = QJsonDocument::fromJson(info.Out).object()["frames"].toArray();
    ASSERT_EQ(frames.size(), 3);
    EXPECT_EQ(frames[0].toObject()["camera"].toObject(),
              (QJsonObject{{"default", true}, {"center", QJsonArray{100, 75}}, {"zoom", 100}, {"turn", 0}}));
    EXPECT_EQ(frames[1].toObject()["camera"].toObject(),
              (QJsonObject{{"default", false}, {"center", QJsonArray{120, 60.5}}, {"zoom", 50}, {"turn", 90}}));
    EXPECT_EQ(frames[2].toObject()["camera"].toObject()["zoom"].toDouble(), 400);
}

TEST_F(CliCamera, ResettingEveryCameraGivesTheOriginalBytes)
{
    // Zooming every frame must change the bytes, or the reset check below would prove nothing.
    ASSERT_EQ(RunCli({"camera", Path("walk.klt"), Path("out.klt"), "--frames", "1-3", "--zoom", "200"}).ExitCode, 0);
    ASSERT_NE(ReadWholeFile(Path("out.klt")), original);
    ASSERT_EQ(RunCli({"camera", Path("out.klt"), Path("out.klt"), "--frames", "1-3", "--reset"}).ExitCode, 0);
    // Cameras back at their defaults leave no trace in the file.
    EXPECT_EQ(ReadWholeFile(Path("out.klt")), original);
}

TEST_F(CliCamera, AMoveIsTheTwoEndsAndTween)
{
    ASSERT_EQ(RunCli({"camera", Path("walk.klt"), Path("m.klt"), "--frames", "1", "--center", "100,75"}).ExitCode, 0);
    ASSERT_EQ(RunCli({"camera", Path("m.klt"), Path("m.klt"), "--frames", "2", "--center", "140,35", "--zoom", "400",
                      "--turn", "90"})
                  .ExitCode,
              0);
    ASSERT_EQ(RunCli({"tween", Path("m.klt"), "1", "1", Path("m.klt")}).ExitCode, 0);
    const TCamera middle = Load("m.klt")->Frames[1].Camera;
    // X and Y are halfway between 0 and 40 and between 0 and -40, and the turn is halfway to 90.
    EXPECT_DOUBLE_EQ(middle.X, 20);
    EXPECT_DOUBLE_EQ(middle.Y, -20);
    // The zoom tweens geometrically, giving 2 between 1 and 4 rather than 2.5.
    EXPECT_DOUBLE_EQ(middle.Zoom, 2);
    EXPECT_DOUBLE_EQ(middle.Turn, 45);
}

TEST_F(CliCamera, RenderShowsWhatTheCameraSeesAtItsZoom)
{
    ASSERT_EQ(RunCli({"camera", Path("walk.klt"), Path("c.klt"), "--frames", "2", "--center", "90,80", "--zoom", "300",
                      "--turn", "20"})
                  .ExitCode,
              0);
    const TCamera camera = Load("c.klt")->Frames[1].Camera;
    // Render zooms 1 and 2 must both match, since the camera view is taken from the image rendered
    // at that zoom.
    for (const QString zoom : {"1", "2"}) {
        SCOPED_TRACE(zoom.toStdString());
        ASSERT_EQ(RunCli({"render", Path("c.klt"), "2", Path("c.png"), "--zoom", zoom}).ExitCode, 0);
        // The unchanged in-memory project renders the whole canvas, and the camera read back from
        // the file is applied to it.
        const QImage whole = RenderFrame(project, project.Frames[1], zoom.toFloat());
        QImage expected;
        ViewThroughCamera(whole, camera, project.AnimationWidth, project.AnimationHeight, expected);
        EXPECT_EQ(QImage(Path("c.png")).convertToFormat(QImage::Format_RGB32), expected);
        // A frame with the default camera renders the whole canvas.
        ASSERT_EQ(RunCli({"render", Path("c.klt"), "1", Path("d.png"), "--zoom", zoom}).ExitCode, 0);
        EXPECT_EQ(QImage(Path("d.png")).convertToFormat(QImage::Format_RGB32), whole);
    }
}

TEST_F(CliCamera, ValuesOutOfRangeExitWithStatus2AndWriteNothing)
{
    const QString walk = Path("walk.klt");
    const QString out = Path("out.klt");
    // The cases are: a change with no frames, frames with no change, and the first frame numbered
    // 0. Further cases use a reversed or three-part range, a non-number, or frames past 3. Others
    // give a zoom outside 25..1600 percent or nan, a turn of 361 or inf, and a bad or far-off
    // centre. The last ones pass a value to --reset, use an unknown option, or name an output that
    // is not .klt.
    const QList<QStringList> cases = {
        {"camera", walk, out, "--zoom", "200"},
        {"camera", walk, out, "--frames", "1-2"},
        {"camera", walk, out, "--frames", "0-2", "--reset"},
        {"camera", walk, out, "--frames", "3-2", "--reset"},
        {"camera", walk, out, "--frames", "1-2-3", "--reset"},
        {"camera", walk, out, "--frames", "a", "--reset"},
        {"camera", walk, out, "--frames", "2-4", "--reset"},
        {"camera", walk, out, "--frames", "1", "--zoom", "24.9"},
        {"camera", walk, out, "--frames", "1", "--zoom", "1601"},
        {"camera", walk, out, "--frames", "1", "--zoom", "nan"},
        {"camera", walk, out, "--frames", "1", "--turn", "361"},
        {"camera", walk, out, "--frames", "1", "--turn", "inf"},
        {"camera", walk, out, "--frames", "1", "--center", "10"},
        {"camera", walk, out, "--frames", "1", "--center", "10,y"},
        {"camera", walk, out, "--frames", "1", "--center", "1000000,0"},
        {"camera", walk, out, "--frames", "1", "--reset=1"},
        {"camera", walk, out, "--frames", "1", "--ease", "in"},
        {"camera", walk, Path("out.png"), "--frames", "1", "--reset"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ExpectUsageError(RunCli(arguments));
    }
    // Failed usage writes no output file at all.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"walk.klt"});
    EXPECT_EQ(ReadWholeFile(walk), original);
}

TEST_F(CliCamera, FileProblemsExitWithStatus1)
{
    // The truncated copy makes loading fail, which the tool treats as a file problem and not a
    // usage error.
    WriteFileAtomically(Path("cut.klt"), original.left(original.size() - 5));
    const QList<QStringList> cases = {
        {"camera", Path("missing.klt"), Path("out.klt"), "--frames", "1", "--reset"},
        {"camera", Path("cut.klt"), Path("out.klt"), "--frames", "1", "--reset"},
        {"camera", Path("walk.klt"), Path("no/such/folder/out.klt"), "--frames", "1", "--zoom", "200"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = RunCli(arguments);
        EXPECT_EQ(result.ExitCode, 1);
        // File problems print a message prefixed with the tool's name and exit with 1, distinct
        // from the usage status of 2.
        EXPECT_TRUE(result.Err.startsWith("kelto-cli: ")) << result.Err.constData();
    }
    EXPECT_FALSE(QFile::exists(Path("out.klt")));
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), original);
}

}  // namespace
