/*
 * Exercises the GIF and BMP exporters through their public functions: GIF delays and extensions,
 * the quantised cube palette, shrinking, merging of duplicate frames, and how cancel, failure and
 * bad options leave the disk. Most tests use the ExportTest fixture, which gives an 80 x 100
 * project and an empty temporary folder whose file list shows what an export left behind.
 * StickmanFrame and FillFrames build frames that differ only by a horizontal offset. This lets
 * merge and crop results be predicted. Files are read back with TGIFImage or the BMP reader and
 * compared with RenderFrame output.
 */
#include "export/Export.h"

#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "figure/FigureType.h"
#include "gif/GIFColorReduction.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A frame with one Stickman whose root lies `dx` pixels right of the canvas centre.
TFigures StickmanFrame(const TProject& project, float dx)
{
    // The figure is created at the canvas centre. Only MoveBy shifts it, so frames built with
    // different dx differ only in position.
    TFigures frame;
    frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
    frame[0].MoveBy({dx, 0});
    return frame;
}

// A small project whose frames show the Stickman at the given offsets, with the given repeats.
void FillFrames(TProject& project, const std::vector<float>& offsets, const std::vector<uint16_t>& repeats = {})
{
    // Frames beyond the end of repeats get a repeat of 1, so FillFrames(project, {0, 10}) gives
    // two single frames.
    for (size_t i = 0; i < offsets.size(); ++i)
        project.AppendFrame(StickmanFrame(project, offsets[i]), i < repeats.size() ? repeats[i] : 1);
}

// Turns off merging, cropping and the shared palette, so every project frame becomes its own
// full-size GIF frame with its own colour table. Only the delay is set.
TGifOptions NoOptimizations(int delay = 1)
{
    TGifOptions options;
    options.Delay = delay;
    options.Merge = false;
    options.Crop = false;
    options.Palette = false;
    return options;
}

std::vector<int> Delays(const TGIFImage& image)
{
    std::vector<int> delays;
    for (int i = 0; i < image.FrameCount(); ++i)
        delays.push_back(image.Frame(i).Delay());
    return delays;
}

// Lists only files, sorted by name, so tests can compare the whole folder contents with an exact
// list.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A temporary folder that could not be created would make every file check below
        // meaningless.
        ASSERT_TRUE(folder.isValid());
        project.AnimationWidth = 80;
        project.AnimationHeight = 100;
    }
    QString Path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    TProject project;
};

}  // namespace

// --- GIF ---------------------------------------------------------------------------------

TEST(GifFrameDelay, IsRepeatTimesDelayClampedToSixteenBits)
{
    // Each case is repeat count, base delay and the expected GIF delay.
    struct Case {
        int repeat, delay, expected;
    };
    const Case cases[] = {
        {1, 7, 7}, {3, 7, 21}, {2, 7, 14}, {1, 65535, 65535}, {2, 32768, 65535}, {65535, 1000000, 65535}, {1, 1, 1},
    };
    // 2 x 32768 = 65536 is one past the 16-bit maximum and gives 65535. 65535 x 1000000 exceeds
    // the 32-bit int range and also gives 65535.
    for (const Case& c : cases)
        EXPECT_EQ(GifFrameDelay(c.repeat, c.delay), c.expected) << c.repeat << " x " << c.delay;
}

// AddGifFrame returns the index of the frame it appended, and the first call also sets the logical
// screen to the bitmap's 4 x 3.
TEST(AddGifFrame, FrameZeroGetsTheLoopBlockThenTheGraphicControl)
{
    TGIFImage image;
    QImage bitmap = NewCanvas(4, 3);
    EXPECT_EQ(AddGifFrame(image, bitmap, 9), 0);
    EXPECT_EQ(AddGifFrame(image, bitmap, 11), 1);

    const TGIFSubImage& first = image.Frame(0);
    ASSERT_EQ(first.Extensions().size(), 2u);
    // On frame 0 the Netscape loop extension comes first, with LoopCount 0. The graphic control is
    // the second extension and is the one GraphicControl returns.
    const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(first.Extensions()[0].get());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 0);
    ASSERT_NE(first.GraphicControl(), nullptr);
    EXPECT_EQ(first.GraphicControl(), first.Extensions()[1].get());
    EXPECT_EQ(first.Delay(), 9);
    EXPECT_FALSE(first.Transparent());
    EXPECT_EQ(first.GraphicControl()->Disposal(), 0);

    const TGIFSubImage& second = image.Frame(1);
    // Later frames carry only their graphic control, no loop block.
    ASSERT_EQ(second.Extensions().size(), 1u);
    EXPECT_EQ(second.Delay(), 11);
    EXPECT_EQ(image.Header.Width, 4);
    EXPECT_EQ(image.Header.Height, 3);
}

