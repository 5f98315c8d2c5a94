/*
 * Checks TImageGeneral, which holds a picture either as JPEG bytes or as a bitmap, alongside the
 * codec functions EncodeJpeg, DecodeJpeg, JpegSize and WriteBmp. The tests trace the record that
 * SaveToStream writes and LoadFromStream reads: a kind byte, then either 1 with an 8-byte end
 * offset and the JPEG bytes, or 0 with a BMP file image. A failed load must throw KeltoError and
 * leave the picture as it was. Cropping, padding and scaling must keep the top-left corner and
 * fill new space with white, and files are chosen by extension.
 */
#include "core/ByteStream.h"
#include "core/KeltoError.h"
#include "images/BmpCodec.h"
#include "images/ImageGeneral.h"
#include "images/JpegCodec.h"
#include "gif/GIFImage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each channel is derived from the coordinates and masked into 0..255, so neighbouring pixels
// differ and any shift or crop shows up. For example, (40, 60) gives red 280 & 255 = 24, green 300
// & 255 = 44 and blue 100.
QImage Gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
    return image;
}

// Masks off the alpha byte so that comparisons use only RGB; opaque white 0xFFFFFFFF becomes
// 0xFFFFFF.
QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// If opening fails, ASSERT_TRUE in a void helper returns only from this helper, and the calling
// test carries on with the file unwritten.
void WriteFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Gives a non-JPEG picture holding the image through SetBitmap.
TImageGeneral BitmapPicture(const QImage& image)
{
    TImageGeneral picture;
    picture.SetBitmap(image);
    return picture;
}

}  // namespace

TEST(ImageGeneral, JpegBytesSurviveARecordRoundTripUnchanged)
{
    const QByteArray jpeg = EncodeJpeg(Gradient(320, 240), 75);
    TImageGeneral picture;
    picture.LoadJpeg(jpeg);
    EXPECT_TRUE(picture.IsJpeg());
    EXPECT_EQ(picture.PictureWidth(), 320);
    EXPECT_EQ(picture.PictureHeight(), 240);

    // The record sits at offset 3 of the stream and is followed by more data.
    QByteArray stream("abc");
    ByteWriter out(stream);
    picture.SaveToStream(out);
    out.U32(0xDEADBEEF);
    int64_t end = 0;
    // The 8-byte end field follows the kind byte at offset 3, so it starts at offset 4 and is read
    // in host byte order.
    std::memcpy(&end, stream.constData() + 4, 8);
    EXPECT_EQ(stream[3], 1);
    // The end is an absolute offset in the whole stream, not a length: 3 bytes of prefix + 1 kind
    // byte + 8 end bytes + the JPEG bytes.
    EXPECT_EQ(end, 3 + 1 + 8 + jpeg.size());

    // The reader starts at offset 3, where the record was written, rather than at the start of the
    // stream.
    ByteReader in(stream, QStringLiteral("damaged"), 3);
    TImageGeneral back;
    back.LoadFromStream(in);
    EXPECT_EQ(back.JpegData(), jpeg);
    EXPECT_EQ(back.PictureWidth(), 320);
    // Reading the trailing marker and reaching the end shows that LoadFromStream consumed exactly
    // up to the stored end offset.
    EXPECT_EQ(in.U32(), 0xDEADBEEF);
    EXPECT_TRUE(in.AtEnd());
}

TEST(ImageGeneral, BitmapRecordIsABmpFileImageThatLeavesWhatFollows)
{
    const TImageGeneral picture = BitmapPicture(Gradient(7, 5));
    QByteArray stream;
    ByteWriter out(stream);
    picture.SaveToStream(out);
    out.U8(42);
    // Kind byte 0 marks a bitmap, and the BMP file image follows directly with its "BM" signature.
    EXPECT_EQ(stream[0], 0);
    EXPECT_EQ(stream.mid(1, 2), QByteArray("BM"));

    ByteReader in(stream, QStringLiteral("damaged"));
    TImageGeneral back;
    back.LoadFromStream(in);
    EXPECT_FALSE(back.IsJpeg());
    EXPECT_EQ(back.Picture(), Gradient(7, 5));
    EXPECT_EQ(in.U8(), 42);

    QByteArray again;
    ByteWriter out2(again);
    back.SaveToStream(out2);
    // Saving the reloaded picture reproduces the original record byte for byte, with only the
    // trailing 42 left out.
    EXPECT_EQ(again, stream.left(stream.size() - 1));
}

