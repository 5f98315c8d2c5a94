/*
 * Checks the frame-drawing functions against a default project with a set animation size. The
 * checks cover four things: the background is painted only over the animation area, drawing is
 * scaled by the zoom, RenderFrame sizes its image as the animation size times the zoom, and
 * figures are drawn over the background. Each test paints onto a plain canvas and reads back
 * single pixels.
 */
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "support/TestPictures.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Masks off the alpha byte so pixels compare as plain 0xRRGGBB values.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// Black canvas: any pixel a drawing call leaves alone reads 0, which shows where painting stopped.
QImage Black(int width, int height)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(qRgb(0, 0, 0));
    return canvas;
}

}  // namespace

TEST(FrameDrawing, WhiteBackgroundFillsOnlyTheAnimationArea)
{
    TProject project;
    project.AnimationWidth = 40;
    project.AnimationHeight = 20;
    QImage canvas = Black(60, 30);
    {
        QPainter painter(&canvas);
        // The painter is destroyed at the end of the block, before any pixel is read. Index 0 is
        // the white background.
        DrawBackground(painter, project, 0);
    }
    // (39,19) is the last pixel inside the 40 by 20 area; (40,0) and (0,20) are the first pixels
    // outside it, to the right and below.
    EXPECT_EQ(Pixel(canvas, 39, 19), 0xFFFFFFu);
    EXPECT_EQ(Pixel(canvas, 40, 0), 0u);
    EXPECT_EQ(Pixel(canvas, 0, 20), 0u);
}

TEST(FrameDrawing, HalfZoomFillsTheTopLeftQuarter)
{
    TProject project;
    project.AnimationWidth = 40;
    project.AnimationHeight = 20;
    TFigures empty;
    QImage canvas = Black(40, 20);
    {
        QPainter painter(&canvas);
        // At zoom 0.5 the 40 by 20 area covers 20 by 10 pixels, so (19,9) is its last white pixel.
        DrawFrame(painter, project, empty, 0.5f);
    }
    EXPECT_EQ(Pixel(canvas, 19, 9), 0xFFFFFFu);
    EXPECT_EQ(Pixel(canvas, 20, 9), 0u);
    EXPECT_EQ(Pixel(canvas, 19, 10), 0u);
}

TEST(FrameDrawing, PictureBackgroundsAtNaturalSizeAndStretched)
{
    TProject project;
    project.AnimationWidth = 40;
    project.AnimationHeight = 20;
    // The checks below expect this picture to be red on its left half and blue on its right.
    project.AddBackground(TwoColourPicture(), QStringLiteral("flag.bmp"));
    TFigures frame;
    frame.BackgroundIndex = 1;

    // Background index 1 is the picture just added. The rendered size is the animation size times
    // the zoom: 40 by 20 at 1, 80 by 40 at 2, 10 by 5 at 0.25.
    const QImage natural = RenderFrame(project, frame, 1.0f);
    ASSERT_EQ(natural.size(), QSize(40, 20));
    EXPECT_EQ(Pixel(natural, 19, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(natural, 20, 5), 0x0000FFu);

    const QImage doubled = RenderFrame(project, frame, 2.0f);
    ASSERT_EQ(doubled.size(), QSize(80, 40));
    // At double size the colour boundary moves from x = 20 to x = 40.
    EXPECT_EQ(Pixel(doubled, 39, 39), 0xFF0000u);
    EXPECT_EQ(Pixel(doubled, 40, 0), 0x0000FFu);

    const QImage thumbnail = RenderFrame(project, frame, 0.25f);
    ASSERT_EQ(thumbnail.size(), QSize(10, 5));
    EXPECT_EQ(Pixel(thumbnail, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(thumbnail, 9, 4), 0x0000FFu);
}

TEST(FrameDrawing, FiguresAreDrawnOverTheBackgroundAtTheZoom)
{
    TProject project;
    TFigures frame;
    frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
    frame[0].Color = 0x0000FF;  // red
    // The checks look for 0xFF0000 pixels, so the figure colour 0x0000FF is drawn with its
    // channels in the opposite order. Half size covers about a quarter of the area, hence a bound
    // of 25 against 100.
    const QImage full = RenderFrame(project, frame, 1.0f);
    const QImage half = RenderFrame(project, frame, 0.5f);
    // Counts only pixels exactly equal to 0xFF0000.
    auto redPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += Pixel(image, x, y) == 0xFF0000u;
        return count;
    };
    EXPECT_GT(redPixels(full), 100);
    EXPECT_GT(redPixels(half), 25);
    EXPECT_LT(redPixels(half), redPixels(full));
    // The stick figure's root is at the centre of the canvas, the head above it.
    EXPECT_EQ(Pixel(full, 0, 0), 0xFFFFFFu);
}