TEST_F(ExportTest, DelaysAreRepeatTimesDelay)
{
    // Repeats 1, 3 and 2 with delay 7 give 7, 3 x 7 = 21 and 2 x 7 = 14.
    FillFrames(project, {0, 10, 20}, {1, 3, 2});
    const auto image = BuildGif(project, NoOptimizations(7));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Delays(*image), (std::vector<int>{7, 21, 14}));
    // Without the palette option every frame keeps its own 256-entry table.
    EXPECT_EQ(image->Frame(2).ColorMap.ColorCount(), 256);
}

// The frames of a loaded project hold no handles until the editor poses them: drawing and
// exporting derive them, exactly as the project that was saved holds them, and pose nothing.
TEST_F(ExportTest, ALoadedProjectDrawsAndExportsAsTheProjectItWasSavedFrom)
{
    // Six frames, each with two Stickmen. The second is rotated at segment 3 by 0.4 i, scaled from
    // 0.5 to 1.75 and coloured 0 or 0x0000FF in turn. Repeats cycle through 1, 2, 3.
    for (int i = 0; i < 6; ++i) {
        TFigures frame = StickmanFrame(project, 10.0f * i - 25);
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[1].RotateSegment(project.FigureTypes, 3, 0.4 * i);
        frame[1].SetScale(project.FigureTypes, 0.5f + 0.25f * static_cast<float>(i));
        frame[1].Color = 0x0000FFu * static_cast<TColor>(i % 2);
        project.AppendFrame(frame, static_cast<uint16_t>(1 + i % 3));
    }
    // Round-trips the project through its file bytes, so the loaded copy has only what the file
    // format stores.
    const auto loaded = LoadProjectFromBytes(ProjectFileBytes(project), project.FrameRate);
    // Both zoom levels must draw identically, since each frame is rendered from the loaded
    // figures.
    for (size_t i = 0; i < project.Frames.size(); ++i)
        for (const float zoom : {1.0f, 0.5f})
            EXPECT_EQ(RenderFrame(*loaded, loaded->Frames[i], zoom), RenderFrame(project, project.Frames[i], zoom))
                << "frame " << i << " zoom " << zoom;

    // The default options exercise merge, crop and palette. NoOptimizations(3) writes every frame
    // whole. Both must give byte-identical files.
    for (const TGifOptions& options : {TGifOptions{}, NoOptimizations(3)}) {
        ASSERT_EQ(ExportGif(project, Path(QStringLiteral("built.gif")), options), TExportResult::Written);
        ASSERT_EQ(ExportGif(*loaded, Path(QStringLiteral("loaded.gif")), options), TExportResult::Written);
        EXPECT_EQ(ReadWholeFile(Path(QStringLiteral("loaded.gif"))), ReadWholeFile(Path(QStringLiteral("built.gif"))));
    }
    // Drawing and exporting must have left every loaded figure unposed.
    for (const TFigures& frame : loaded->Frames)
        for (const TFigure& figure : frame.Items)
            EXPECT_FALSE(figure.Posed());
}