TEST(ImageGeneral, DamagedRecordsAreRefusedAndChangeNothing)
{
    const QByteArray jpeg = EncodeJpeg(Gradient(16, 16), 90);
    // Builds a JPEG record with a chosen end value. The stream starts at 0 here, so the correct
    // end is 1 + 8 + the JPEG size.
    auto jpegRecord = [&jpeg](int64_t end) {
        QByteArray s;
        ByteWriter w(s);
        w.U8(1);
        w.Bytes(&end, 8);
        w.Bytes(jpeg);
        return s;
    };
    const qint64 rightEnd = 9 + jpeg.size();
    QByteArray garbageJpeg = jpegRecord(rightEnd);
    // Overwrites the first 40 JPEG bytes after the 9-byte header with 0x55. The end field stays
    // correct, but the data no longer starts like a JPEG.
    std::memset(garbageJpeg.data() + 9, 0x55, 40);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {{"end past the data", jpegRecord(rightEnd + 1)},
                          {"end before its start", jpegRecord(5)},
                          {"end at its start", jpegRecord(9)},
                          {"negative end", jpegRecord(-1)},
                          {"not a jpeg", garbageJpeg},
                          {"kind byte 2", QByteArray("\x02", 1)},
                          {"empty", QByteArray()},
                          {"truncated bitmap", QByteArray("\x00" "BM\x10", 4)}};
    for (const Case& c : cases) {
        // Each case starts from a 2x2 bitmap so that, after the throw, it can be checked as
        // unchanged. A load either succeeds whole or changes nothing.
        TImageGeneral picture = BitmapPicture(Gradient(2, 2));
        ByteReader in(c.data, QStringLiteral("damaged"));
        EXPECT_THROW(picture.LoadFromStream(in), KeltoError) << c.what;
        EXPECT_FALSE(picture.IsJpeg()) << c.what;
        EXPECT_EQ(picture.Picture(), Gradient(2, 2)) << c.what;
    }
}

TEST(ImageGeneral, DamagedJpegGivesAMessageNotACrash)
{
    const QByteArray jpeg = EncodeJpeg(Gradient(64, 64), 90);
    try {
        JpegSize(QByteArray("not a jpeg at all"));
        FAIL() << "no error";
    } catch (const KeltoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("that JPEG picture is damaged"));
    }
    // Twenty bytes are too few to decode, so this throws rather than returning an image.
    EXPECT_THROW(DecodeJpeg(jpeg.left(20)), KeltoError);
    // A picture that ends early still decodes (libjpeg fills the rest); it must not crash.
    const QImage partial = DecodeJpeg(jpeg.left(jpeg.size() / 2));
    EXPECT_EQ(partial.size(), QSize(64, 64));
    // A damaged entropy-coded section: corrupt bytes in the middle.
    QByteArray corrupt = jpeg;
    // Overwrites 30 bytes in the middle of the file with 0xFF to damage the entropy-coded section.
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 30; ++i)
        corrupt[i] = static_cast<char>(0xFF);
    // Both outcomes pass here: a decoded image or a KeltoError. Any other exception escapes and
    // fails the test.
    EXPECT_NO_FATAL_FAILURE({
        try {
            DecodeJpeg(corrupt);
        } catch (const KeltoError&) {
        }
    });
}

TEST(ImageGeneral, CropAndPadKeepTheTopLeftAndFillWithWhite)
{
    QImage source(100, 100, QImage::Format_RGB32);
    source.fill(qRgb(10, 20, 30));
    TImageGeneral picture = BitmapPicture(source);
    // Growing from 100x100 to 150x120 pads a 50-pixel strip on the right and a 20-pixel strip at
    // the bottom.
    picture.SetPictureWidth(150);
    picture.SetPictureHeight(120);
    EXPECT_EQ(picture.PictureWidth(), 150);
    EXPECT_EQ(picture.PictureHeight(), 120);
    const QImage grown = picture.Picture();
    EXPECT_EQ(grown.size(), QSize(150, 120));
    EXPECT_EQ(Pixel(grown, 99, 99), qRgb(10, 20, 30) & 0xFFFFFFu);
    EXPECT_EQ(Pixel(grown, 100, 0), 0xFFFFFFu);
    EXPECT_EQ(Pixel(grown, 0, 100), 0xFFFFFFu);
    EXPECT_EQ(Pixel(grown, 149, 119), 0xFFFFFFu);

    TImageGeneral cut = BitmapPicture(Gradient(100, 100));
    cut.SetPictureWidth(40);
    cut.SetPictureHeight(30);
    // Shrinking is a crop anchored at the top-left, equal to QImage::copy(0, 0, 40, 30).
    EXPECT_EQ(cut.Picture(), Gradient(100, 100).copy(0, 0, 40, 30));
}

