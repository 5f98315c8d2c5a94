// kelto-cli's --scale, --smooth and --pixel: every export format and the render at a scale, in
// the project's look or the one chosen for the run. Outputs are decoded by independent
// decoders (Pillow, ffprobe).

#include "cli/CliRun.h"
#include "core/FileIO.h"
#include "figure/FigureType.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Waits up to two minutes for the external decoder. A crash sets ExitCode to -1, so it can never
// read as exit code 0. Output and error text are read only after the process finishes.
CliResult RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    CliResult result;
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}

// Text that is not a JSON object gives an empty object. Lookups then return defaults, so the
// expectations fail instead of crashing.
QJsonObject Json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }

// Counts distinct pixel values. Pixel rendering draws the figure colour on white, giving 2; smooth
// edges blend them into many shades.
size_t ColourCount(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

class ScaleCli : public testing::Test {
protected:
    // Writes two projects that differ only in SmoothLines: smooth.klt and pixel.klt. Each is
    // 101x91 with two frames holding one blue stickman at scale 0.6. Segment 1 is rotated by 0 in
    // the first frame and by 0.4 in the second.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        for (const bool smooth : {true, false}) {
            TProject project;
            project.AnimationWidth = 101;
            project.AnimationHeight = 91;
            project.SmoothLines = smooth;
            for (int i = 0; i < 2; ++i) {
                TFigures frame;
                TFigure figure = project.NewFigure(TFigureTypeList::StickmanSlot);
                figure.SetScale(project.FigureTypes, 0.6f);
                figure.RotateSegment(project.FigureTypes, 1, 0.4 * i);
                figure.Color = 0x2060C0;
                frame.Items.push_back(figure);
                project.AppendFrame(frame, 1);
            }
            WriteFileAtomically(Path(smooth ? "smooth.klt" : "pixel.klt"), ProjectFileBytes(project));
        }
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QImage Render(const QString& project, const QStringList& options)
    {
        // The counter gives each call its own output file, so a later render never overwrites an
        // earlier one. Converting to RGB32 lets images compare pixel for pixel whatever format the
        // PNG was stored in.
        const QString out = Path(QStringLiteral("render%1.png").arg(renders++));
        const CliResult run = RunCli(QStringList{"render", Path(project), "1", out} + options);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.constData();
        return QImage(out).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir dir;
    int renders = 0;
};

}  // namespace

TEST_F(ScaleCli, EveryFormatIsWrittenAtTheScaledSize)
{
    // Scale 2 doubles each side: 101x91 becomes 202x182, the size every format below must have.
    const QImage reference = Render("smooth.klt", {"--scale", "2"});
    ASSERT_EQ(reference.size(), QSize(202, 182));
    struct Case {
        const char* name;
        bool pillow;
        bool lossless;  // the first frame equals the render
    };
    // pillow picks the decoder: Pillow for the image formats, ffprobe for mp4 and webm, which are
    // checked for size only. lossless marks the formats whose first decoded frame must equal the
    // scaled render.
    for (const Case& c : {Case{"a.gif", true, false}, Case{"a.bmp", true, true}, Case{"a.png", true, true},
                          Case{"a.webp", true, true}, Case{"a.mp4", false, false}, Case{"a.webm", false, false}}) {
        SCOPED_TRACE(c.name);
        const CliResult run = RunCli({"export", Path("smooth.klt"), Path(c.name), "--scale=2"});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.constData();
        if (!c.pillow) {
            const CliResult probe = RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=width,height", "-of",
                                                        "json", Path(c.name)});
            ASSERT_EQ(probe.ExitCode, 0) << probe.Err.constData();
            // ffprobe's JSON lists the streams, and the first stream's width and height are the
            // encoded frame size.
            const QJsonObject stream = Json(probe.Out)["streams"].toArray()[0].toObject();
            EXPECT_EQ(stream["width"].toInt(), 202);
            EXPECT_EQ(stream["height"].toInt(), 182);
            continue;
        }
        // The bitmap series names its first file a0.bmp.
        const QString file = QString(c.name) == "a.bmp" ? Path("a0.bmp") : Path(c.name);
        QTemporaryDir decoded;
        // The decode script is given the file and an output folder. It prints JSON with width and
        // height, and frame0.png is read from that folder.
        const CliResult pillow = RunTool("/usr/bin/python3", {QStringLiteral(KELTO_DECODE_SCRIPT), file, decoded.path()});
        ASSERT_EQ(pillow.ExitCode, 0) << pillow.Err.constData();
        const QJsonObject info = Json(pillow.Out);
        EXPECT_EQ(info["width"].toInt(), 202);
        EXPECT_EQ(info["height"].toInt(), 182);
        if (c.lossless) {
            EXPECT_EQ(QImage(decoded.filePath("frame0.png")).convertToFormat(QImage::Format_RGB32), reference);
        }
    }
}