TEST_F(ExportTest, WrittenGifShowsTheRenderedFramesInTheCubeColours)
{
    project.AnimationWidth = 200;
    project.AnimationHeight = 300;
    FillFrames(project, {-5, 0, 5});
    const QString path = Path(QStringLiteral("anim.gif"));
    ASSERT_EQ(ExportGif(project, path, TGifOptions{}), TExportResult::Written);

    TGIFImage read;
    read.LoadFromFile(path);
    ASSERT_EQ(read.FrameCount(), 3);
    EXPECT_EQ(read.Header.Width, 200);
    EXPECT_EQ(read.Header.Height, 300);
    EXPECT_TRUE(read.Frame(0).ColorMap.ColorCount() == 0);  // one global table

    // Frame 0 covers the screen; its colours are those of the quantised rendering.
    const QImage expected = QuantizeToCube(RenderFrame(project, project.Frames[0], 1.0f));
    // The first frame must span the whole 200-pixel width; later frames may be cropped.
    const TGIFSubImage& frame = read.Frame(0);
    ASSERT_EQ(frame.Width(), 200);
    // Every pixel index is looked up in the global table, since frame 0 has no table of its own.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            const TGIFColor c = read.GlobalColorMap().Color(frame.ScanLine(y)[x]);
            // The OR sets the alpha byte, so the quantised pixel matches qRgb, which is always
            // opaque.
            ASSERT_EQ(qRgb(c.Red, c.Green, c.Blue), expected.pixel(x, y) | 0xFF000000) << x << "," << y;
        }
    // Later frames are merged and cropped to the changed area.
    EXPECT_TRUE(read.Frame(1).Transparent());
    // Frame 1 differs from frame 0 only where the figure moved 5 pixels, so its cropped rectangle
    // is narrower and shorter than the canvas.
    EXPECT_LT(read.Frame(1).Width(), 200);
    EXPECT_LT(read.Frame(1).Height(), 300);
}

TEST_F(ExportTest, WrittenGifShowsAFixedPictureInTheCubeColours)
{
    // The expected colours are worked out by hand: each channel goes to the level
    // (value + 3) div 51, shown as 51 x level. The top three rows are a background picture whose
    // colours sit on both sides of the level thresholds; below it the canvas is white, with a
    // thick blob figure around (4, 6).
    struct Pixel {
        // given is the background pixel as stored; shown is the colour the GIF must display after
        // quantisation.
        QRgb given, shown;
    };
    // Worked thresholds with level (v + 3) div 51: 47 gives 50 div 51 = 0, shown as 0; 48 gives 1,
    // shown as 51. 251 gives 254 div 51 = 4, shown as 204; 252 gives 5, shown as 255.
    const Pixel rows[3][8] = {
        {{qRgb(47, 47, 47), qRgb(0, 0, 0)}, {qRgb(48, 48, 48), qRgb(51, 51, 51)},
         {qRgb(98, 0, 0), qRgb(51, 0, 0)}, {qRgb(99, 0, 0), qRgb(102, 0, 0)},
         {qRgb(149, 150, 0), qRgb(102, 153, 0)}, {qRgb(200, 201, 0), qRgb(153, 204, 0)},
         {qRgb(251, 252, 0), qRgb(204, 255, 0)}, {qRgb(255, 255, 255), qRgb(255, 255, 255)}},
        {{qRgb(0, 0, 48), qRgb(0, 0, 51)}, {qRgb(0, 0, 251), qRgb(0, 0, 204)},
         {qRgb(0, 0, 252), qRgb(0, 0, 255)}, {qRgb(128, 128, 128), qRgb(102, 102, 102)},
         {qRgb(3, 100, 200), qRgb(0, 102, 153)}, {qRgb(10, 250, 20), qRgb(0, 204, 0)},
         {qRgb(255, 0, 0), qRgb(255, 0, 0)}, {qRgb(0, 255, 255), qRgb(0, 255, 255)}},
        {{qRgb(1, 2, 3), qRgb(0, 0, 0)}, {qRgb(60, 110, 160), qRgb(51, 102, 153)},
         {qRgb(254, 48, 47), qRgb(255, 51, 0)}, {qRgb(97, 148, 199), qRgb(51, 102, 153)},
         {qRgb(44, 45, 46), qRgb(0, 0, 0)}, {qRgb(45, 46, 49), qRgb(0, 0, 51)},
         {qRgb(147, 150, 200), qRgb(102, 153, 153)}, {qRgb(220, 220, 220), qRgb(204, 204, 204)}},
    };
    QImage picture(8, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, rows[y][x].given);
    // The canvas is 8 x 9 while the picture is 8 x 3, so rows 3 to 8 show the white canvas below
    // it.
    project.AnimationWidth = 8;
    project.AnimationHeight = 9;
    auto background = std::make_unique<TImageGeneral>();
    background->SetBitmap(picture);
    project.AddBackground(std::move(background), QStringLiteral("levels.bmp"));
    auto blob = std::make_unique<TFigureType>();
    blob->AddSegment(0, skLine, 1, 5, 0.0, false, 0);
    project.FigureTypes.Add(std::move(blob), QStringLiteral("blob"));
    TFigures frame;
    // Index 1 selects the background just added.
    frame.BackgroundIndex = 1;
    frame.Items.push_back(project.NewFigure(2));  // root at the centre, (4, 4)
    // The figure's root moves from the centre (4, 4) down to (4, 6), the pixel checked below.
    frame[0].MoveBy({0, 2});
    // Quantised: red (130 + 3) div 51 = 2, or 102; green (20 + 3) div 51 = 0; blue (240 + 3) div
    // 51 = 4, or 204. This gives qRgb(102, 0, 204) below.
    frame[0].Color = 0x00F01482;  // red 130, green 20, blue 240
    project.AppendFrame(frame, 1);

    const QString path = Path(QStringLiteral("levels.gif"));
    ASSERT_EQ(ExportGif(project, path, TGifOptions{}), TExportResult::Written);
    TGIFImage read;
    read.LoadFromFile(path);
    ASSERT_EQ(read.FrameCount(), 1);
    const TGIFSubImage& shown = read.Frame(0);
    ASSERT_EQ(QSize(shown.Width(), shown.Height()), QSize(8, 9));
    auto colourAt = [&](int x, int y) {
        // ActiveColorMap is used because, with default options, the frame's indices may refer to a
        // local or to the global table.
        const TGIFColor c = shown.ActiveColorMap().Color(shown.ScanLine(y)[x]);
        return qRgb(c.Red, c.Green, c.Blue);
    };
    // Each picture pixel must show its hand-worked level colour.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(colourAt(x, y), rows[y][x].shown) << x << ", " << y;
    EXPECT_EQ(colourAt(4, 6), qRgb(102, 0, 204));
    // The corners of row 3 are below the picture and away from the figure, so they stay white.
    EXPECT_EQ(colourAt(0, 3), qRgb(255, 255, 255));
    EXPECT_EQ(colourAt(7, 3), qRgb(255, 255, 255));
}