TEST(ImageGeneral, PaddingAPaletteBitmapAddsWhiteToItsTable)
{
    // The table holds only black, so padding has to add a white entry while keeping the Indexed8
    // format.
    QImage source(2, 2, QImage::Format_Indexed8);
    source.setColorTable({qRgb(0, 0, 0)});
    source.fill(0u);
    TImageGeneral picture = BitmapPicture(source);
    picture.SetPictureWidth(3);
    const QImage grown = picture.Picture();
    EXPECT_EQ(grown.format(), QImage::Format_Indexed8);
    EXPECT_EQ(Pixel(grown, 0, 0), 0u);
    // (2, 1) lies in the new third column.
    EXPECT_EQ(Pixel(grown, 2, 1), 0xFFFFFFu);
}

TEST(ImageGeneral, ResizingAJpegEncodesItAnewEvenAtTheSameSize)
{
    const QByteArray jpeg = EncodeJpeg(Gradient(40, 30), 60);
    TImageGeneral picture;
    picture.LoadJpeg(jpeg);
    // Setting the width to its current 40 still re-encodes the JPEG, so the bytes change while the
    // size stays 40x30.
    picture.SetPictureWidth(40);
    EXPECT_TRUE(picture.IsJpeg());
    EXPECT_NE(picture.JpegData(), jpeg);
    EXPECT_EQ(JpegSize(picture.JpegData()), QSize(40, 30));

    picture.SetPictureWidth(50);
    // Going to 50x20 pads the width by 10 and cuts the height by 10. The pixel at (48, 10) below
    // falls in the white padding.
    picture.SetPictureHeight(20);
    EXPECT_EQ(JpegSize(picture.JpegData()), QSize(50, 20));
    EXPECT_EQ(picture.PictureWidth(), 50);
    const QImage decoded = picture.Picture();
    // The padded strip is white (give or take the JPEG's loss).
    EXPECT_GT(qRed(decoded.pixel(48, 10)), 240);
    EXPECT_GT(qBlue(decoded.pixel(48, 10)), 240);
}

