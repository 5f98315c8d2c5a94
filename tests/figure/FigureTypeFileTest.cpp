/*
 * Checks how a TFigureType is written and read. SaveToStream produces a record made of a segment
 * count, 24 bytes per segment with an image index byte after each sprite segment, and then the
 * images. ToFileData prefixes a version byte and compresses the result with zlib, and LoadFromFile
 * accepts that data compressed or plain. Every refused load must throw KeltoError and leave the
 * receiving type exactly as it was. A type that cannot be saved must throw without writing to the
 * stream or replacing an existing file; helpers build records, sample images and two reference
 * types, and compare types field by field.
 */
#include "figure/BuiltinTypes.h"
#include "core/ByteStream.h"
#include "core/Compression.h"
#include "figure/FigureType.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The message expected from every rejected record; it is also handed to each ByteReader for its
// own read failures.
const QString Damaged = QStringLiteral("that .stk file is damaged");

QByteArray Record(const TFigureType& type)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    // Writes no version byte and no compression, so record offsets below count from the segment
    // count byte.
    type.SaveToStream(out);
    return bytes;
}

QByteArray Inflated(const QByteArray& data)
{
    QByteArray content;
    // Undoes ToFileData's compression, leaving the version byte followed by the record.
    DecompressStream(data, 0, content);
    return content;
}

QImage Picture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Pixels are set in RGB32, where setPixel takes plain colours, and only then converted, so an
    // Indexed8 request gets the palette that the conversion builds.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 9, y * 13, x ^ y));
    return image.convertToFormat(format);
}

void AddImage(TFigureType& type, const QImage& picture)
{
    // Grows the image list by one and loads into the new last slot, so each call appends rather
    // than overwriting image 0.
    type.SetImageCount(type.ImageCount() + 1);
    type.Images.back()->LoadFromBitmap(picture);
}

// One sprite segment from the root with one 3 x 2 image.
void MakeSimpleSprite(TFigureType& type)
{
    AddImage(type, Picture(3, 2));
    // Start handle 0, length 3, thickness 10, angle 0, dynamic, image 0; the sprite ends at handle
    // 1.
    type.AddSegment(0, skSprite, 3, 10, 0, false, 0);
}

// A sprite type with a line, two sprite segments sharing image 0, a circle, a static sprite
// on image 1 (an 8-bit one), and a deletion so that end handles are no longer in order.
void MakeMixedType(TFigureType& type)
{
    AddImage(type, Picture(5, 4));
    AddImage(type, Picture(32, 20, QImage::Format_Indexed8));
    // Segments run 0->1, 1->2, 0->3, 1->4, 4->5 and 0->6; only the last is static, and it alone
    // uses image 1.
    type.AddSegment(0, skLine, 30, 7, 1.25, false, 0);
    type.AddSegment(1, skSprite, 20, 10, -0.5, false, 0);
    type.AddSegment(0, skLine, 5, 1, 2, false, 0);
    type.AddSegment(1, skSprite, 12, 3, 4.5, false, 0);
    type.AddSegment(4, skCircle, 16, 2.5f, 3, false, 0);
    type.AddSegment(0, skSprite, 40, 0, 0.1, true, 1);
    // ASSERT_TRUE returns from this helper on failure, leaving a partly built type behind.
    ASSERT_TRUE(type.DeleteSegment(2));
}