// 506 / 3 = 168.67 and 362 / 3 = 120.67. Both are truncated, giving 168 x 120.
TEST_F(ExportTest, ShrinkUsesIntegerDivisionOfTheCanvas)
{
    project.AnimationWidth = 506;
    project.AnimationHeight = 362;
    FillFrames(project, {0});
    TGifOptions options;
    options.Shrink = 3;
    const auto image = BuildGif(project, options);
    EXPECT_EQ(image->Header.Width, 168);
    EXPECT_EQ(image->Header.Height, 120);
    EXPECT_EQ(image->Frame(0).Width(), 168);
}

// With a single frame there is nothing to merge or crop against. The frame stays 80 wide and
// opaque, with both extensions.
TEST_F(ExportTest, OneFrameKeepsLoopAndGraphicControlThroughTheOptimizations)
{
    FillFrames(project, {0});
    const auto image = BuildGif(project, TGifOptions{});
    ASSERT_EQ(image->FrameCount(), 1);
    EXPECT_EQ(image->Frame(0).Extensions().size(), 2u);
    EXPECT_EQ(image->Frame(0).Width(), 80);
    EXPECT_FALSE(image->Frame(0).Transparent());
}

// Delay 5: frame 0 lasts 5 and frame 1 lasts 2 x 5 = 10. Frame 2 (3 x 5 = 15) is dropped and its
// time is added to frame 1, giving 25.
TEST_F(ExportTest, DuplicateAfterATransparentFrameAddsItsDelay)
{
    // Frame 1 differs from frame 0 but shares the white background; frame 2 repeats frame 1.
    FillFrames(project, {0, 10, 10}, {1, 2, 3});
    TGifOptions options;
    options.Delay = 5;
    const auto image = BuildGif(project, options);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_EQ(Delays(*image), (std::vector<int>{5, 25}));
}

