// Exact-colour GIFs, decoded by giflib (an independent decoder) and compared with the frames
// as the renderer draws them.

#include "export/Export.h"

#include "images/ImageGeneral.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// The pictures a viewer shows, one per stored frame: each GIF frame painted over the previous
// picture (transparent pixels leave it), repeated for as many hundredths as it lasts.
std::vector<QImage> ShownFrames(const QString& path)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
    EXPECT_NE(gif, nullptr) << GifErrorString(error);
    if (!gif)
        return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    // The screen starts white and is never cleared, so every pixel a frame leaves transparent, or
    // leaves outside its own rectangle, keeps the colour an earlier frame gave it.
    QImage screen(gif->SWidth, gif->SHeight, QImage::Format_RGB32);
    screen.fill(Qt::white);
    std::vector<QImage> shown;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // DGifSavedExtensionToGCB first resets the block to its defaults, TransparentColor among
        // them. That default is NO_TRANSPARENT_COLOR (-1), which no raster index can equal, so a
        // frame without a transparent entry paints every pixel.
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        // A frame's local colour table overrides the global one.
        const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        const GifImageDesc& d = image.ImageDesc;
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                // RasterBits is row-major within the frame's own rectangle, and Left and Top place
                // that rectangle on the screen.
                const int index = image.RasterBits[y * d.Width + x];
                // This is how merged frames leave unchanged pixels as they were.
                if (index == control.TransparentColor)
                    continue;
                const GifColorType c = map->Colors[index];
                screen.setPixel(d.Left + x, d.Top + y, qRgb(c.Red, c.Green, c.Blue));
            }
        // DelayTime counts hundredths, so a frame lasting 3 gives three copies, and a delay of 0
        // still gives one. The tests compare this count with the project's frame count, so a frame
        // that was merged into a longer one comes back as separate copies.
        for (int k = 0; k < std::max(control.DelayTime, 1); ++k)
            shown.push_back(screen.copy());
    }
    DGifCloseFile(gif, &error);
    return shown;
}

// Treats red, green and blue as separate samples, so the mean runs over three times the pixel
// count. Both images must be at least the size of `a`.
double Psnr(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                sum += double(d) * d;
        }
    const double mse = sum / (3.0 * a.width() * a.height());
    // Identical images would divide by zero, so they score a fixed 100. For example, an mse of 1
    // gives 10 × log10(65025) ≈ 48.1 dB.
    return mse == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::unique_ptr<TImageGeneral> PictureOf(const QImage& image)
{
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(image);
    return picture;
}

// A photo-like picture: smooth colour gradients with fine noise, tens of thousands of colours.
QImage PhotoPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A fixed seed makes the picture the same on every run, so failures repeat.
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0..15, so the noise runs from -8 to 7.
            const int noise = int(seed >> 28) - 8;
            // Clamping keeps each channel in 0..255 once the noise pushes a gradient past either
            // end.
            image.setPixel(x, y,
                           qRgb(std::clamp(40 + 180 * x / width + noise, 0, 255), std::clamp(90 + 120 * y / height - noise, 0, 255),
                                std::clamp(200 - 150 * (x + y) / (width + height) + noise, 0, 255)));
        }
    return image;
}

// A picture of exactly `colors` different colours in stripes.
QImage StripesPicture(int width, int height, int colors)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // k runs from 0 to colors - 1 in pixel order. With 64 × 80 = 5120 pixels and 256
            // colours, each colour fills a run of 20 pixels.
            const int k = (y * width + x) * colors / (width * height);
            // The red channel alone differs for each k while colors ≤ 256, so the count of colours
            // is exact.
            image.setPixel(x, y, qRgb(k, 255 - k, (k * 7) & 0xFF));
        }
    return image;
}

class GifColorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the test before any export is written to a folder that does not
        // exist.
        ASSERT_TRUE(folder.isValid());
        project.AnimationWidth = 64;
        // The canvas matches the 64 × 80 pictures and the 80 × 64 pixel loops below.
        project.AnimationHeight = 80;
    }

    // Stickmen in picked colours at the given offsets, one stored frame each.
    void AddFrames(const std::vector<float>& offsets, uint8_t background = 0)
    {
        for (float dx : offsets) {
            TFigures frame;
            frame.BackgroundIndex = background;
            for (TColor color : {TColor(0xD47F2A), TColor(0x1020F0)}) {
                frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
                frame.Items.back().Color = color;
                // The blue figure moves 12 right of dx and the orange one 12 left, so the two
                // stand 24 apart in every frame.
                frame.Items.back().MoveBy({dx + (color == 0x1020F0 ? 12.0f : -12.0f), 0});
            }
            project.AppendFrame(frame, 1);
        }
    }

    std::vector<QImage> Export(const TGifOptions& options)
    {
        const QString path = folder.filePath(QStringLiteral("out.gif"));
        // EXPECT rather than ASSERT, because this helper returns a value. A failed write then
        // shows up as a wrong frame count in the caller.
        EXPECT_EQ(ExportGif(project, path, options), TExportResult::Written);
        return ShownFrames(path);
    }

    QImage Rendered(int frame) const
    {
        // Converted because QImage equality also compares formats, and the decoded frames are
        // RGB32.
        return RenderFrame(project, project.Frames[size_t(frame)], 1.0f).convertToFormat(QImage::Format_RGB32);
    }

    QTemporaryDir folder;
    TProject project;
};

// Bit 1 is merge, 2 is crop and 4 is the one table. The default of 7 turns all three on.
TGifOptions ExactOptions(int flags = 7)
{
    TGifOptions options;
    options.Colors = TGifColors::Exact;
    options.Merge = flags & 1;
    options.Crop = flags & 2;
    options.Palette = flags & 4;
    return options;
}

}  // namespace

