// The frame source, the video timing and what the video, animated PNG and WebP exports leave
// on disk when they are cancelled or fail. Their files are decoded by independent decoders in
// tests/cli/ExportFormatsCliTest.cpp.

#include "core/KeltoError.h"
#include "export/ApngExport.h"
#include "export/ExportFormats.h"
#include "export/FrameSource.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Each frame moves the Stickman 3 pixels further right, and its repeat count is taken from
// repeats.
void FillFrames(TProject& project, const std::vector<uint16_t>& repeats)
{
    for (size_t i = 0; i < repeats.size(); ++i) {
        TFigures frame;
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[0].MoveBy({3.0f * static_cast<float>(i), 0});
        project.AppendFrame(frame, repeats[i]);
    }
}

// Each new format's export with default options, behind one signature.
struct TFormatCase {
    // The output file name. It is also used as the parameterised test name, after its dot is
    // replaced.
    const char* Name;
    std::function<TExportResult(const TProject&, const QString&, const TExportProgress&)> Export;
};

const std::vector<TFormatCase>& FormatCases()
{
    // Each case calls its exporter with default options ({}) and forwards the progress callback.
    static const std::vector<TFormatCase> cases{
        {"walk.mp4", [](auto& p, auto& f, auto& g) { return ExportVideo(p, f, TVideoCodec::H264, {}, g); }},
        {"walk.webm", [](auto& p, auto& f, auto& g) { return ExportVideo(p, f, TVideoCodec::Vp9, {}, g); }},
        {"walk.png", [](auto& p, auto& f, auto& g) { return ExportApng(p, f, {}, g); }},
        {"walk.webp", [](auto& p, auto& f, auto& g) { return ExportWebP(p, f, {}, g); }},
    };
    return cases;
}

class FormatsTest : public ::testing::TestWithParam<TFormatCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        project.AnimationWidth = 41;
        project.AnimationHeight = 33;
    }
    QString Path(const QString& name) const { return folder.filePath(name); }
    // Hidden files are listed too, so a leftover hidden temporary file would show up in the
    // checks.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir folder;
    TProject project;
};

}  // namespace

// --- timing ----------------------------------------------------------------------------------