// Frame 0 lasts 2 x 5 = 10, and its dropped duplicate adds 3 x 5 = 15 for 25. Frame 2 keeps 5.
TEST_F(ExportTest, DuplicateOfFrameZeroKeepsItsTimeOnFrameZero)
{
    // Frame 0 is not transparent; the dropped duplicate's time still goes to it, so the
    // animation keeps its length.
    FillFrames(project, {0, 0, 10}, {2, 3, 1});
    TGifOptions options;
    options.Delay = 5;
    const auto image = BuildGif(project, options);
    ASSERT_EQ(image->FrameCount(), 2);
    EXPECT_FALSE(image->Frame(0).Transparent());
    EXPECT_EQ(Delays(*image), (std::vector<int>{25, 5}));
}

TEST_F(ExportTest, CancelDuringFrameFiveWritesNothingAndALaterExportWorks)
{
    FillFrames(project, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QString path = Path(QStringLiteral("anim.gif"));
    std::vector<int> reported;
    // The callback returns true for frames 0 to 3 and false at frame 4. The export then stops with
    // Cancelled, after the five calls recorded.
    const auto cancelAtFive = [&](int frame, int stepCount) {
        EXPECT_EQ(stepCount, 20);  // each frame is rendered twice
        reported.push_back(frame);
        return frame < 4;
    };
    EXPECT_EQ(ExportGif(project, path, TGifOptions{}, cancelAtFive), TExportResult::Cancelled);
    EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4}));
    // A cancelled GIF export leaves no file at all, not even a partial or temporary one.
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());

    EXPECT_EQ(ExportGif(project, path, TGifOptions{}, [](int, int) { return true; }), TExportResult::Written);
    // The folder holds exactly the target file afterwards, so the earlier cancel left nothing
    // behind.
    EXPECT_EQ(FilesIn(folder.path()), QStringList{"anim.gif"});
}

TEST_F(ExportTest, CancelAfterTheLastFrameLeavesTheExistingFile)
{
    FillFrames(project, {0, 1});
    const QString path = Path(QStringLiteral("anim.gif"));
    WriteFileAtomically(path, "old contents");
    // The callback refuses only at the last of the two frames, so the new file must still not
    // replace the old one.
    const auto cancelAtEnd = [](int frame, int frameCount) { return frame < frameCount - 1; };
    EXPECT_EQ(ExportGif(project, path, TGifOptions{}, cancelAtEnd), TExportResult::Cancelled);
    EXPECT_EQ(ReadWholeFile(path), QByteArray("old contents"));
}

TEST_F(ExportTest, FailedExportLeavesTheExistingFileIntact)
{
    // A canvas wider than a GIF frame can be fails while the frames are built.
    project.AnimationWidth = 70000;
    // The width of 70000 is beyond the 65535 a GIF dimension can hold.
    project.AnimationHeight = 10;
    FillFrames(project, {0});
    const QString path = Path(QStringLiteral("anim.gif"));
    WriteFileAtomically(path, "old contents");
    EXPECT_THROW(ExportGif(project, path, TGifOptions{}), KeltoError);
    EXPECT_EQ(ReadWholeFile(path), QByteArray("old contents"));
    // Only the old file remains, so the failed export leaves nothing else in the folder.
    EXPECT_EQ(FilesIn(folder.path()), QStringList{"anim.gif"});
}

TEST_F(ExportTest, AFullDiskIsNamedAsTheCause)
{
    // A file size limit refuses the rest of the data as a full disk does.
    FillFrames(project, {0, 1, 2, 3});
    const QString path = Path(QStringLiteral("anim.gif"));
    QString message;
    {
        // The limit holds only inside this block, so later tests write normally. The 200 bytes fit
        // none of the four-frame GIF.
        TFileSizeLimit limit(200);
        try {
            ExportGif(project, path, TGifOptions{});
        } catch (const KeltoError& error) {
            message = error.Message();
        }
    }
    EXPECT_EQ(message, QStringLiteral("cannot write anim.gif: File too large"));
    // The partly written output is removed once the write fails.
    EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
}