TEST(ImageGeneral, ScaleByReplicatesOrAveragesAndLeavesTheSizeFields)
{
    const QImage source = Gradient(10, 10);
    TImageGeneral doubled = BitmapPicture(source);
    // Doubling copies each source pixel into a 2x2 block, so big(x, y) = source(x / 2, y / 2); for
    // example, big(5, 3) = source(2, 1).
    doubled.ScaleBy(2.0);
    const QImage big = doubled.Picture();
    ASSERT_EQ(big.size(), QSize(20, 20));
    // ScaleBy replaces the image but leaves PictureWidth and PictureHeight at 10.
    EXPECT_EQ(doubled.PictureWidth(), 10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(big.pixel(x, y), source.pixel(x / 2, y / 2)) << x << "," << y;

    TImageGeneral halved = BitmapPicture(source);
    // Halving averages 2x2 blocks with integer division. For the block at (0, 0), the reds are 0,
    // 7, 0, 7, which sum to 14, and 14 / 4 = 3.
    halved.ScaleBy(0.5);
    const QImage small = halved.Picture();
    ASSERT_EQ(small.size(), QSize(5, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            int red = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    red += qRed(source.pixel(2 * x + dx, 2 * y + dy));
            ASSERT_EQ(qRed(small.pixel(x, y)), red / 4) << x << "," << y;
        }

    TImageGeneral unchanged = BitmapPicture(source);
    unchanged.ScaleBy(1.0);
    EXPECT_EQ(unchanged.Picture(), source);

    TImageGeneral jpeg;
    jpeg.LoadJpeg(EncodeJpeg(source, 90));
    // A JPEG stays a JPEG when scaled; its stored bytes decode to 20x20.
    jpeg.ScaleBy(2.0);
    EXPECT_EQ(JpegSize(jpeg.JpegData()), QSize(20, 20));
}

TEST(ImageGeneral, ScaleByRoundsTheTargetSizeToNearestWithHalvesToEven)
{
    struct Case {
        QSize source;
        double factor;
        QSize target;
    };
    const Case cases[] = {
        {{5, 4}, 1.5, {8, 6}},    // 7.5 -> 8
        {{7, 3}, 1.5, {10, 4}},   // 10.5 -> 10, 4.5 -> 4
        {{6, 9}, 1.3, {8, 12}},   // 7.8 -> 8, 11.7 -> 12
        {{5, 7}, 0.5, {2, 4}},    // 2.5 -> 2, 3.5 -> 4
        {{9, 10}, 0.7, {6, 7}},   // 6.3 -> 6
        {{20, 3}, 0.1, {2, 1}},   // 0.3 -> still one pixel
    };
    for (const Case& c : cases) {
        TImageGeneral picture = BitmapPicture(Gradient(c.source.width(), c.source.height()));
        // Only Picture().size() is compared, because ScaleBy leaves the size fields unchanged.
        picture.ScaleBy(c.factor);
        EXPECT_EQ(picture.Picture().size(), c.target) << c.source.width() << " x " << c.source.height() << " by " << c.factor;
    }
}

TEST(ImageGeneral, LoadsFilesByExtensionInAnyCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The upper- and mixed-case extensions check that the file kind is matched by extension,
    // ignoring case.
    const QString bmp = dir.filePath("Sky.BMP");
    const QString jpg = dir.filePath("photo.JPEG");
    const QString txt = dir.filePath("notes.txt");
    WriteFile(bmp, WriteBmp(Gradient(6, 4)));
    WriteFile(jpg, EncodeJpeg(Gradient(8, 3), 90));
    WriteFile(txt, "hello");

    TImageGeneral picture;
    picture.LoadPictureFromFile(bmp);
    EXPECT_FALSE(picture.IsJpeg());
    EXPECT_EQ(picture.PictureWidth(), 6);
    picture.LoadPictureFromFile(jpg);
    EXPECT_TRUE(picture.IsJpeg());
    EXPECT_EQ(picture.PictureHeight(), 3);

    try {
        // An unknown extension throws before anything is read, so the JPEG loaded earlier must
        // remain.
        picture.LoadPictureFromFile(txt);
        FAIL() << "no error";
    } catch (const KeltoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("it is not a picture Kelto can read"));
    }
    EXPECT_TRUE(picture.IsJpeg());
    EXPECT_EQ(picture.PictureWidth(), 8);

    // The extension is accepted but the content is not a bitmap. The load throws and the picture
    // stays the earlier JPEG.
    WriteFile(bmp, "BMgarbage");
    EXPECT_THROW(picture.LoadPictureFromFile(bmp), KeltoError);
    EXPECT_TRUE(picture.IsJpeg());
}

TEST(ImageGeneral, DrawsAtOriginAndStretched)
{
    QImage source(2, 2, QImage::Format_RGB32);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    source.setPixel(1, 0, qRgb(0, 255, 0));
    source.setPixel(0, 1, qRgb(0, 0, 255));
    source.setPixel(1, 1, qRgb(0, 0, 0));
    const TImageGeneral picture = BitmapPicture(source);

    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    {
        QPainter painter(&canvas);
        // DrawAtOrigin paints the 2x2 picture at (0, 0) at its own size, so (2, 2) keeps the white
        // fill.
        picture.DrawAtOrigin(painter);
    }
    EXPECT_EQ(Pixel(canvas, 1, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(canvas, 2, 2), 0xFFFFFFu);
    {
        QPainter painter(&canvas);
        // Stretched to 4x4, each source pixel becomes a 2x2 block: red at the top-left, green at
        // the top-right, blue at the bottom-left and black at the bottom-right.
        picture.DrawStretched(painter, QRect(0, 0, 4, 4));
    }
    EXPECT_EQ(Pixel(canvas, 1, 1), 0xFF0000u);
    EXPECT_EQ(Pixel(canvas, 3, 0), 0x00FF00u);
    EXPECT_EQ(Pixel(canvas, 0, 3), 0x0000FFu);
    EXPECT_EQ(Pixel(canvas, 3, 3), 0u);
}

TEST(ImageGeneral, GifBackgroundIsKeptAndStoredAsABitmap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage source(12, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            source.setPixel(x, y, x < 6 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    TGIFImage gif;
    gif.AppendFrame(source);
    const QString path = dir.filePath("anim.Gif");
    // The mixed-case ".Gif" extension also goes through the case-insensitive choice.
    gif.SaveToFile(path);

    TImageGeneral picture;
    picture.LoadPictureFromFile(path);
    EXPECT_FALSE(picture.IsJpeg());
    EXPECT_EQ(picture.PictureWidth(), 12);
    EXPECT_EQ(picture.PictureHeight(), 8);
    EXPECT_EQ(Pixel(picture.Picture(), 0, 0), 0xFF0000u);
    EXPECT_EQ(Pixel(picture.Picture(), 11, 7), 0x0000FFu);

    QByteArray stream;
    ByteWriter out(stream);
    picture.SaveToStream(out);
    // A picture loaded from a GIF has no JPEG bytes, so its record is a bitmap record with kind
    // byte 0.
    EXPECT_EQ(stream[0], 0);
    ByteReader in(stream, QStringLiteral("damaged"));
    TImageGeneral back;
    back.LoadFromStream(in);
    EXPECT_EQ(Pixel(back.Picture(), 11, 7), 0x0000FFu);
}
