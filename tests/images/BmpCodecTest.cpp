/*
 * Tests the BMP codec: WriteBmp turns a QImage into BMP bytes, and ReadBmp parses them from a
 * ByteReader and leaves the reader just past the image. MakeBmp assembles files by hand, with a
 * 14-byte file header and a 40-byte info header, to reach bit depths, bit-field masks, palettes
 * and row orders that the writer is not asked to produce. Read wraps the bytes in a reader
 * labelled "damaged", and Pixel drops alpha so that colours compare as plain RGB. Failures are
 * expected as KeltoError.
 */
#include "core/ByteStream.h"
#include "images/BmpCodec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A hand-made BMP file image: file header, 40-byte info header, optional extra words
// (bit-field masks) and colour table, then the rows exactly as given.
QByteArray MakeBmp(int width, int height, int bpp, uint32_t compression, const QByteArray& tableAndMasks,
                   const QByteArray& rows, uint32_t colorsUsed = 0)
{
    QByteArray out;
    ByteWriter w(out);
    // Pixel data start after both headers and the table or mask bytes; the file size field adds
    // the row bytes.
    const uint32_t offset = 14 + 40 + static_cast<uint32_t>(tableAndMasks.size());
    w.U8('B');
    w.U8('M');
    w.U32(offset + static_cast<uint32_t>(rows.size()));
    w.U32(0);
    w.U32(offset);
    w.U32(40);
    w.I32(width);
    w.I32(height);
    w.U16(1);
    w.U16(static_cast<uint16_t>(bpp));
    w.U32(compression);
    // The image size field is the row byte count as given.
    w.U32(static_cast<uint32_t>(rows.size()));
    w.I32(0);
    w.I32(0);
    // Colours used defaults to 0 unless a test limits the table.
    w.U32(colorsUsed);
    w.U32(0);
    w.Bytes(tableAndMasks);
    w.Bytes(rows);
    return out;
}

QImage Read(const QByteArray& data)
{
    ByteReader in(data, QStringLiteral("damaged"));
    return ReadBmp(in);
}

QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace

TEST(BmpCodec, WritesAndReadsTrueColourAndPalettePictures)
{
    QImage colour(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            colour.setPixel(x, y, qRgb(x * 40, y * 80, 7));
    const QByteArray bmp = WriteBmp(colour);
    // 24 bits: rows of 15 bytes padded to 16.
    EXPECT_EQ(bmp.size(), 14 + 40 + 16 * 3);
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    const QImage back = Read(bmp);
    EXPECT_EQ(back.format(), QImage::Format_RGB32);
    // The image read back equals the source, and writing it again gives identical bytes.
    EXPECT_EQ(back, colour);
    EXPECT_EQ(WriteBmp(back), bmp);

    QImage palette(3, 2, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            palette.setPixel(x, y, static_cast<uint>((x + y) % 3));
    const QByteArray bmp8 = WriteBmp(palette);
    // Three palette entries of 4 bytes each, and rows of 3 index bytes padded to 4; the table is
    // not padded to 256 entries.
    EXPECT_EQ(bmp8.size(), 14 + 40 + 3 * 4 + 4 * 2);
    const QImage back8 = Read(bmp8);
    EXPECT_EQ(back8.format(), QImage::Format_Indexed8);
    EXPECT_EQ(back8.colorTable(), palette.colorTable());
    EXPECT_EQ(WriteBmp(back8), bmp8);
}

TEST(BmpCodec, StopsAtTheEndOfTheImageAndLeavesWhatFollows)
{
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(qRgb(1, 2, 3));
    QByteArray data = WriteBmp(picture);
    const qsizetype length = data.size();
    data.append("TAIL");
    ByteReader in(data, QStringLiteral("damaged"));
    ReadBmp(in);
    // The reader stops exactly at the end of the BMP, so the next read returns "TAIL".
    EXPECT_EQ(in.Position(), length);
    EXPECT_EQ(in.Bytes(4), QByteArray("TAIL"));
}

TEST(BmpCodec, ReadsLowBitDepthsBitFieldsAndTopDownRows)
{
    // 1 bit, 2 x 2, bottom-up: the bottom row is stored first.
    QByteArray table1;
    table1.append("\x00\x00\x00\x00\xFF\xFF\xFF\x00", 8);
    QByteArray rows1;
    rows1.append("\x80\x00\x00\x00\x40\x00\x00\x00", 8);
    // Row bytes 0x80 and 0x40 set the first and second pixel of their rows; stored bottom-up, they
    // become (0, 1) and (1, 0).
    const QImage one = Read(MakeBmp(2, 2, 1, 0, table1, rows1));
    EXPECT_EQ(Pixel(one, 0, 1), 0xFFFFFFu);
    EXPECT_EQ(Pixel(one, 1, 1), 0u);
    EXPECT_EQ(Pixel(one, 1, 0), 0xFFFFFFu);

    // 4 bits, top-down (negative height), two colours used.
    QByteArray table4;
    table4.append("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);  // red, blue
    QByteArray rows4;
    rows4.append("\x01\x00\x00\x00", 4);
    // Height -1 stores rows top-down; byte 0x01 holds index 0 in its high nibble and index 1 in
    // its low nibble.
    const QImage four = Read(MakeBmp(2, -1, 4, 0, table4, rows4, 2));
    EXPECT_EQ(Pixel(four, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(four, 1, 0), 0x0000FFu);

    // 16 bits 5-5-5 without masks: pure red and pure blue.
    QByteArray rows16;
    // Little-endian words 0x7C00 and 0x001F hold the full red and the full blue 5-bit field.
    rows16.append("\x00\x7C\x1F\x00", 4);
    const QImage sixteen = Read(MakeBmp(2, 1, 16, 0, QByteArray(), rows16));
    EXPECT_EQ(Pixel(sixteen, 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(sixteen, 1, 0), 0x0000FFu);

    // 32 bits with bit fields that put red in the low byte.
    QByteArray masks;
    ByteWriter m(masks);
    m.U32(0x000000FF);
    m.U32(0x0000FF00);
    m.U32(0x00FF0000);
    QByteArray rows32;
    rows32.append("\x10\x20\x30\x00", 4);
    // Compression 3 makes the reader use the three masks written before the rows.
    const QImage fields = Read(MakeBmp(1, 1, 32, 3, masks, rows32));
    EXPECT_EQ(Pixel(fields, 0, 0), qRgb(0x10, 0x20, 0x30) & 0xFFFFFFu);
}

TEST(BmpCodec, SixteenBitChannelsWidenToTheNearestEightBitValue)
{
    // A 5-bit channel value v stands for v * 255 / 31, a 6-bit one for v * 255 / 63, rounded to
    // the nearest whole number (16 -> 131.6 -> 132; truncating would give 131).
    struct Level {
        int value, expected;
    };
    const Level fiveBits[] = {{0, 0}, {1, 8}, {15, 123}, {16, 132}, {30, 247}, {31, 255}};
    const Level sixBits[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
    QByteArray masks565;
    ByteWriter m(masks565);
    // Red in bits 11..15, green in bits 5..10, blue in bits 0..4.
    m.U32(0xF800);
    m.U32(0x07E0);
    m.U32(0x001F);
    for (const bool is565 : {false, true}) {
        SCOPED_TRACE(is565 ? "5-6-5" : "5-5-5");
        const int greenBits = is565 ? 6 : 5;
        // One pixel per level: red and blue take the 5-bit level, green the level of its width.
        QByteArray row;
        ByteWriter out(row);
        const int count = static_cast<int>(std::size(fiveBits));
        for (int i = 0; i < count; ++i) {
            const int red = fiveBits[i].value;
            const int green = is565 ? sixBits[i].value : fiveBits[i].value;
            // Blue takes the levels in reverse order, so each pixel mixes different channel
            // values.
            const int blue = fiveBits[count - 1 - i].value;
            // Red sits above the green field: shifted by 10 for 5-5-5 and by 11 for 5-6-5.
            out.U16(static_cast<uint16_t>(red << (5 + greenBits) | green << 5 | blue));
        }
        // 5-5-5 is read with compression 0 and no masks, while 5-6-5 needs bit fields (compression
        // 3).
        const QImage image = Read(is565 ? MakeBmp(count, 1, 16, 3, masks565, row) : MakeBmp(count, 1, 16, 0, {}, row));
        for (int i = 0; i < count; ++i) {
            const int green = is565 ? sixBits[i].expected : fiveBits[i].expected;
            EXPECT_EQ(Pixel(image, i, 0), qRgb(fiveBits[i].expected, green, fiveBits[count - 1 - i].expected) & 0xFFFFFFu)
                << "pixel " << i;
        }
    }
}

TEST(BmpCodec, PaletteIndicesBeyondTheTableShowBlack)
{
    QByteArray table;
    table.append("\xFF\xFF\xFF\x00", 4);
    QByteArray rows;
    rows.append("\x00\x05\x00\x00", 4);
    // Only one colour is declared in use, so index 5 lies beyond the table and reads as black
    // instead of failing.
    const QImage image = Read(MakeBmp(2, 1, 8, 0, table, rows, 1));
    EXPECT_EQ(Pixel(image, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(image, 1, 0), 0u);
}

TEST(BmpCodec, RefusesDamagedAndUnsupportedImages)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(qRgb(9, 9, 9));
    const QByteArray good = WriteBmp(picture);
    // Every strict prefix of a valid file must fail, whatever part it cuts.
    for (qsizetype cut = 0; cut < good.size(); ++cut)
        EXPECT_THROW(Read(good.left(cut)), KeltoError) << "cut at " << cut;

    struct Case {
        const char* what;
        QByteArray data;
    };
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray hugeWidth = good;
    const int32_t width = 1 << 30;
    // The width field sits at byte 18, after the 14-byte file header and the 4-byte info header
    // size.
    std::memcpy(hugeWidth.data() + 18, &width, 4);
    QByteArray badDepth = good;
    // Byte 28 is the bits-per-pixel field.
    badDepth[28] = 7;
    QByteArray offsetInsideHeader = good;
    // A pixel offset of 20 points inside the 54 header bytes.
    offsetInsideHeader[10] = 20;
    const Case cases[] = {{"magic", badMagic},
                          {"huge width", hugeWidth},
                          {"bit depth", badDepth},
                          {"pixel offset inside the headers", offsetInsideHeader},
                          {"rle", MakeBmp(1, 1, 8, 1, QByteArray(4, '\0'), QByteArray(4, '\0'), 1)}};
    for (const Case& c : cases)
        EXPECT_THROW(Read(c.data), KeltoError) << c.what;
}