TEST_F(ExportTest, UnwritableTargetThrowsAndCreatesNothing)
{
    FillFrames(project, {0});
    // The missing subfolder is not created by either exporter. The entry list below counts folders
    // as well as files.
    EXPECT_THROW(ExportGif(project, Path(QStringLiteral("missing/anim.gif")), TGifOptions{}), KeltoError);
    EXPECT_THROW(ExportBitmaps(project, Path(QStringLiteral("missing/walk")), TBitmapOptions{}), KeltoError);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(ExportTest, RefusesEmptyProjectsAndOptionsOutOfRange)
{
    // An empty project is refused with the shared NoFramesMessage before any frame is built.
    try {
        BuildGif(project, TGifOptions{});
        FAIL() << "no frames accepted";
    } catch (const KeltoError& error) {
        EXPECT_EQ(error.Message(), NoFramesMessage);
    }
    EXPECT_THROW(ExportBitmaps(project, Path("walk"), TBitmapOptions{}), KeltoError);

    FillFrames(project, {0});
    // Delay must lie in 1 to 1000000 and shrink in 1 to 9. Each pair goes one step outside one of
    // those ranges.
    for (auto [delay, shrink] : {std::pair{0, 1}, {1000001, 1}, {1, 0}, {1, 10}}) {
        TGifOptions options;
        options.Delay = delay;
        options.Shrink = shrink;
        EXPECT_THROW(BuildGif(project, options), KeltoError) << delay << " " << shrink;
    }
    // Width 8 with shrink 9 gives 8 / 9 = 0 pixels, which is refused even though 9 is an allowed
    // shrink.
    project.AnimationWidth = 8;
    TGifOptions options;
    options.Shrink = 9;
    EXPECT_THROW(BuildGif(project, options), KeltoError);
}

TEST_F(ExportTest, DelayAndShrinkAreAcceptedUpToTheirLimitsAndRefusedBeyond)
{
    // Repeats 1 and 2 make the second frame's delay twice the first, until the 65535 clamp makes
    // both equal.
    FillFrames(project, {0, 10}, {1, 2});  // 80 x 100
    struct Case {
        int delay, shrink;
        bool accepted;
        QSize screen;
        std::vector<int> delays;
    };
    // Delay 1000000 clamps both frames to 65535. Shrink 9 gives 80 / 9 = 8 by 100 / 9 = 11.
    const Case cases[] = {
        {1, 1, true, {80, 100}, {1, 2}},
        {0, 1, false, {}, {}},
        {1000000, 1, true, {80, 100}, {65535, 65535}},
        {1000001, 1, false, {}, {}},
        {1, 9, true, {8, 11}, {1, 2}},
        {1, 0, false, {}, {}},
        {1, 10, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", shrink " << c.shrink);
        TGifOptions options = NoOptimizations(c.delay);
        options.Shrink = c.shrink;
        const QString path = Path(QStringLiteral("limits.gif"));
        // Removing the file first lets a refused case check that no file was created.
        QFile::remove(path);
        if (!c.accepted) {
            EXPECT_THROW(ExportGif(project, path, options), KeltoError);
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        ASSERT_EQ(ExportGif(project, path, options), TExportResult::Written);
        TGIFImage image;
        image.LoadFromFile(path);
        EXPECT_EQ(QSize(image.Header.Width, image.Header.Height), c.screen);
        EXPECT_EQ(Delays(image), c.delays);
    }
}

// --- Bitmaps -----------------------------------------------------------------------------

TEST(BitmapFrameNumber, PadsToTheDigitsOfTheHighestIndex)
{
    // The width is the digit count of frameCount - 1. For example, 11 frames end at index 10, so 9
    // becomes "09". 1001 frames end at 1000, so 5 becomes "0005".
    struct Case {
        int frame, frameCount;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1, "0"},    {0, 3, "0"},    {2, 3, "2"},    {0, 10, "0"},     {9, 10, "9"},     {0, 11, "00"},
        {9, 11, "09"},  {10, 11, "10"}, {0, 12, "00"},  {11, 12, "11"},   {0, 101, "000"},  {99, 101, "099"},
        {100, 101, "100"}, {5, 1001, "0005"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BitmapFrameNumber(c.frame, c.frameCount), QString::fromLatin1(c.expected))
            << c.frame << " of " << c.frameCount;
}

TEST_F(ExportTest, BitmapNamesFollowTheFrameCount)
{
    const QString base = QStringLiteral("walk");
    struct Case {
        int frameCount;
        QString first, last;
    };
    // Each frame has repeat 2, but with SaveRepeatedFrames off there is exactly one name per
    // frame.
    for (const Case& c : {Case{1, "walk0.bmp", "walk0.bmp"}, Case{3, "walk0.bmp", "walk2.bmp"},
                          Case{12, "walk00.bmp", "walk11.bmp"}, Case{101, "walk000.bmp", "walk100.bmp"}}) {
        TProject sized;
        for (int i = 0; i < c.frameCount; ++i)
            sized.AppendFrame(TFigures{}, 2);
        TBitmapOptions once;
        once.SaveRepeatedFrames = false;
        const QStringList names = BitmapFileNames(sized, base, once);
        ASSERT_EQ(names.size(), c.frameCount);
        EXPECT_EQ(names.first(), c.first);
        EXPECT_EQ(names.last(), c.last);
    }
}

TEST_F(ExportTest, BitmapsAreWrittenWithRepeatCopies)
{
    // Frame 2 has repeat 3, so it is written once and then twice more as rep1 and rep2 copies.
    // These have identical bytes.
    FillFrames(project, {-10, 0, 10}, {1, 1, 3});
    const QString base = Path(QStringLiteral("walk"));
    int calls = 0;
    // The callback always returns true. It counts 3 calls, one per frame rather than one per file
    // written.
    ASSERT_EQ(ExportBitmaps(project, base, TBitmapOptions{}, [&](int, int) { return ++calls > 0; }),
              TExportResult::Written);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(FilesIn(folder.path()), (QStringList{"walk0.bmp", "walk1.bmp", "walk2.bmp", "walk2rep1.bmp",
                                                   "walk2rep2.bmp"}));
    const QByteArray last = ReadWholeFile(base + "2.bmp");
    EXPECT_EQ(ReadWholeFile(base + "2rep1.bmp"), last);
    EXPECT_EQ(ReadWholeFile(base + "2rep2.bmp"), last);

    // Each file is a 24-bit picture of its frame.
    ByteReader reader(last, QStringLiteral("damaged"));
    const QImage picture = ReadBmp(reader);
    // Byte 28 of a BMP file is the bits-per-pixel field of the info header, which follows the
    // 14-byte file header.
    EXPECT_EQ(static_cast<uint8_t>(last[28]), 24);
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), RenderFrame(project, project.Frames[2], 1.0f));
}

TEST_F(ExportTest, RepeatedFramesAreWrittenOnceWhenTheOptionIsOff)
{
    // Repeats 4 and 2 still give only one file per frame with the option off.
    FillFrames(project, {0, 10}, {4, 2});
    TBitmapOptions options;
    options.SaveRepeatedFrames = false;
    ExportBitmaps(project, Path(QStringLiteral("walk")), options);
    EXPECT_EQ(FilesIn(folder.path()), (QStringList{"walk0.bmp", "walk1.bmp"}));
}

TEST_F(ExportTest, CancelledBitmapExportKeepsTheFilesWrittenSoFar)
{
    FillFrames(project, {0, 10, 20});
    EXPECT_EQ(ExportBitmaps(project, Path(QStringLiteral("walk")), TBitmapOptions{},
                            [](int frame, int) { return frame < 1; }),
              TExportResult::Cancelled);
    // The callback refuses at frame 1, yet the files for frames 0 and 1 remain. Unlike the GIF
    // export, written bitmaps are not removed on cancel.
    EXPECT_EQ(FilesIn(folder.path()), (QStringList{"walk0.bmp", "walk1.bmp"}));
}
