// kelto-cli's video, animated PNG and WebP exports, decoded by independent decoders: the ffprobe
// and ffmpeg tools and Pillow. Their pictures are compared with `kelto-cli render` of the
// stored frame each one shows.

#include "core/FileIO.h"
#include "images/ImageGeneral.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct TRun {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

TRun RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << program.toStdString();
    TRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

TRun RunCli(const QStringList& arguments) { return RunProgram(QStringLiteral(KELTO_CLI_PATH), arguments); }

QJsonObject Json(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    EXPECT_TRUE(document.isObject()) << text.constData();
    return document.object();
}

// Peak signal-to-noise ratio of `decoded` (cut to the reference's size) against `reference`,
// over the red, green and blue samples; infinity for equal pictures.
double Psnr(const QImage& decoded, const QImage& reference)
{
    double squares = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) {
            const QRgb a = decoded.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            for (const int d : {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)})
                squares += double(d) * d;
        }
    const double mse = squares / (3.0 * reference.width() * reference.height());
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 3, y * 4, 90));
    return image;
}

// Three stored frames of 81 x 61 (odd on both sides) at 40 ms per repeat with repeats 1, 3
// and 2: coloured Stickmen, the middle frame on a picture.
void FillProject(TProject& project)
{
    project.AnimationWidth = 81;
    project.AnimationHeight = 61;
    project.FrameRate = 40;
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(Gradient(81, 61));
    project.AddBackground(std::move(picture), QStringLiteral("sky.bmp"));
    const uint16_t repeats[] = {1, 3, 2};
    const TColor colours[] = {0x000000, 0x404040, 0x2A7FD4};
    for (int i = 0; i < 3; ++i) {
        TFigures frame;
        frame.BackgroundIndex = i == 1 ? 1 : 0;
        TFigure figure = project.NewFigure(TFigureTypeList::StickmanSlot);
        figure.MoveBy({12.0f * static_cast<float>(i - 1), 0});
        figure.Color = colours[i];
        frame.Items.push_back(figure);
        project.AppendFrame(frame, repeats[i]);
    }
}

class ExportFormatsCli : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TProject project;
        FillProject(project);
        WriteFileAtomically(Path("walk.klt"), ProjectFileBytes(project));
        for (int k = 1; k <= 3; ++k) {
            const QString name = Path(QStringLiteral("render%1.png").arg(k));
            ASSERT_EQ(RunCli({"render", Path("walk.klt"), QString::number(k), name}).ExitCode, 0);
            renders.push_back(QImage(name).convertToFormat(QImage::Format_RGB32));
        }
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Exports walk.klt to `name` with the options; the run must succeed silently.
    void Export(const QString& name, const QStringList& options)
    {
        const TRun run = RunCli(QStringList{"export", Path("walk.klt"), Path(name)} + options);
        ASSERT_EQ(run.ExitCode, 0) << run.Err.constData();
        EXPECT_TRUE(run.Out.isEmpty() && run.Err.isEmpty()) << run.Err.constData();
    }

    // The frames of a decoded file, as PNG files a decoder wrote into `folder`.
    static std::vector<QImage> Frames(const QString& folder, const QString& pattern, int count, int width = 1)
    {
        std::vector<QImage> frames;
        for (int n = 0; n < count; ++n)
            frames.push_back(QImage(QDir(folder).filePath(pattern.arg(n, width, 10, QLatin1Char('0'))))
                                 .convertToFormat(QImage::Format_RGB32));
        return frames;
    }

    QTemporaryDir dir;
    std::vector<QImage> renders;  // stored frames 1..3 as `kelto-cli render` draws them
};

}  // namespace

TEST_F(ExportFormatsCli, VideoPlaysAtThePlaybackRateWithEveryFrameCloseToTheRender)
{
    struct Case {
        QString Name;
        QStringList Options;
        QString Codec;
        QString Rate;
        std::vector<int> Shown;  // the stored frame each output frame shows
    };
    const std::vector<Case> cases = {
        // 40 ms a repeat: 25 frames a second, one per repeat.
        {"walk.mp4", {}, "h264", "25/1", {0, 1, 1, 1, 2, 2}},
        {"walk.webm", {}, "vp9", "25/1", {0, 1, 1, 1, 2, 2}},
        // Ten frames a second sample playback at 0, 100 and 200 ms.
        {"slow.mp4", {"--fps", "10"}, "h264", "10/1", {0, 1, 2}},
        {"best.webm", {"--quality=100", "--fps", "25"}, "vp9", "25/1", {0, 1, 1, 1, 2, 2}},
    };
    // 4:2:0 video keeps colour at half the resolution, so thin coloured lines blur into their
    // surroundings at any quality. The quality is judged against the render as it comes out of
    // that reduction alone (FFmpeg's own conversion there and back, padded with white as the
    // export pads); black on white also against the render itself.
    std::vector<QImage> halfColour;
    for (int k = 1; k <= 3; ++k) {
        const QString name = Path(QStringLiteral("half%1.png").arg(k));
        const TRun run = RunProgram("ffmpeg", {"-v", "error", "-i", Path(QStringLiteral("render%1.png").arg(k)), "-vf",
                                               "pad=82:62:0:0:white,format=yuv420p,format=rgb24", name});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.constData();
        halfColour.push_back(QImage(name).convertToFormat(QImage::Format_RGB32));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        Export(c.Name, c.Options);
        const TRun probe = RunProgram("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                           "stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate",
                                           "-of", "json", Path(c.Name)});
        ASSERT_EQ(probe.ExitCode, 0) << probe.Err.constData();
        const QJsonArray streams = Json(probe.Out)["streams"].toArray();
        ASSERT_EQ(streams.size(), 1);
        const QJsonObject stream = streams[0].toObject();
        EXPECT_EQ(stream["codec_name"].toString(), c.Codec);
        EXPECT_EQ(stream["pix_fmt"].toString(), "yuv420p");
        // Padded with white to even sides, not cropped.
        EXPECT_EQ(stream["width"].toInt(), 82);
        EXPECT_EQ(stream["height"].toInt(), 62);
        EXPECT_EQ(stream["r_frame_rate"].toString(), c.Rate);
        EXPECT_EQ(stream["nb_read_frames"].toString().toInt(), static_cast<int>(c.Shown.size()));

        QTemporaryDir decoded;
        const TRun frames = RunProgram("ffmpeg", {"-v", "error", "-i", Path(c.Name), "-vsync", "0", "-pix_fmt", "rgb24",
                                                  "-start_number", "0", decoded.filePath("v%03d.png")});
        ASSERT_EQ(frames.ExitCode, 0) << frames.Err.constData();
        const std::vector<QImage> pictures = Frames(decoded.path(), QStringLiteral("v%1.png"), int(c.Shown.size()), 3);
        for (size_t n = 0; n < c.Shown.size(); ++n) {
            SCOPED_TRACE(n);
            const QImage& picture = pictures[n];
            ASSERT_EQ(picture.size(), QSize(82, 62));
            const size_t k = size_t(c.Shown[n]);
            EXPECT_GE(Psnr(picture, halfColour[k]), 35.0);
            if (k == 0) {
                EXPECT_GE(Psnr(picture, renders[k]), 35.0);  // black on white loses nothing to 4:2:0
                EXPECT_EQ(picture.pixel(81, 61), qRgb(255, 255, 255));
            }
        }
    }
    // The MP4's index comes before the video data, so browsers play while loading.
    const QByteArray mp4 = ReadWholeFile(Path("walk.mp4"));
    EXPECT_LT(mp4.indexOf("moov"), mp4.indexOf("mdat"));
}