void ExpectSameType(const TFigureType& a, const TFigureType& b)
{
    ASSERT_EQ(a.SegmentCount, b.SegmentCount);
    for (int i = 0; i < a.SegmentCount; ++i) {
        SCOPED_TRACE(i);
        const TSegmentStruct& x = a.Segments[static_cast<size_t>(i)];
        const TSegmentStruct& y = b.Segments[static_cast<size_t>(i)];
        EXPECT_EQ(x.StartHandle, y.StartHandle);
        EXPECT_EQ(x.EndHandle, y.EndHandle);
        EXPECT_EQ(x.Length, y.Length);
        // Angles are compared bit for bit, so any change to the double on a round trip fails, even
        // a rounding change or a flipped sign of zero.
        EXPECT_EQ(std::memcmp(&x.Angle, &y.Angle, sizeof(double)), 0);
        EXPECT_EQ(x.Thickness, y.Thickness);
        EXPECT_EQ(x.Kind, y.Kind);
        EXPECT_EQ(x.Static, y.Static);
        EXPECT_EQ(a.SegmentImages[static_cast<size_t>(i)], b.SegmentImages[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(a.Handles.size(), b.Handles.size());
    for (size_t h = 0; h < a.Handles.size(); ++h) {
        EXPECT_EQ(a.Handles[h].Children, b.Handles[h].Children) << h;
        EXPECT_EQ(a.Handles[h].ChildCount, b.Handles[h].ChildCount) << h;
        EXPECT_EQ(a.Handles[h].ParentSegment, b.Handles[h].ParentSegment) << h;
    }
    ASSERT_EQ(a.ImageCount(), b.ImageCount());
    for (int i = 0; i < a.ImageCount(); ++i) {
        const TImageArray& x = *a.Images[static_cast<size_t>(i)];
        const TImageArray& y = *b.Images[static_cast<size_t>(i)];
        EXPECT_EQ(x.StoreFormat, y.StoreFormat);
        EXPECT_EQ(x.ImageWidth, y.ImageWidth);
        EXPECT_EQ(x.ImageHeight, y.ImageHeight);
        EXPECT_EQ(x.TransparentColor, y.TransparentColor);
        for (int px = 0; px < x.ImageWidth; ++px)
            for (int py = 0; py < x.ImageHeight; ++py)
                ASSERT_EQ(x.PixelColor(px, py), y.PixelColor(px, py));
    }
}

void ExpectRefused(TFigureType& type, const QByteArray& record, const QString& message = Damaged)
{
    // A copy taken before the load; comparing against it afterwards proves that a refused load
    // left the type untouched rather than half replaced.
    TFigureType before;
    before.Assign(type);
    ByteReader in(record, Damaged);
    try {
        type.LoadFromStream(in);
        // Reached only when LoadFromStream returns normally.
        ADD_FAILURE() << "a damaged record was accepted";
    } catch (const KeltoError& e) {
        EXPECT_EQ(e.Message(), message);
    }
    ExpectSameType(type, before);
}

}  // namespace

TEST(FigureTypeFile, StickmanFileDecompressesTo242Bytes)
{
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    // One count byte plus 24 bytes for each of the ten segments gives 241, and the file content
    // adds the version byte for 242.
    EXPECT_EQ(Record(stickman).size(), 1 + 24 * 10);
    const QByteArray data = stickman.ToFileData();
    // 0x78 is the first byte of a zlib header, so the file data is compressed.
    EXPECT_EQ(static_cast<uint8_t>(data[0]), 0x78);
    const QByteArray content = Inflated(data);
    ASSERT_EQ(content.size(), 242);
    // Version 1, then the segment count 10.
    EXPECT_EQ(content.left(2), QByteArray::fromHex("010a"));
    // The torso: handles 0 -> 1, two zero bytes, length 60, angle 3pi/2, thickness 7, a line, dynamic.
    QByteArray torso = QByteArray::fromHex("00010000") + QByteArray::fromHex("00007042") +
                       QByteArray::fromHex("d221337f7cd91240") + QByteArray::fromHex("0000e040") +
                       QByteArray::fromHex("00000000");
    // The pieces give the 24-byte segment layout: handle bytes at 0 and 1, length at 4, the angle
    // double at 8, thickness at 16 and kind at 20.
    EXPECT_EQ(content.mid(2, 24).toHex(), torso.toHex());
    // The head is a circle.
    EXPECT_EQ(content[2 + 24 + 20], 1);
}

TEST(FigureTypeFile, SpriteTypeByteLayout)
{
    TFigureType type;
    MakeSimpleSprite(type);
    const QByteArray record = Record(type);
    // Nine header bytes plus 3 bytes per pixel for the 3 x 2 image stored in 24-bit form.
    const int imageRecord = 9 + 3 * 2 * 3;
    // Count byte, the segment, its image index byte, the image count byte, then the image.
    ASSERT_EQ(record.size(), 1 + 24 + 1 + 1 + imageRecord);
    EXPECT_EQ(record[0], 1);       // one segment
    EXPECT_EQ(record[1 + 20], 2);  // a sprite segment
    EXPECT_EQ(record[25], 0);      // its image index
    EXPECT_EQ(record[26], 1);      // one image
    EXPECT_EQ(record[27], TImageArray::Format24);
}

TEST(FigureTypeFile, SharedImageIsWrittenOnce)
{
    TFigureType type;
    MakeSimpleSprite(type);
    // A second sprite segment from handle 1 that uses the same image 0.
    type.AddSegment(1, skSprite, 3, 10, 0, false, 0);
    const QByteArray record = Record(type);
    // Two 25-byte sprite segments but only one 27-byte image after the count, so the shared image
    // is stored once.
    ASSERT_EQ(record.size(), 1 + 2 * 25 + 1 + 9 + 18);
    EXPECT_EQ(record[25], 0);
    EXPECT_EQ(record[50], 0);
    EXPECT_EQ(record[51], 1);
}

TEST(FigureTypeFile, RecordsRoundTrip)
{
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    TFigureType mixed;
    MakeMixedType(mixed);
    for (const TFigureType* original : {&stickman, &mixed}) {
        const QByteArray record = Record(*original);
        TFigureType read;
        // Preloading a sprite shows that a load replaces old segments and images rather than
        // merging with them.
        MakeSimpleSprite(read);  // whatever it held before
        ByteReader in(record, Damaged);
        read.LoadFromStream(in);
        // AtEnd proves the reader consumed the record exactly, leaving no bytes unread.
        EXPECT_TRUE(in.AtEnd());
        ExpectSameType(read, *original);
        EXPECT_EQ(read.IsSpriteType(), original->IsSpriteType());
    }
}

TEST(FigureTypeFile, StickRecordLeavesNoImagesBehind)
{
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    TFigureType working;
    MakeSimpleSprite(working);
    const QByteArray record = Record(stickman);
    ByteReader in(record, Damaged);
    working.LoadFromStream(in);
    // A record with no sprite segments drops the images the target held before.
    EXPECT_EQ(working.ImageCount(), 0);
    EXPECT_FALSE(working.IsSpriteType());
}

// Figure records carry a flip byte exactly when the type is a sprite type; a type that kept its
// images after losing its sprite segments must look the same after a round trip.
TEST(FigureTypeFile, ImagesWithoutSpriteSegmentStayConsistent)
{
    TFigureType type;
    AddImage(type, Picture(4, 4));
    type.AddSegment(0, skLine, 10, 2, 0, false, 0);
    // IsSpriteType follows the segments, not the images: an image is present, yet this is not a
    // sprite type.
    EXPECT_FALSE(type.IsSpriteType());
    const QByteArray record = Record(type);
    // Only the count and one segment are written; no image count follows, so the image is not
    // saved and the type read back agrees.
    EXPECT_EQ(record.size(), 1 + 24);
    TFigureType read;
    ByteReader in(record, Damaged);
    read.LoadFromStream(in);
    EXPECT_EQ(read.IsSpriteType(), type.IsSpriteType());
}

TEST(FigureTypeFile, FilesRoundTripCompressedAndUncompressed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TFigureType original;
    MakeMixedType(original);
    const QString path = dir.filePath(QStringLiteral("mixed.stk"));
    original.SaveToFile(path);
    TFigureType read;
    read.LoadFromFile(path);
    ExpectSameType(read, original);

    // The same content written without compression (it starts with the version byte 1).
    QFile plain(dir.filePath(QStringLiteral("plain.stk")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // The inflated content is the version byte plus the record, saved as a plain file that
    // LoadFromFile must also accept.
    plain.write(Inflated(original.ToFileData()));
    plain.close();
    TFigureType fromPlain;
    fromPlain.LoadFromFile(plain.fileName());
    ExpectSameType(fromPlain, original);

    // Saving again replaces the file.
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    // Saving over the existing file; reading it back must give the stickman, not the mixed type.
    stickman.SaveToFile(path);
    read.LoadFromFile(path);
    ExpectSameType(read, stickman);
}

TEST(FigureTypeFile, WrongVersionIsRefused)
{
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    QByteArray content = Inflated(stickman.ToFileData());
    // Version 3 is placed in the content and then recompressed, so decompression succeeds and only
    // the version check can fail.
    content[0] = 3;
    QByteArray data;
    CompressStream(content, data, 3);

    TFigureType type;
    MakeMixedType(type);
    TFigureType before;
    before.Assign(type);
    try {
        type.LoadFromFileData(data);
        ADD_FAILURE() << "accepted";
    } catch (const KeltoError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("that .stk file is not compatible with this version of Kelto"));
    }
    ExpectSameType(type, before);
}

TEST(FigureTypeFile, UnreadableFilesAreRefused)
{
    TFigureType type;
    EXPECT_THROW(type.LoadFromFileData(QByteArray()), KeltoError);
    EXPECT_THROW(type.LoadFromFileData(QByteArray("not a figure")), KeltoError);  // not zlib
    EXPECT_THROW(type.LoadFromFileData(QByteArray::fromHex("01")), KeltoError);   // version only
    EXPECT_THROW(type.LoadFromFile(QStringLiteral("/nonexistent/folder/x.stk")), KeltoError);
    // None of the four failed loads put anything into the empty type.
    EXPECT_EQ(type.SegmentCount, 0);
}

TEST(FigureTypeFile, EveryTruncationIsRefused)
{
    TFigureType sprite;
    MakeMixedType(sprite);
    const QByteArray record = Record(sprite);
    TFigureType type;
    // An already loaded stickman must survive each refused prefix.
    CreateOldStickmanType(type);
    // Every length through the segments and the first image, then samples through the rest.
    for (qsizetype length = 0; length < record.size(); length += (length < 200 ? 1 : 97)) {
        SCOPED_TRACE(length);
        ExpectRefused(type, record.left(length));
    }
}

TEST(FigureTypeFile, InconsistentRecordsAreRefused)
{
    TFigureType chain;  // 0 -> 1 -> 2, then 0 -> 3
    chain.AddSegment(0, skLine, 10, 2, 0, false, 0);
    chain.AddSegment(1, skLine, 10, 2, 0, false, 0);
    chain.AddSegment(0, skLine, 10, 2, 0, false, 0);
    const QByteArray good = Record(chain);
    // Offset of a byte within a segment: skip the count byte, then 24 bytes per segment.
    const auto segmentByte = [](int segment, int offset) { return 1 + 24 * segment + offset; };
    const auto patched = [&good](int at, uint8_t value) {
        QByteArray b = good;
        b[at] = static_cast<char>(value);
        return b;
    };
    const auto patchedFloat = [&good](int at, float value) {
        QByteArray b = good;
        std::memcpy(b.data() + at, &value, sizeof value);
        return b;
    };
    TFigureType simpleSprite;
    MakeSimpleSprite(simpleSprite);
    const QByteArray sprite = Record(simpleSprite);
    // Count byte, the segment and its image index make 26 bytes, to which an image count of 0 is
    // added.
    QByteArray noImages = sprite.left(26);
    noImages.append('\0');  // a sprite segment but an image count of 0
    QByteArray missingImage = sprite;
    // The image index byte of the only sprite segment.
    missingImage[25] = 1;  // image 1 of 1

    struct Case {
        const char* name;
        QByteArray record;
    };
    // The chain has handles 0 to 3. An end of 4 does not exist, 0 is the root, and 2 already ends
    // segment 1. A start of 9 does not exist, and starting segment 1 at handle 3 would hang it
    // from a handle that segment 2 creates. Kind 3 lies outside the kinds 0 to 2 used here.
    const Case cases[] = {
        {"no segments", QByteArray::fromHex("00")},
        {"end handle beyond the handles", patched(segmentByte(2, 1), 4)},
        {"end handle 0", patched(segmentByte(2, 1), 0)},
        {"two segments ending at one handle", patched(segmentByte(2, 1), 2)},
        {"start handle beyond the handles", patched(segmentByte(1, 0), 9)},
        {"starts at a handle placed later", patched(segmentByte(1, 0), 3)},
        {"unknown kind", patched(segmentByte(0, 20), 3)},
        {"length not a number", patchedFloat(segmentByte(0, 4), std::nanf(""))},
        {"absurd thickness", patchedFloat(segmentByte(1, 16), 1e30f)},
        {"sprite without images", noImages},
        {"image index out of range", missingImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFigureType type;
        // Each case starts from a fresh mixed type, so each refusal is checked against an
        // unchanged target.
        MakeMixedType(type);
        ExpectRefused(type, c.record);
    }
}

TEST(FigureTypeFile, DamagedTypesAreNotWritten)
{
    TFigureType empty;
    QByteArray bytes;
    ByteWriter out(bytes);
    // A type with no segments cannot be written.
    EXPECT_THROW(empty.SaveToStream(out), KeltoError);

    TFigureType spriteWithoutImage;
    spriteWithoutImage.AddSegment(0, skSprite, 10, 10, 0, false, 0);
    EXPECT_THROW(spriteWithoutImage.SaveToStream(out), KeltoError);
    // Neither refused save put any bytes into the stream.
    EXPECT_TRUE(bytes.isEmpty());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.stk"));
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    stickman.SaveToFile(path);
    // The refused save must leave the earlier stickman file whole.
    EXPECT_THROW(empty.SaveToFile(path), KeltoError);
    TFigureType read;
    read.LoadFromFile(path);  // the earlier file is still whole
    ExpectSameType(read, stickman);
}
