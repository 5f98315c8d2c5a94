/*
 * Tests for TImageArray: loading a QImage into either an 8-bit indexed store or a 24-bit store,
 * resizing, copying, rendering with rotation, scale and mirroring, and the binary record written
 * by SaveToStream and read by LoadFromStream. Pattern gives every pixel its own colour so
 * misplaced pixels show, and IndexedImage gives an 8-bit picture with a known palette. Rendering
 * tests compare output pixels with the array's own PixelColor rather than the source image, so
 * they test rendering apart from load conversion. Damaged records must throw KeltoError and leave
 * the array as it was.
 */
#include "core/ByteStream.h"
#include "figure/FigureDrawing.h"
#include "figure/ImageArray.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Every pixel a different colour, so that any misplaced pixel shows.
QRgb Pattern(int x, int y) { return qRgb(x * 7 % 256, y * 11 % 256, (x + 3 * y) % 256); }

// The pattern is drawn in RGB32 and then converted, and the tests read the converted image, so any
// precision a format such as RGB16 loses is lost on both sides of the comparison.
QImage PatternImage(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, Pattern(x, y));
    return image.convertToFormat(format);
}

// An 8-bit image whose index at (x, y) is (x + y) mod 256, with a grey ramp palette.
QImage IndexedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back(qRgb(i, 255 - i, i / 2));
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.scanLine(y)[x] = static_cast<uchar>((x + y) % 256);
    return image;
}

TImageArray Loaded(const QImage& image)
{
    TImageArray a;
    a.LoadFromBitmap(image);
    return a;
}

// Converts a rendered QRgb to TColor so it compares directly with PixelColor.
TColor RenderedColor(const QImage& rendered, int x, int y) { return ColorFromRgb(rendered.pixel(x, y)); }

}  // namespace

TEST(ImageArray, NewImageIsEmpty24Bit)
{
    const TImageArray a;
    EXPECT_EQ(a.ImageWidth, 0);
    EXPECT_EQ(a.ImageHeight, 0);
    EXPECT_EQ(a.StoreFormat, TImageArray::Format24);
}