TEST_F(GifColorsTest, FewColoursArePixelExactWithEveryOptimisation)
{
    // Still frames at the start, in the middle and at the end, so frames are merged away.
    AddFrames({0, 0, 5, 9, 9, 9, 14, 14});
    // Covers all eight combinations of the three options.
    for (int flags = 0; flags < 8; ++flags) {
        const std::vector<QImage> shown = Export(ExactOptions(flags));
        // ASSERT, so the loop below never indexes past the decoded frames.
        ASSERT_EQ(shown.size(), size_t(project.FrameCount())) << "flags " << flags;
        for (int i = 0; i < project.FrameCount(); ++i)
            ASSERT_EQ(shown[size_t(i)], Rendered(i)) << "flags " << flags << " frame " << i;
    }
}

TEST_F(GifColorsTest, TwoHundredFiftySixColoursStayExactWhenNothingIsTransparent)
{
    project.AddBackground(PictureOf(StripesPicture(64, 80, 256)), QStringLiteral("stripes.bmp"));
    TFigures frame;
    // Index 1 picks the background just added; the stickman frames use 0.
    frame.BackgroundIndex = 1;
    project.AppendFrame(frame, 1);
    const std::vector<QImage> shown = Export(ExactOptions());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Rendered(0));
}

// 256 colours leave no room for the transparent entry that merged frames need, so the table
// comes from libimagequant: 255 colours and the transparent entry, and frames that look as
// rendered, the unchanged pixels included.
TEST_F(GifColorsTest, TwoHundredFiftySixColoursWithMergedPixelsFallBackToAReducedTable)
{
    // Two backgrounds of the same 256 colours; the second has its top rows from the bottom.
    const QImage stripes = StripesPicture(64, 80, 256);
    // Rows 0..19 take the colours of rows 60..79. The second frame uses the same 256 colours, but
    // only its top rows change, so merging leaves the rest transparent.
    QImage moved = stripes.copy();
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            moved.setPixel(x, y, stripes.pixel(x, 60 + y));
    project.AddBackground(PictureOf(stripes), QStringLiteral("stripes.bmp"));
    project.AddBackground(PictureOf(moved), QStringLiteral("moved.bmp"));
    for (uint8_t background : {1, 2}) {
        TFigures frame;
        frame.BackgroundIndex = background;
        project.AppendFrame(frame, 1);
    }
    const QString path = folder.filePath(QStringLiteral("out.gif"));
    // Each of these values has the merge bit set.
    for (int flags : {1, 3, 5, 7}) {  // merged, with and without crop and one table
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        ASSERT_EQ(ExportGif(project, path, ExactOptions(flags)), TExportResult::Written);
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.toLocal8Bit().constData(), &error);
        ASSERT_NE(gif, nullptr) << GifErrorString(error);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        ASSERT_EQ(gif->ImageCount, 2);
        const ColorMapObject* map = gif->SavedImages[1].ImageDesc.ColorMap ? gif->SavedImages[1].ImageDesc.ColorMap : gif->SColorMap;
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, 1, &control);
        EXPECT_LE(map->ColorCount, 256);
        EXPECT_GE(control.TransparentColor, 0) << "merged pixels need the transparent entry";
        EXPECT_LT(control.TransparentColor, map->ColorCount);
        // The entry is no colour of the animation: the first frame, drawn whole, never uses it.
        const SavedImage& first = gif->SavedImages[0];
        // Frame 0 has no earlier picture to show through, so none of its pixels may use the
        // transparent index.
        const auto firstPixels = first.ImageDesc.Width * first.ImageDesc.Height;
        EXPECT_EQ(std::count(first.RasterBits, first.RasterBits + firstPixels, control.TransparentColor), 0);
        DGifCloseFile(gif, &error);

        const std::vector<QImage> shown = ShownFrames(path);
        ASSERT_EQ(shown.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const QImage rendered = Rendered(i);
            int worst = 0;
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 64; ++x) {
                    const QRgb a = shown[size_t(i)].pixel(x, y);
                    const QRgb b = rendered.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
                }
            // The reduced table may shift a channel by up to 12, but on average the frame must
            // stay at 40 dB or better.
            EXPECT_LE(worst, 12) << "frame " << i;
            EXPECT_GE(Psnr(shown[size_t(i)], rendered), 40) << "frame " << i;
        }
    }
}

TEST_F(GifColorsTest, AnimationOfManyColoursGetsOnePaletteFarCloserThanTheWebPalette)
{
    project.AddBackground(PictureOf(PhotoPicture(64, 80)), QStringLiteral("photo.bmp"));
    AddFrames({0, 6, 12}, 1);
    TGifOptions web;
    // Default options, with Colors left unset.
    const std::vector<QImage> webShown = Export(web);
    for (bool dither : {true, false}) {
        TGifOptions exact = ExactOptions();
        exact.Dither = dither;
        const std::vector<QImage> shown = Export(exact);
        ASSERT_EQ(shown.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const double exactPsnr = Psnr(shown[size_t(i)], Rendered(i));
            const double webPsnr = Psnr(webShown[size_t(i)], Rendered(i));
            // A gap of 6 dB means a mean squared error about 4 times smaller (10^0.6 ≈ 3.98).
            EXPECT_GE(exactPsnr, webPsnr + 6) << "dither " << dither << " frame " << i << ": " << exactPsnr
                                              << " dB against " << webPsnr << " dB";
        }
    }
}