TEST_F(ExportFormatsCli, AnimatedImagesKeepEveryFrameAndItsDurationAndLoopForever)
{
    struct Case {
        QString Name;
        QStringList Options;
        QString Format;
        double MinPsnr;  // infinity: every pixel exact
    };
    const std::vector<Case> cases = {
        {"walk.png", {}, "PNG", INFINITY},
        {"best.png", {"--best"}, "PNG", INFINITY},
        {"walk.webp", {}, "WEBP", INFINITY},
        {"lossy.webp", {"--lossy", "--quality", "80"}, "WEBP", 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        Export(c.Name, c.Options);
        QTemporaryDir decoded;
        const TRun pillow = RunProgram("/usr/bin/python3", {QStringLiteral(KELTO_DECODE_SCRIPT), Path(c.Name), decoded.path()});
        ASSERT_EQ(pillow.ExitCode, 0) << pillow.Err.constData();
        const QJsonObject info = Json(pillow.Out);
        EXPECT_EQ(info["format"].toString(), c.Format);
        EXPECT_EQ(info["width"].toInt(), 81);
        EXPECT_EQ(info["height"].toInt(), 61);
        EXPECT_EQ(info["loop"].toInt(-1), 0);
        ASSERT_EQ(info["frames"].toInt(), 3);
        std::vector<double> durations;
        for (const QJsonValue duration : info["durations"].toArray())
            durations.push_back(duration.toDouble());
        EXPECT_EQ(durations, (std::vector<double>{40, 120, 80}));
        const std::vector<QImage> pictures = Frames(decoded.path(), QStringLiteral("frame%1.png"), 3);
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            if (std::isinf(c.MinPsnr))
                EXPECT_EQ(pictures[k], renders[k]);
            else
                EXPECT_GE(Psnr(pictures[k], renders[k]), c.MinPsnr);
        }
    }
}

TEST_F(ExportFormatsCli, OptionsMustFitTheFormat)
{
    struct Case {
        QString Name;
        QStringList Options;
        QString Error;
    };
    const std::vector<Case> cases = {
        {"a.mp4", {"--lossy"}, "--lossy applies to .webp, not to"},
        {"a.png", {"--quality", "50"}, "--quality applies to .mp4, .webm, .webp, not to"},
        {"a.webp", {"--quality", "50"}, "--quality applies to a lossy WebP"},
        {"a.webm", {"--delay", "5"}, "--delay applies to .gif, not to"},
        {"a.gif", {"--fps", "5"}, "--fps applies to .mp4, .webm, not to"},
        {"a.mp4", {"--fps", "61"}, "--fps takes a whole number from 1 to 60"},
        // walk.klt plays at 40 ms a frame: more than 25 frames a second are refused, not ignored.
        {"a.mp4", {"--fps", "26"}, "--fps 26 is above the animation's playback rate of 25 frames a second"},
        {"a.mp4", {"--quality", "101"}, "--quality takes a whole number from 0 to 100"},
        {"a.avi", {}, "the export target must end in .gif, .bmp, .mp4, .webm, .png, .webp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error.toStdString());
        const TRun run = RunCli(QStringList{"export", Path("walk.klt"), Path(c.Name)} + c.Options);
        EXPECT_EQ(run.ExitCode, 2);
        EXPECT_TRUE(QString::fromUtf8(run.Err).contains(c.Error)) << run.Err.constData();
        EXPECT_FALSE(QFileInfo::exists(Path(c.Name)));
    }
}

TEST_F(ExportFormatsCli, HelpListsTheFormatsAndTheirOptions)
{
    const TRun run = RunCli({"help"});
    ASSERT_EQ(run.ExitCode, 0);
    for (const char* text : {"OUT.mp4|OUT.webm [--quality N] [--fps N]", "OUT.png [--best]", "OUT.webp [--lossy"})
        EXPECT_TRUE(run.Out.contains(text)) << text;
}