TEST(ImageArray, StoreFormatFollowsSourceFormatAndSize)
{
    struct Case {
        const char* name;
        QImage image;
        uint8_t format;
    };
    // Filled with index 1, so every pixel is blue.
    QImage mono(32, 16, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    mono.fill(1);
    // 8-bit and 1-bit pictures of 512 pixels are stored as Format8, but those of 256 or 64 pixels
    // are stored as Format24. Deeper formats are always Format24, and every pixel colour is kept
    // in either case.
    const Case cases[] = {
        {"8-bit, 256 pixels", IndexedImage(16, 16), TImageArray::Format24},
        {"8-bit, 512 pixels", IndexedImage(32, 16), TImageArray::Format8},
        {"1-bit, 512 pixels", mono, TImageArray::Format8},
        {"1-bit, 64 pixels", mono.copy(0, 0, 8, 8), TImageArray::Format24},
        {"32-bit", PatternImage(40, 30, QImage::Format_ARGB32), TImageArray::Format24},
        {"16-bit", PatternImage(40, 30, QImage::Format_RGB16), TImageArray::Format24},
        {"24-bit", PatternImage(40, 30, QImage::Format_RGB888), TImageArray::Format24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TImageArray a = Loaded(c.image);
        EXPECT_EQ(a.StoreFormat, c.format);
        ASSERT_EQ(a.ImageWidth, c.image.width());
        ASSERT_EQ(a.ImageHeight, c.image.height());
        for (int y = 0; y < c.image.height(); ++y)
            for (int x = 0; x < c.image.width(); ++x)
                ASSERT_EQ(a.PixelColor(x, y), ColorFromRgb(c.image.pixel(x, y))) << x << "," << y;
        // The transparent colour is taken from the bottom-left pixel.
        EXPECT_EQ(a.TransparentColor, ColorFromRgb(c.image.pixel(0, c.image.height() - 1)));
    }
}

TEST(ImageArray, IndexedImageKeepsIndicesAndPalette)
{
    const TImageArray a = Loaded(IndexedImage(32, 16));
    ASSERT_EQ(a.StoreFormat, TImageArray::Format8);
    // Index 8 is 5 + 3.
    EXPECT_EQ(a.PixelIndex(5, 3), 8);
    ASSERT_EQ(a.ImagePalette.size(), 256u);
    EXPECT_EQ(a.ImagePalette[10], (TPaletteEntry{10, 245, 5, 0}));
    // Index 15 at (0, 15): red 15, green 240, blue 7.
    EXPECT_EQ(a.TransparentColor, 0x07F00Fu);
}

TEST(ImageArray, EmptyAndOversizedPictures)
{
    TImageArray a = Loaded(PatternImage(3, 3));
    // An empty picture gives a 0 x 0 array instead of an error.
    a.LoadFromBitmap(QImage());
    EXPECT_EQ(a.ImageWidth, 0);
    EXPECT_EQ(a.ImageHeight, 0);

    TImageArray b = Loaded(PatternImage(3, 3));
    // A picture 32768 pixels wide is refused, and the array still equals a fresh load of its old
    // picture.
    EXPECT_THROW(b.LoadFromBitmap(QImage(32768, 1, QImage::Format_Mono)), KeltoError);
    EXPECT_EQ(b, Loaded(PatternImage(3, 3)));
}

TEST(ImageArray, ResizingKeepsPixelsInside)
{
    TImageArray a = Loaded(PatternImage(5, 4));
    // Growing the height fills new rows with colour 0. Shrinking the width keeps columns 0 to 2,
    // and a later height cut keeps rows that stay inside.
    a.SetImageHeight(6);
    a.SetImageWidth(3);
    ASSERT_EQ(a.ImageWidth, 3);
    ASSERT_EQ(a.ImageHeight, 6);
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(a.PixelColor(x, y), ColorFromRgb(Pattern(x, y)));
        EXPECT_EQ(a.PixelColor(x, 5), 0u);
    }
    a.SetImageHeight(2);
    EXPECT_EQ(a.PixelColor(2, 1), ColorFromRgb(Pattern(2, 1)));
}

TEST(ImageArray, AssignMakesIndependentCopyAcrossFormats)
{
    const TImageArray indexed = Loaded(IndexedImage(32, 16));
    TImageArray copy = Loaded(PatternImage(7, 9));
    copy.Assign(indexed);
    // Assigning an indexed image over a 24-bit one must replace every field, so the full equality
    // also covers the old pixel storage.
    EXPECT_EQ(copy, indexed);  // includes the emptied 24-bit columns
    copy.ImagePalette[0].Red = 99;
    EXPECT_EQ(indexed.ImagePalette[0].Red, 0);
}

// Rendering at angle 0 and scale 1 must give the image back: the plain scaling path, and the
// rotating path at a whole turn (not exactly 0, so it does the full rotation arithmetic).
TEST(ImageArray, RenderingWithoutTurnReproducesImage)
{
    for (double angle : {0.0, 2 * Pi}) {
        for (const QImage& source : {PatternImage(6, 4), PatternImage(7, 5), IndexedImage(32, 17)}) {
            SCOPED_TRACE(angle);
            const TImageArray a = Loaded(source);
            QImage out;
            const TPoint offset = a.RenderRotated(out, TPoint{0, 0}, angle, 1.0f, false);
            ASSERT_EQ(out.size(), source.size());
            // Format8 arrays render to Indexed8 and others to BGR888. For even sizes the returned
            // offset is the bottom-left corner, (0, height).
            EXPECT_EQ(out.format(), a.StoreFormat == TImageArray::Format8 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
            for (int y = 0; y < source.height(); ++y)
                for (int x = 0; x < source.width(); ++x)
                    ASSERT_EQ(RenderedColor(out, x, y), a.PixelColor(x, y)) << x << "," << y;
            if (source.width() % 2 == 0 && source.height() % 2 == 0) {
                EXPECT_EQ(offset, (TPoint{0, source.height()}));
            }
        }
    }
}

TEST(ImageArray, MirrorFlipsColumns)
{
    for (double angle : {0.0, 2 * Pi}) {
        const TImageArray a = Loaded(PatternImage(6, 4));
        QImage out;
        a.RenderRotated(out, TPoint{0, 0}, angle, 1.0f, true);
        ASSERT_EQ(out.size(), QSize(6, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(RenderedColor(out, x, y), a.PixelColor(5 - x, y)) << angle;
    }
}

TEST(ImageArray, ScalingCopyRepeatsPixels)
{
    const TImageArray a = Loaded(PatternImage(5, 3));
    QImage out;
    a.RenderRotated(out, TPoint{0, 0}, 0.0, 2.0f, false);
    ASSERT_EQ(out.size(), QSize(10, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(RenderedColor(out, x, y), a.PixelColor(x / 2, y / 2));
    a.RenderRotated(out, TPoint{0, 0}, 0.0, 0.5f, false);
    EXPECT_EQ(out.size(), QSize(2, 2));  // 2.5 and 1.5 round to even
}

TEST(ImageArray, QuarterTurnSwapsSizesAndTurnsBottomEdgeUpwards)
{
    const int w = 6;
    const int h = 4;
    const TImageArray a = Loaded(PatternImage(w, h));
    QImage out;
    // The output is h wide and w tall.
    const TPoint offset = a.RenderRotated(out, TPoint{0, 0}, HalfPi, 1.0f, false);
    ASSERT_EQ(out.size(), QSize(h, w));
    // Source pixel (x, y) lands on (y, w - 1 - x): the bottom row becomes the right column,
    // running from the bottom upwards.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(RenderedColor(out, y, w - 1 - x), a.PixelColor(x, y)) << x << "," << y;
    // The bottom-left corner of the image is the bottom-right corner of the result.
    EXPECT_EQ(offset, (TPoint{h, w}));
}

TEST(ImageArray, HalfTurnRotatesAboutCentre)
{
    const TImageArray a = Loaded(PatternImage(5, 3));
    QImage out;
    a.RenderRotated(out, TPoint{0, 0}, Pi, 1.0f, false);
    ASSERT_EQ(out.size(), QSize(5, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(RenderedColor(out, x, y), a.PixelColor(4 - x, 2 - y));
}

TEST(ImageArray, EighthTurnLeavesBackgroundInCorners)
{
    QImage source = PatternImage(20, 10);
    source.setPixel(0, 9, qRgb(1, 2, 3));  // the bottom-left pixel: the background value
    const TImageArray a = Loaded(source);
    QImage out;
    a.RenderRotated(out, TPoint{0, 0}, Pi / 4, 1.0f, false);
    // 20 x 10 turned by 45 degrees: round(7.07) + round(14.14) = 21 both ways.
    ASSERT_EQ(out.size(), QSize(21, 21));
    for (const QPoint corner : {QPoint(0, 0), QPoint(20, 0), QPoint(0, 20), QPoint(20, 20)})
        EXPECT_EQ(RenderedColor(out, corner.x(), corner.y()), 0x030201u) << corner.x() << "," << corner.y();
    // The centre pixel shows the pixel just up and left of the image's centre.
    EXPECT_EQ(RenderedColor(out, 10, 10), a.PixelColor(9, 4));
}

TEST(ImageArray, RenderRefusesUnusableScale)
{
    const TImageArray a = Loaded(PatternImage(4, 4));
    // Zero, negative, NaN and huge scales leave the output null, even though it held a 3 x 3 image
    // before.
    for (float scale : {0.0f, -1.0f, std::nanf(""), 1e9f}) {
        QImage out(3, 3, QImage::Format_RGB32);
        a.RenderRotated(out, TPoint{0, 0}, 0.3, scale, false);
        EXPECT_TRUE(out.isNull()) << scale;
    }
}

TEST(ImageArray, RecordLayout24Bit)
{
    TImageArray a = Loaded(PatternImage(2, 3));
    QByteArray bytes;
    ByteWriter out(bytes);
    a.SaveToStream(out);
    ASSERT_EQ(bytes.size(), 9 + 2 * 3 * 3);
    // The record starts with a format byte, then width 2 and height 3 as 16-bit little-endian
    // values, then four bytes of transparent colour, for a 9-byte header.
    EXPECT_EQ(bytes.left(5), QByteArray::fromHex("0602000300"));
    const TColor transparent = ColorFromRgb(Pattern(0, 2));
    EXPECT_EQ(bytes.mid(5, 4), QByteArray(reinterpret_cast<const char*>(&transparent), 4));
    // Column 0 top to bottom, then column 1; each pixel blue, green, red.
    const QRgb second = Pattern(0, 1);
    // Pixel (0, 1) is the second pixel, so it starts at byte 9 + 3 = 12, with blue at 12 and red
    // at 14. Pixel (1, 0) is the fourth pixel and starts at 9 + 9.
    EXPECT_EQ(static_cast<uchar>(bytes[12]), qBlue(second));
    EXPECT_EQ(static_cast<uchar>(bytes[14]), qRed(second));
    const QRgb fourth = Pattern(1, 0);
    EXPECT_EQ(static_cast<uchar>(bytes[9 + 9 + 1]), qGreen(fourth));
}

TEST(ImageArray, RecordRoundTripsBothFormats)
{
    TImageArray shortPalette = Loaded(IndexedImage(32, 16));
    shortPalette.ImagePalette.resize(5);  // written padded with zero entries
    for (const TImageArray& original : {Loaded(PatternImage(13, 7)), Loaded(IndexedImage(32, 16)), shortPalette}) {
        QByteArray bytes;
        ByteWriter out(bytes);
        original.SaveToStream(out);
        // A Format8 record is the header plus one byte per pixel plus 256 palette entries of 4
        // bytes. For example, 32 x 16 gives 9 + 512 + 1024.
        EXPECT_EQ(bytes.size(), original.StoreFormat == TImageArray::Format8 ? 9 + 32 * 16 + 1024 : 9 + 13 * 7 * 3);
        // Reading into an array that held another picture shows that LoadFromStream replaces
        // everything.
        TImageArray read = Loaded(PatternImage(2, 2));  // whatever it held before
        ByteReader in(bytes, QStringLiteral("damaged"));
        read.LoadFromStream(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(read.StoreFormat, original.StoreFormat);
        EXPECT_EQ(read.ImageWidth, original.ImageWidth);
        EXPECT_EQ(read.TransparentColor, original.TransparentColor);
        for (int x = 0; x < original.ImageWidth; ++x)
            for (int y = 0; y < original.ImageHeight; ++y)
                ASSERT_EQ(read.PixelColor(x, y), original.PixelColor(x, y));
        if (original.StoreFormat == TImageArray::Format8) {
            ASSERT_EQ(read.ImagePalette.size(), 256u);
            for (size_t i = 0; i < 256; ++i)
                EXPECT_EQ(read.ImagePalette[i], i < original.ImagePalette.size() ? original.ImagePalette[i] : TPaletteEntry{});
        } else {
            EXPECT_EQ(read, original);
        }
    }
}

TEST(ImageArray, DamagedRecordsAreRefusedAndChangeNothing)
{
    const TImageArray good = Loaded(PatternImage(3, 2));
    QByteArray valid;
    ByteWriter out(valid);
    good.SaveToStream(out);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray unknownFormat = valid;
    unknownFormat[0] = 4;
    QByteArray negative = valid;
    // Setting both height bytes to 0xFF makes the height -1. The "huge" case sets width and height
    // to 0x7FFF each.
    negative[3] = '\xff';
    negative[4] = '\xff';
    QByteArray huge = valid;
    huge[1] = '\xff';
    huge[2] = '\x7f';
    huge[3] = '\xff';
    huge[4] = '\x7f';
    const Case cases[] = {
        {"empty", QByteArray()},
        {"truncated header", valid.left(7)},
        {"truncated pixels", valid.left(valid.size() - 1)},
        {"unknown format", unknownFormat},
        {"negative height", negative},
        {"absurd size", huge},
        {"8-bit without palette", QByteArray::fromHex("03010001000000000007")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageArray image = Loaded(PatternImage(4, 4));
        const TImageArray before = image;
        // The refusal carries the message given to the ByteReader.
        ByteReader in(c.bytes, QStringLiteral("that .stk file is damaged"));
        try {
            image.LoadFromStream(in);
            ADD_FAILURE() << "accepted";
        } catch (const KeltoError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("that .stk file is damaged"));
        }
        EXPECT_EQ(image, before);
    }
}