TEST(VideoRate, IsThePlaybackRateCappedAtSixtyOrALowerChoice)
{
    // Interval is the frame interval in milliseconds. Fps 0 means no chosen rate, and Expected is
    // a rate numerator and denominator.
    struct Case {
        int Interval;
        int Fps;
        TVideoRate Expected;
    };
    // 1000 / 30 is kept as the fraction 100/3, and 1000 / 17 as 1000/17. Intervals of 16 ms and
    // below exceed 60 fps and give 60/1. A chosen fps applies only when lower: 10 wins over 20,
    // while 25 does not.
    const Case cases[] = {
        {50, 0, {20, 1}},    {40, 0, {25, 1}},   {30, 0, {100, 3}},  {17, 0, {1000, 17}},
        {16, 0, {60, 1}},    {1, 0, {60, 1}},    {100, 0, {10, 1}},  {50, 10, {10, 1}},
        {50, 25, {20, 1}},   {50, 20, {20, 1}},  {1, 30, {30, 1}},   {30, 60, {100, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VideoRate(c.Interval, c.Fps), c.Expected) << c.Interval << " ms, fps " << c.Fps;
}

TEST(VideoFramesBefore, CountsTheFramesThatStartBeforeATime)
{
    // At 100/3 frames per second frame n starts at 30 n milliseconds.
    const TVideoRate rate{100, 3};
    // Frame n starts at 30 n ms. Before 0 none has started, and both 1 and 30 ms see only frame 0,
    // because 30 is not before 30. 31 ms also sees frame 1.
    EXPECT_EQ(VideoFramesBefore(0, rate), 0);
    EXPECT_EQ(VideoFramesBefore(1, rate), 1);
    EXPECT_EQ(VideoFramesBefore(30, rate), 1);
    EXPECT_EQ(VideoFramesBefore(31, rate), 2);
    // Capped at 60: frames of 10 ms (repeats 1, 1, 4) give output frames at 0, 16.7, 33.3,
    // 50 ms: the second stored frame [10, 20) starts none of them and is skipped.
    const TVideoRate sixty{60, 1};
    // Stored frames of 10 ms each span one 60 fps output frame here: [0, 10) holds the 0 ms frame,
    // and [10, 20) holds the one at 16.7 ms.
    EXPECT_EQ(VideoFramesBefore(10, sixty) - VideoFramesBefore(0, sixty), 1);
    EXPECT_EQ(VideoFramesBefore(20, sixty) - VideoFramesBefore(10, sixty), 1);
    EXPECT_EQ(VideoFramesBefore(10, sixty), VideoFramesBefore(17, sixty) - 1);
    // Output frames at 0, 16.7, 33.3 and 50 ms all start before 60 ms.
    EXPECT_EQ(VideoFramesBefore(60, sixty), 4);
    // A long animation does not overflow: 65535 repeats of 100 ms for 10,000 frames.
    EXPECT_EQ(VideoFramesBefore(int64_t(65535) * 100 * 10000, sixty), int64_t(65535) * 6 * 10000);
}

TEST(VideoCrf, RunsFromTheCodecsWorstToLossless)
{
    // Quality 0 maps to the codec's worst CRF (51 for H.264, 63 for VP9), and quality 100 maps to
    // 0.
    EXPECT_EQ(VideoCrf(TVideoCodec::H264, 0), 51);
    EXPECT_EQ(VideoCrf(TVideoCodec::H264, 100), 0);
    EXPECT_EQ(VideoCrf(TVideoCodec::H264, TVideoOptions::DefaultQuality), 18);
    EXPECT_EQ(VideoCrf(TVideoCodec::Vp9, 0), 63);
    EXPECT_EQ(VideoCrf(TVideoCodec::Vp9, TVideoOptions::DefaultQuality), 22);
}

TEST(ExportFormats, AreFoundByTheExtensionInAnyCase)
{
    // Matching ignores case, and .png selects the animated PNG export. A name with no dot before
    // mp4 has no extension and yields nullopt.
    EXPECT_EQ(ExportFormatOfPath("a/walk.GIF"), TExportFormat::Gif);
    EXPECT_EQ(ExportFormatOfPath("walk.webm"), TExportFormat::WebM);
    EXPECT_EQ(ExportFormatOfPath("walk.Png"), TExportFormat::Apng);
    EXPECT_EQ(ExportFormatOfPath("walk.webp"), TExportFormat::WebP);
    EXPECT_EQ(ExportFormatOfPath("walk.mp4"), TExportFormat::Mp4);
    EXPECT_EQ(ExportFormatOfPath("walk.bmp"), TExportFormat::Bitmaps);
    EXPECT_EQ(ExportFormatOfPath("walk.klt"), std::nullopt);
    EXPECT_EQ(ExportFormatOfPath("walkmp4"), std::nullopt);
}

// --- the frame source --------------------------------------------------------------------------

TEST(FrameSource, GivesEveryFrameInOrderWithItsPlaybackTime)
{
    TProject project;
    project.AnimationWidth = 30;
    project.AnimationHeight = 20;
    // Each repeat lasts 40 ms here. Repeats 1, 3 and 2 give durations 40, 120 and 80, starting at
    // 0, 40 and 160, for a total of 240.
    project.FrameRate = 40;
    FillFrames(project, {1, 3, 2});
    TFrameSource frames(project);
    EXPECT_EQ(frames.TotalMs(), 240);
    std::vector<std::vector<int64_t>> seen;
    // Next returns false once the last frame has been given, and keeps returning false after that.
    while (frames.Next())
        seen.push_back({frames.Index(), frames.StartMs(), frames.DurationMs()});
    EXPECT_EQ(seen, (std::vector<std::vector<int64_t>>{{0, 0, 40}, {1, 40, 120}, {2, 160, 80}}));
    EXPECT_FALSE(frames.Next());
}

TEST(FrameSource, DrawsOnOneCanvasThatIsNotCleared)
{
    // A background picture smaller than the canvas leaves the earlier frame's pixels beside it,
    // as the editor's canvas does.
    TProject project;
    project.AnimationWidth = 30;
    project.AnimationHeight = 20;
    FillFrames(project, {1, 1});
    // A 10 x 10 blue background on the 30 x 20 canvas, used only by frame 1, which also has its
    // figure removed.
    QImage small(10, 10, QImage::Format_RGB32);
    small.fill(Qt::blue);
    auto image = std::make_unique<TImageGeneral>();
    image->SetBitmap(small);
    project.AddBackground(std::move(image), QStringLiteral("small.bmp"));
    project.Frames[1].BackgroundIndex = 1;
    project.Frames[1].Items.clear();

    TFrameSource frames(project);
    ASSERT_TRUE(frames.Next());
    const QImage first = frames.Image().copy();
    ASSERT_TRUE(frames.Next());
    EXPECT_EQ(frames.Image().pixel(5, 5), qRgb(0, 0, 255));
    // Everything right of the 10-pixel background still holds frame 0's pixels.
    EXPECT_EQ(frames.Image().copy(10, 0, 20, 20), first.copy(10, 0, 20, 20));
}

TEST(FrameSource, RefusesAProjectWithoutFrames)
{
    TProject project;
    // Construction alone throws, so an exporter using the source cannot start on an empty project.
    EXPECT_THROW(TFrameSource{project}, KeltoError);
}

// --- cancel and failure, for each format ------------------------------------------------------

TEST_P(FormatsTest, WritesTheFileWhole)
{
    // Only the target file may remain, and it must not be empty.
    FillFrames(project, {1, 2, 1});
    EXPECT_EQ(GetParam().Export(project, Path(GetParam().Name), {}), TExportResult::Written);
    EXPECT_EQ(Files(), QStringList{GetParam().Name});
    EXPECT_GT(QFileInfo(Path(GetParam().Name)).size(), 0);
}

TEST_P(FormatsTest, CancelLeavesNothingAndKeepsAnExistingFile)
{
    FillFrames(project, {1, 2, 1, 1});
    const QString path = Path(GetParam().Name);
    int calls = 0;
    // Returns true for frame 0 and false for frame 1, so the export stops after the second call,
    // with the frame count of 4 reported each time.
    const TExportProgress cancelAtSecond = [&](int frame, int frameCount) {
        ++calls;
        EXPECT_EQ(frameCount, 4);
        return frame < 1;
    };
    EXPECT_EQ(GetParam().Export(project, path, cancelAtSecond), TExportResult::Cancelled);
    EXPECT_EQ(calls, 2);
    // Nothing, not even a hidden temporary file, may remain after the cancel.
    EXPECT_TRUE(Files().isEmpty()) << Files().join(' ').toStdString();

    // A file already at the target must survive a cancelled export with its bytes unchanged.
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    EXPECT_EQ(GetParam().Export(project, path, cancelAtSecond), TExportResult::Cancelled);
    EXPECT_EQ(Files(), QStringList{GetParam().Name});
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST_P(FormatsTest, FailuresAreReportedAndLeaveNothing)
{
    // No frames, and a folder that does not exist.
    EXPECT_THROW(GetParam().Export(project, Path(GetParam().Name), {}), KeltoError);
    // After the empty-project failure, one frame is added so that only the missing folder can
    // cause the second failure.
    FillFrames(project, {1});
    EXPECT_THROW(GetParam().Export(project, Path(QStringLiteral("missing/") + GetParam().Name), {}), KeltoError);
    EXPECT_TRUE(Files().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(NewFormats, FormatsTest, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) {
                             // "walk.mp4" becomes "walk_mp4". The dot is replaced because gtest
                             // test names allow only letters, digits and underscores.
                             QString name = QString::fromLatin1(info.param.Name);
                             return name.replace(QLatin1Char('.'), QLatin1Char('_')).toStdString();
                         });

TEST(ExportOptions, OutOfRangeValuesAreRefusedBeforeAnythingIsWritten)
{
    QTemporaryDir folder;
    TProject project;
    FillFrames(project, {1});
    TVideoOptions video;
    // Quality runs to 100 at most, and 101 is refused. Fps 61 is refused, matching the 60 cap of
    // VideoRate. WebP quality -1 is below its range.
    video.Quality = 101;
    EXPECT_THROW(ExportVideo(project, folder.filePath("a.mp4"), TVideoCodec::H264, video), KeltoError);
    video = {};
    video.Fps = 61;
    EXPECT_THROW(ExportVideo(project, folder.filePath("a.webm"), TVideoCodec::Vp9, video), KeltoError);
    TWebPOptions webp;
    webp.Quality = -1;
    EXPECT_THROW(ExportWebP(project, folder.filePath("a.webp"), webp), KeltoError);
    // Every refusal happens before any file is created in the folder.
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}