TEST_F(ScaleCli, SmoothAndPixelOverrideTheProjectForOneRun)
{
    // The pixel rules draw the blue figure in one colour on white; smooth edges blend them.
    EXPECT_EQ(ColourCount(Render("pixel.klt", {})), 2u);
    EXPECT_GT(ColourCount(Render("pixel.klt", {"--smooth"})), 10u);
    EXPECT_GT(ColourCount(Render("smooth.klt", {})), 10u);
    // --pixel overrides the smooth project even at scale 3 (303x273), and the scaled picture still
    // has only two colours.
    const QImage pixel = Render("smooth.klt", {"--pixel", "--scale", "3"});
    EXPECT_EQ(pixel.size(), QSize(303, 273));
    EXPECT_EQ(ColourCount(pixel), 2u);
    // The same run on the pixel project draws the same picture.
    EXPECT_EQ(Render("pixel.klt", {"--scale", "3"}), pixel);
    // A GIF export in the pixel look keeps its two colours too.
    ASSERT_EQ(RunCli({"export", Path("smooth.klt"), Path("p.gif"), "--pixel", "--colors", "exact"}).ExitCode, 0);
    QTemporaryDir decoded;
    ASSERT_EQ(RunTool("/usr/bin/python3", {QStringLiteral(KELTO_DECODE_SCRIPT), Path("p.gif"), decoded.path()}).ExitCode, 0);
    EXPECT_EQ(QImage(decoded.filePath("frame0.png")).convertToFormat(QImage::Format_RGB32),
              Render("smooth.klt", {"--pixel"}));
}

TEST_F(ScaleCli, ScaleOutOfRangeAndContradictionsAreUsageErrors)
{
    const QString project = Path("smooth.klt");
    // Each of these must fail as a usage error. The cases are scales 0.2 and 8.5, the non-numbers
    // "two" and "nan", --smooth together with --pixel, and --scale together with --zoom on render.
    for (const QStringList& arguments :
         {QStringList{"export", project, Path("x.gif"), "--scale", "0.2"},
          QStringList{"export", project, Path("x.mp4"), "--scale", "8.5"},
          QStringList{"export", project, Path("x.png"), "--scale", "two"},
          QStringList{"export", project, Path("x.webp"), "--smooth", "--pixel"},
          QStringList{"render", project, "1", Path("x.png"), "--scale", "2", "--zoom", "2"},
          QStringList{"render", project, "1", Path("x.png"), "--scale", "nan"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ExpectUsageError(RunCli(arguments));
        // Checks after every run that neither x.gif nor x.png was created.
        EXPECT_FALSE(QFile::exists(Path("x.gif")) || QFile::exists(Path("x.png")));
    }
}

TEST_F(ScaleCli, InfoShowsTheSmoothSetting)
{
    for (const bool smooth : {true, false}) {
        const QString project = Path(smooth ? "smooth.klt" : "pixel.klt");
        const CliResult json = RunCli({"info", "--json", project});
        ASSERT_EQ(json.ExitCode, 0) << json.Err.constData();
        // The default passed to toBool is the opposite of the expected value, so a missing
        // "smooth" key fails. info reports version 4 for the smooth project and 3 for the pixel
        // one.
        EXPECT_EQ(Json(json.Out)["smooth"].toBool(!smooth), smooth);
        EXPECT_EQ(Json(json.Out)["version"].toInt(), smooth ? 4 : 3);
        const CliResult text = RunCli({"info", project});
        // The newlines on both sides make the setting match only as a whole line of the text
        // output.
        EXPECT_TRUE(text.Out.contains(smooth ? "\nsmooth lines: on\n" : "\nsmooth lines: off\n")) << text.Out.constData();
    }
}

TEST(StyledTypesCli, InfoJsonShowsSegmentStylesAndFills)
{
    QTemporaryDir dir;
    TFigureType type;
    // Builds a figure type with a line segment and a circle segment. Only segment 1 is styled:
    // colour 0x123456, opacity 40, inside Empty. One fill covers handles 0, 1 and 2.
    type.AddSegment(0, skLine, 30, 2, 0.0, false, 0);
    type.AddSegment(1, skCircle, 10, 2, 1.0, false, 0);
    TSegmentStyle& head = type.Styles.Edit(1, type.SegmentCount);
    head.HasColor = true;
    head.Color = 0x123456;
    head.Opacity = 40;
    head.Inside = TCircleInside::Empty;
    type.Styles.Fills.push_back(TFill{{0, 1, 2}, 0xABCDEF, 70});
    const QString path = dir.filePath("flag.stk");
    type.SaveToFile(path);
    const CliResult run = RunCli({"info", "--json", path});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.constData();
    const QJsonObject json = Json(run.Out);
    // The saved .stk file reports version 2.
    EXPECT_EQ(json["version"].toInt(), 2);
    const QJsonArray segments = json["segments"].toArray();
    ASSERT_EQ(segments.size(), 2);
    // The unstyled segment 0 reports the defaults: a null colour, opacity 100 and inside "white".
    EXPECT_TRUE(segments[0].toObject()["color"].isNull());
    EXPECT_EQ(segments[0].toObject()["opacity"].toInt(), 100);
    EXPECT_EQ(segments[0].toObject()["inside"].toString(), "white");
    EXPECT_EQ(segments[1].toObject()["color"].toInt(), 0x123456);
    EXPECT_EQ(segments[1].toObject()["opacity"].toInt(), 40);
    EXPECT_EQ(segments[1].toObject()["inside"].toString(), "empty");
    const QJsonArray fills = json["fills"].toArray();
    ASSERT_EQ(fills.size(), 1);
    EXPECT_EQ(fills[0].toObject()["handles"].toArray(), (QJsonArray{0, 1, 2}));
    EXPECT_EQ(fills[0].toObject()["color"].toInt(), 0xABCDEF);
    EXPECT_EQ(fills[0].toObject()["opacity"].toInt(), 70);
}
