/*
 * Tests for ShrinkBitmap, which fills a destination image from a source shrunk by a factor,
 * averaging blocks of source pixels per byte. MakeSource puts the test value in the first byte of
 * each 24-bit pixel and fixed 0 and 255 in the other two, so FirstByte reads the averaged value
 * and the fixed bytes show that bytes are not mixed. The cases cover factor 2, factor 1.5, a
 * factor below 1 and 32-bit images.
 */
#include "figure/ShrinkBitmap.h"

#include <gtest/gtest.h>

namespace {

// A 24-bit image whose first byte of pixel (x, y) is value(x, y); the other two bytes are 0 and 255.
template <typename F>
QImage MakeSource(int w, int h, F value)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) {
        uchar* row = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<uchar>(value(x, y));
            row[3 * x + 1] = 0;
            row[3 * x + 2] = 255;
        }
    }
    return img;
}

int FirstByte(const QImage& img, int x, int y) { return img.constScanLine(y)[3 * x]; }

}  // namespace

TEST(ShrinkBitmap, FactorTwoAveragesBlocksTruncating)
{
    // Blocks: top-left holds 10, 11, 12, 13 -> 11 (46 / 4 truncated).
    const int values[4][4] = {{10, 11, 0, 0}, {12, 13, 0, 4}, {100, 100, 7, 7}, {100, 101, 7, 8}};
    const QImage src = MakeSource(4, 4, [&](int x, int y) { return values[y][x]; });
    QImage dst(2, 2, QImage::Format_RGB888);
    ShrinkBitmap(src, dst, 2);
    EXPECT_EQ(FirstByte(dst, 0, 0), 11);
    // The other blocks: 0 + 0 + 0 + 4 = 4 gives 1, 401 / 4 gives 100, and 29 / 4 gives 7.
    EXPECT_EQ(FirstByte(dst, 1, 0), 1);
    EXPECT_EQ(FirstByte(dst, 0, 1), 100);
    EXPECT_EQ(FirstByte(dst, 1, 1), 7);
    // The third byte stays 255 after averaging.
    EXPECT_EQ(dst.constScanLine(1)[3 * 1 + 2], 255);
}

TEST(ShrinkBitmap, FactorOneAndAHalfUsesAlternatingBlocks)
{
    // Columns 0, 1-2, 3, 4-5 and the same rows: encode the column in the value, rows equal.
    const QImage src = MakeSource(6, 6, [](int x, int) { return x * 10; });
    QImage dst(4, 4, QImage::Format_RGB888);
    ShrinkBitmap(src, dst, 1.5);
    // Blocks alternate one and two pixels wide: column 0 gives 0, (10 + 20) / 2 gives 15, column 3
    // gives 30, and (40 + 50) / 2 gives 45.
    const int expected[4] = {0, 15, 30, 45};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(FirstByte(dst, x, y), expected[x]) << x << "," << y;

    // Encoding the row instead shows that rows use the same alternating blocks.
    const QImage rows = MakeSource(6, 6, [](int, int y) { return y * 10; });
    ShrinkBitmap(rows, dst, 1.5);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(FirstByte(dst, 2, y), expected[y]);
}

TEST(ShrinkBitmap, FactorBelowOneFillsEveryPixelFromInsideTheSource)
{
    // A thumbnail taller than its animation asks for a factor below 1.
    const QImage src = MakeSource(4, 2, [](int x, int y) { return 1 + x + 10 * y; });
    QImage dst(8, 4, QImage::Format_RGB888);
    // The black fill reads 0, which no source value here has (all are at least 1), so any unfilled
    // pixel fails.
    dst.fill(Qt::black);
    ShrinkBitmap(src, dst, 0.5);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(FirstByte(dst, x, y), 1 + x / 2 + 10 * (y / 2)) << x << "," << y;
}

TEST(ShrinkBitmap, WorksOnThirtyTwoBitImages)
{
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(QColor(40, 80, 120));
    src.setPixel(0, 0, qRgb(44, 84, 124));
    QImage dst(2, 2, QImage::Format_RGB32);
    ShrinkBitmap(src, dst, 2);
    // The top-left block holds 44 once and 40 three times, giving 164 / 4 = 41 per channel.
    EXPECT_EQ(dst.pixel(0, 0), qRgb(41, 81, 121));
    EXPECT_EQ(dst.pixel(1, 1), qRgb(40, 80, 120));
}
