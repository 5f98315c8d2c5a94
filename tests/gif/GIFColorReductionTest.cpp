/*
 * Tests the reduction of true-colour pixels to a fixed 216-colour cube. A single-pixel lookup is
 * checked against fixed colours, and the bitmap quantizer is checked against that lookup in
 * several pixel formats. The rest checks how TGIFImage::AppendFrame stores cube-reduced bitmaps,
 * indexed bitmaps and empty bitmaps, and how it grows the logical screen to fit its frames.
 */
#include "GIFTestSupport.h"

#include "gif/GIFColorReduction.h"
#include "gif/GIFImage.h"

#include <gtest/gtest.h>

TEST(GIFColorReduction, CubeLookupOfNamedColours)
{
    struct Case {
        int r, g, b;
        int index;
        TGIFColor color;
    };
    // The index is r*36 + g*6 + b over cube levels 51 apart, so (204,255,0) is 4*36 + 5*6 = 174.
    // The pairs 47/48 and 251/252 sit on either side of a level change. The level is not simply
    // the nearest one: 128 gives 102, although 153 is closer.
    const Case cases[] = {
        {255, 255, 255, 215, {255, 255, 255}},
        {0, 0, 0, 0, {0, 0, 0}},
        {255, 0, 0, 180, {255, 0, 0}},
        {128, 128, 128, 86, {102, 102, 102}},
        {47, 48, 0, 6, {0, 51, 0}},
        {251, 252, 0, 4 * 36 + 5 * 6, {204, 255, 0}},
    };
    for (const Case& c : cases) {
        const TCubeLookup lookup = TNetscapeColorLookup::Lookup(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b));
        EXPECT_EQ(lookup.Index, c.index) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(lookup.Color, c.color) << c.r << "," << c.g << "," << c.b;
    }
}

TEST(GIFColorReduction, BitmapReductionMatchesTheLookupForEveryChannelValue)
{
    // Each channel runs through all 256 values, in every pixel format the reduction reads directly.
    QImage rgb32(256, 3, QImage::Format_RGB32);
    for (int v = 0; v < 256; ++v) {
        rgb32.setPixel(v, 0, qRgb(v, 0, 0));
        rgb32.setPixel(v, 1, qRgb(0, v, 0));
        rgb32.setPixel(v, 2, qRgb(0, 0, v));
    }
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_ARGB32,
                                  QImage::Format_RGB16}) {
        // The expected index is taken from the converted source pixel, not from v, because RGB16
        // keeps fewer bits per channel and changes the values.
        const QImage source = rgb32.convertToFormat(format);
        const QImage reduced = QuantizeToCube(source);
        ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
        // The reduced bitmap always carries 256 table entries, although the cube fills only 216 of
        // them.
        ASSERT_EQ(reduced.colorCount(), 256);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 256; ++x) {
                const QRgb c = source.pixel(x, y);
                const int expected = TNetscapeColorLookup::Lookup(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))).Index;
                ASSERT_EQ(reduced.pixelIndex(x, y), expected) << "format " << format << " at " << x << "," << y;
            }
    }
}

TEST(GIFColorReduction, AppendedBitmapGetsThe256EntryCubeTable)
{
    TGIFImage image;
    QImage bitmap(3, 2, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 0, 0));
    bitmap.setPixel(2, 1, qRgb(255, 255, 255));
    EXPECT_EQ(image.AppendFrame(bitmap), 0);

    const TGIFSubImage& frame = image.Frame(0);
    EXPECT_EQ(frame.Left(), 0);
    EXPECT_EQ(frame.Top(), 0);
    EXPECT_EQ(frame.Width(), 3);
    EXPECT_EQ(frame.Height(), 2);
    ASSERT_EQ(frame.ColorMap.ColorCount(), 256);
    // Blue changes fastest and red slowest, so index 1 is one blue step and index 36 is one red
    // step.
    EXPECT_EQ(frame.ColorMap.Color(1), (TGIFColor{0, 0, 51}));
    EXPECT_EQ(frame.ColorMap.Color(36), (TGIFColor{51, 0, 0}));
    EXPECT_EQ(frame.ColorMap.Color(215), (TGIFColor{255, 255, 255}));
    // The 40 entries past the cube are filled with the default colour.
    for (int i = 216; i < 256; ++i)
        EXPECT_EQ(frame.ColorMap.Color(i), TGIFColor{});
    // Pixels are stored row by row, so the white pixel at (2, 1) is the sixth and last byte.
    EXPECT_EQ(std::vector<uint8_t>(frame.Pixels(), frame.Pixels() + 6), (std::vector<uint8_t>{180, 180, 180, 180, 180, 215}));
}

TEST(GIFColorReduction, LogicalScreenGrowsWithTheFrames)
{
    TGIFImage image;
    WarningLog log;
    log.Attach(image);
    QImage small(10, 20, QImage::Format_RGB32);
    small.fill(Qt::black);
    QImage wide(30, 5, QImage::Format_RGB32);
    wide.fill(Qt::black);
    image.AppendFrame(small);
    EXPECT_EQ(image.Header.Width, 10);
    EXPECT_EQ(image.Header.Height, 20);
    EXPECT_TRUE(log.texts.isEmpty());
    // The second frame is wider but shorter. The screen takes the larger of each dimension, 30 by
    // 20, and logs the two warnings in this order.
    image.AppendFrame(wide);
    EXPECT_EQ(image.Header.Width, 30);
    EXPECT_EQ(image.Header.Height, 20);
    EXPECT_EQ(log.texts, (QStringList{"Image width too small for contained frames", "Image exceeds Logical Screen size"}));
}

TEST(GIFColorReduction, PaletteBitmapsKeepTheirTableAndEmptyBitmapsGiveEmptyFrames)
{
    TGIFImage image;
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6), qRgb(7, 8, 9)});
    indexed.setPixel(0, 0, 2);
    indexed.setPixel(1, 0, 1);
    image.AppendFrame(indexed);
    const TGIFSubImage& frame = image.Frame(0);
    ASSERT_EQ(frame.ColorMap.ColorCount(), 3);
    EXPECT_EQ(frame.ColorMap.Color(2), (TGIFColor{7, 8, 9}));
    EXPECT_EQ(frame.Pixels()[0], 2);
    EXPECT_EQ(frame.Pixels()[1], 1);

    // AppendFrame returns the new frame's index. A null QImage still adds a frame, which is empty.
    EXPECT_EQ(image.AppendFrame(QImage()), 1);
    EXPECT_TRUE(image.Frame(1).Empty());
}
