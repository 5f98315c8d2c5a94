/*
 * Tests loading GIF data into TGIFImage, using byte streams assembled by hand or produced by the
 * library's own writer, then checking frames, extensions, pixel indices and the first-frame
 * bitmap. The helpers in the anonymous namespace build the pieces of a file: a four-colour logical
 * screen, image descriptors and LZW-compressed pixel data. Tests can therefore splice extensions
 * in or cut a file at chosen offsets. ExpectLoadError expects a GIFException with an exact
 * message. Several tests rely on the fixed layout of TwoFrameFile, where frame 0 begins at byte 25
 * (6 signature + 7 screen descriptor + 12 global table bytes).
 */
#include "GIFTestSupport.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFLZW.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

namespace {

// LZW data (code size byte, sub-blocks, terminator) of the given indices.
QByteArray Compressed(const std::vector<uint8_t>& pixels, int codeSize = 2)
{
    QByteArray data;
    // The default code size 2 covers the indices 0..3 of the four-colour screens built below; the
    // tall interlace test passes 8 for its 256-entry table.
    TLZWEncoder().Encode(pixels.data(), pixels.size(), codeSize, 255, data);
    return data;
}

// Writes the signature and a screen descriptor with little-endian width and height (20000 gives
// 0x20, 0x4E). The packed byte 0x91 announces a four-entry global table, and its 12 RGB bytes
// follow: black, red, green, blue.
QByteArray ScreenWithFourColours(int width, int height)
{
    return QByteArray("GIF89a") + Bytes({width & 0xFF, width >> 8, height & 0xFF, height >> 8, 0x91, 0, 0}) +
        Bytes({0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
}

// The 0x2C separator is followed by left, top, width and height as little-endian 16-bit values and
// the packed byte; 0x40 sets the interlace flag, and 0 means no local table.
QByteArray Descriptor(int left, int top, int width, int height, int packed = 0)
{
    return Bytes({0x2C, left & 0xFF, left >> 8, top & 0xFF, top >> 8, width & 0xFF, width >> 8, height & 0xFF,
                  height >> 8, packed});
}

// A small two-frame file written by our own writer.
QByteArray TwoFrameFile()
{
    TGIFImage image;
    // The shades 0, 60, 120 and 180 of red fill the global table, so index 3 reads back as (180,
    // 0, 0).
    for (int i = 0; i < 4; ++i)
        image.GlobalColorMap().AddColor({uint8_t(60 * i), 0, 0});
    TGIFSubImage& first = AddFrame(image, 3, 2, {0, 1, 2, 3, 2, 1});
    // The loop extension is added before the graphic control, which is why the reader test finds
    // it at index 0 of the extension list.
    first.AddLoopExtension(3);
    first.AddGraphicControl().Delay = 12;
    // The second frame is 2 x 2 at left 1, so together with the 3 x 2 first frame the screen is 3
    // x 2.
    AddFrame(image, 2, 2, {3, 3, 0, 1}, {}, 1, 0).AddGraphicControl().Delay = 30;
    return image.SaveToBytes();
}

void ExpectLoadError(const QByteArray& data, const QString& message)
{
    TGIFImage image;
    // A fresh image per call, so no earlier load can affect the outcome.
    try {
        image.LoadFromBytes(data);
        // A load that succeeds records a failure rather than throwing, so the calling test goes
        // on.
        ADD_FAILURE() << "loaded without error, expected " << message.toStdString();
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), message);
    }
}

} // namespace

TEST(GIFReader, WrittenFileLoadsBackWithItsFramesAndExtensions)
{
    TGIFImage image;
    image.LoadFromBytes(TwoFrameFile());
    ASSERT_EQ(image.FrameCount(), 2);
    EXPECT_EQ(image.Header.Width, 3);
    EXPECT_EQ(image.Header.Height, 2);
    EXPECT_EQ(image.GlobalColorMap().ColorCount(), 4);
    EXPECT_EQ(image.GlobalColorMap().Color(3), (TGIFColor{180, 0, 0}));
    const TGIFSubImage& first = image.Frame(0);
    ASSERT_EQ(first.Extensions().size(), 2u);
    // The second extension is the graphic control, whose delay is checked through Delay().
    const auto* loop = dynamic_cast<const TGIFAppExtNSLoop*>(first.Extensions()[0].get());
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->LoopCount, 3);
    EXPECT_EQ(first.Delay(), 12);
    EXPECT_EQ(std::vector<uint8_t>(first.Pixels(), first.Pixels() + 6), (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));
    const TGIFSubImage& second = image.Frame(1);
    EXPECT_EQ(second.Left(), 1);
    EXPECT_EQ(second.Delay(), 30);
    EXPECT_EQ(std::vector<uint8_t>(second.Pixels(), second.Pixels() + 4), (std::vector<uint8_t>{3, 3, 0, 1}));

    // The first frame covers the screen, so the bitmap is its own 8-bit copy.
    const QImage bitmap = image.FirstFrameBitmap();
    ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
    EXPECT_EQ(bitmap.size(), QSize(3, 2));
    EXPECT_EQ(bitmap.pixelIndex(1, 0), 1);
    // Row 1 starts at pixel index 3 of {0, 1, 2, 3, 2, 1}, so (0, 1) is colour 3 = (180, 0, 0).
    EXPECT_EQ(bitmap.pixel(0, 1), qRgb(180, 0, 0));
    // The indexed bitmap carries 256 table entries even though the global map holds four.
    EXPECT_EQ(bitmap.colorCount(), 256);

    // Written again, the bytes are the same.
    EXPECT_EQ(image.SaveToBytes(), TwoFrameFile());
}

TEST(GIFReader, SignatureIsFoundAtTheStartOrAfterFourBytes)
{
    const QByteArray file = TwoFrameFile();
    TGIFImage image;
    // Four junk bytes before the signature are skipped.
    image.LoadFromBytes(QByteArray("1234") + file);
    EXPECT_EQ(image.FrameCount(), 2);

    QByteArray lower = file;
    // The signature is matched without regard to case.
    lower.replace(0, 6, "gif89a");
    image.LoadFromBytes(lower);
    EXPECT_EQ(image.FrameCount(), 2);

    // Two or six leading bytes are refused, so only offsets 0 and 4 are accepted.
    ExpectLoadError(QByteArray("12") + file, "Invalid GIF signature");
    ExpectLoadError(QByteArray("123456") + file, "Invalid GIF signature");
    // Three bytes cannot hold the signature, which is reported as premature end rather than as a
    // bad signature.
    ExpectLoadError(QByteArray("GIF"), "Premature end of data");
    // Ten bytes end inside the screen descriptor, which ends at byte 13.
    ExpectLoadError(file.left(10), "Premature end of data");
}

TEST(GIFReader, MissingTrailerOrStrayBytesAtTheEndStillLoad)
{
    const QByteArray file = TwoFrameFile();
    // The three variants drop the 0x3B trailer, replace it with three stray bytes, or add one
    // stray byte after it.
    for (const QByteArray& variant : {file.chopped(1), file.chopped(1) + Bytes({0x55, 1, 2}), file + Bytes({0x55})}) {
        TGIFImage image;
        // The log only collects warnings; the test checks that both frames load.
        WarningLog log;
        log.Attach(image);
        image.LoadFromBytes(variant);
        EXPECT_EQ(image.FrameCount(), 2);
    }
}

TEST(GIFReader, ExtensionErrors)
{
    const QByteArray file = TwoFrameFile();
    // The 13 header bytes plus the 12-byte global table put the splice point right before frame
    // 0's own extensions.
    const qsizetype frames = 13 + 12;
    auto withExtension = [&](const QByteArray& extension) { return file.left(frames) + extension + file.mid(frames); };
    ExpectLoadError(withExtension(Bytes({0x21, 0x02, 0})), "Unknown extension type");
    // Application block sizes 9 and 12 give different messages, so the size is checked both for
    // being unsupported and for being too large.
    ExpectLoadError(withExtension(Bytes({0x21, 0xFF, 9}) + QByteArray(9, 'x') + Bytes({0})),
                    "Unsupported Application Extension block size");
    ExpectLoadError(withExtension(Bytes({0x21, 0xFF, 12}) + QByteArray(12, 'x') + Bytes({0})),
                    "Application Extension block size too large");
    // A NETSCAPE2.0 sub-block of length 2 is shorter than the 3 bytes that a written loop block
    // has.
    ExpectLoadError(withExtension(Bytes({0x21, 0xFF, 11}) + QByteArray("NETSCAPE2.0") + Bytes({2, 1, 0, 0})),
                    "Invalid GIF data");
    // The file ends inside the plain-text block of declared size 13, a part of fixed size.
    ExpectLoadError(file.left(frames) + Bytes({0x21, 0x01, 13, 0, 0}), "Premature end of data");
}

TEST(GIFReader, ExtensionsReadFromFilesAreKeptAndWrittenBack)
{
    const QByteArray file = TwoFrameFile();
    const qsizetype frames = 13 + 12;
    // Three extensions are spliced in: a comment in two sub-blocks ("hi", "!"), an application
    // extension with an 11-byte identifier and one 3-byte sub-block, and a plain-text extension
    // with a 12-byte header and one sub-block "abc".
    const QByteArray extensions = Bytes({0x21, 0xFE, 2}) + QByteArray("hi") + Bytes({1}) + QByteArray("!") + Bytes({0}) +
        Bytes({0x21, 0xFF, 11}) + QByteArray("XMP DataXMP") + Bytes({3, 1, 2, 3, 0}) +
        Bytes({0x21, 0x01, 12, 0, 0, 0, 0, 10, 0, 10, 0, 8, 8, 1, 0, 3}) + QByteArray("abc") + Bytes({0});
    const QByteArray source = file.left(frames) + extensions + file.mid(frames);
    TGIFImage image;
    image.LoadFromBytes(source);
    const auto& list = image.Frame(0).Extensions();
    // Five entries: the three spliced ones first, then frame 0's loop and graphic control
    // extensions.
    ASSERT_EQ(list.size(), 5u);
    const auto* comment = dynamic_cast<const TGIFCommentExtension*>(list[0].get());
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Lines, (QList<QByteArray>{"hi", "!"}));
    const auto* unknown = dynamic_cast<const TGIFUnknownAppExtension*>(list[1].get());
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->Identifier, QByteArray("XMP DataXMP"));
    ASSERT_EQ(unknown->Blocks.size(), 1);
    EXPECT_EQ(unknown->Blocks[0].Data, Bytes({1, 2, 3}));
    const auto* text = dynamic_cast<const TGIFTextExtension*>(list[2].get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Lines, QList<QByteArray>{"abc"});
    // Saving reproduces the spliced file byte for byte, including the extensions the reader did
    // not interpret.
    EXPECT_EQ(image.SaveToBytes(), source);
}

TEST(GIFReader, PixelsTheDataDoesNotReachKeepTheFillValue)
{
    // A 4 x 4 frame whose data hold only its first 8 pixels.
    const std::vector<uint8_t> half = {1, 2, 3, 1, 2, 3, 1, 2};
    struct Case {
        const char* name;
        QByteArray control;
        QByteArray data;
        uint8_t fill;
    };
    const QByteArray compressed = Compressed(half);
    // Graphic control whose packed byte sets the transparency flag, with transparent index 3.
    const QByteArray transparent3 = Bytes({0x21, 0xF9, 4, 0x01, 0, 0, 3, 0});
    // The same data cut inside its sub-block: no end code, no terminator, no trailer.
    const QByteArray cut = compressed.left(compressed.size() - 2);
    const Case cases[] = {
        {"end code after half", {}, compressed, 0},
        {"transparent fill", transparent3, compressed, 3},
        {"data cut short", {}, cut, 0},
    };
    for (const Case& c : cases) {
        // No trailer is appended in any case.
        const QByteArray file = ScreenWithFourColours(4, 4) + c.control + Descriptor(0, 0, 4, 4) + c.data;
        TGIFImage image;
        WarningLog log;
        log.Attach(image);
        image.LoadFromBytes(file);
        const uint8_t* pixels = image.Frame(0).Pixels();
        for (int i = 0; i < 16; ++i) {
            // In the cut case pixels 6 and 7 are not checked; with the whole data all eight match.
            if (i < 6 || (i < 8 && c.data == compressed)) {
                EXPECT_EQ(pixels[i], half[size_t(i)]) << c.name << " pixel " << i;
            } else if (i >= 8) {
                // Pixels past the decoded data hold 0 by default, and the transparent index 3 when
                // the graphic control supplies one.
                EXPECT_EQ(pixels[i], c.fill) << c.name << " pixel " << i;
            }
        }
    }
}

TEST(GIFReader, InterlacedRowsAreStoredInPassOrder)
{
    // Height 3: the passes give rows 0, then 2, then 1.
    const std::vector<uint8_t> streamed = {1, 1, 2, 2, 3, 3};
    const QByteArray file =
        ScreenWithFourColours(2, 3) + Descriptor(0, 0, 2, 3, 0x40) + Compressed(streamed) + Bytes({0x3B});
    TGIFImage image;
    image.LoadFromBytes(file);
    // The streamed rows 1 1, 2 2, 3 3 go to rows 0, 2 and 1, giving {1, 1, 3, 3, 2, 2} in row
    // order.
    EXPECT_EQ(std::vector<uint8_t>(image.Frame(0).Pixels(), image.Frame(0).Pixels() + 6),
              (std::vector<uint8_t>{1, 1, 3, 3, 2, 2}));

    // A taller frame against the pass rule itself.
    std::vector<uint8_t> rows;
    for (int r = 0; r < 19; ++r)
        rows.push_back(static_cast<uint8_t>(r));
    // A 1 x 19 screen whose packed byte 0x87 announces 256 global entries (768 zero bytes), so
    // code size 8 can carry the values 0..18.
    const QByteArray tall = QByteArray("GIF89a") + Bytes({1, 0, 19, 0, 0x87, 0, 0}) + QByteArray(768, '\0') +
        Descriptor(0, 0, 1, 19, 0x40) + Compressed(rows, 8) + Bytes({0x3B});
    image.LoadFromBytes(tall);
    // Pass 1 takes every 8th row from 0 (0, 8, 16), pass 2 every 8th from 4 (4, 12), pass 3 every
    // 4th from 2, and pass 4 the odd rows.
    const std::vector<int> order = {0, 8, 16, 4, 12, 2, 6, 10, 14, 18, 1, 3, 5, 7, 9, 11, 13, 15, 17};
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(image.Frame(0).Pixels()[order[size_t(i)]], i);
}

TEST(GIFReader, OffsetFirstFrameIsDrawnOnAWhiteScreen)
{
    const std::vector<uint8_t> red(100, 1);
    // 100 pixels of index 1 (red) fill a 10 x 10 frame placed at (5, 5) on a 40 x 30 screen.
    const QByteArray file = ScreenWithFourColours(40, 30) + Descriptor(5, 5, 10, 10) + Compressed(red) + Bytes({0x3B});
    TGIFImage image;
    image.LoadFromBytes(file);
    const QImage bitmap = image.FirstFrameBitmap();
    ASSERT_EQ(bitmap.size(), QSize(40, 30));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // The frame covers x and y from 5 to 14; everything else is white, a colour that is
            // not in the table.
            const bool inside = x >= 5 && x <= 14 && y >= 5 && y <= 14;
            ASSERT_EQ(bitmap.pixel(x, y), inside ? qRgb(255, 0, 0) : qRgb(255, 255, 255)) << x << "," << y;
        }

    // A frame reaching past the screen is cut off at its edge.
    const QByteArray past = ScreenWithFourColours(8, 8) + Descriptor(5, 6, 10, 10) + Compressed(red) + Bytes({0x3B});
    image.LoadFromBytes(past);
    const QImage clipped = image.FirstFrameBitmap();
    EXPECT_EQ(clipped.size(), QSize(8, 8));
    EXPECT_EQ(clipped.pixel(7, 7), qRgb(255, 0, 0));
    EXPECT_EQ(clipped.pixel(4, 7), qRgb(255, 255, 255));
}

TEST(GIFReader, BitmapNeedsAColourTable)
{
    // Both the screen packed byte and the descriptor packed byte are 0, so neither a global nor a
    // local table exists.
    const QByteArray file = QByteArray("GIF89a") + Bytes({2, 0, 1, 0, 0, 0, 0}) + Descriptor(0, 0, 2, 1) +
        Compressed({0, 1}) + Bytes({0x3B});
    TGIFImage image;
    // Loading succeeds without a table; only drawing the bitmap fails.
    image.LoadFromBytes(file);
    try {
        image.FirstFrameBitmap();
        FAIL() << "no error without colour tables";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "No global or local color table defined");
    }
    TGIFImage empty;
    // An image without frames yields a null QImage instead of throwing.
    EXPECT_TRUE(empty.FirstFrameBitmap().isNull());
}

TEST(GIFReader, OversizedFramesAreRefusedBeforeAllocating)
{
    // 20000 x 20000 is refused from the screen descriptor alone, before any frame.
    ExpectLoadError(ScreenWithFourColours(20000, 20000) + Bytes({0x3B}), "GIF image too large");
    // A 65535 x 65535 frame descriptor is refused even on a 4 x 4 screen.
    const QByteArray huge = ScreenWithFourColours(4, 4) + Descriptor(0, 0, 65535, 65535) + Compressed({0}) + Bytes({0x3B});
    ExpectLoadError(huge, "GIF image too large");

    // Many frames together are capped as well.
    TGIFImage image;
    // Three 20 x 20 frames total 1200 pixels; the first two (800) fit the cap of 1000, and the
    // third exceeds it.
    image.Limits.MaxTotalPixels = 1000;
    QByteArray many = ScreenWithFourColours(20, 20);
    for (int i = 0; i < 3; ++i)
        many += Descriptor(0, 0, 20, 20) + Compressed({0});
    EXPECT_THROW(image.LoadFromBytes(many), GIFException);
    // None of the frames read before the failure are kept.
    EXPECT_EQ(image.FrameCount(), 0);
}

TEST(GIFReader, InvalidCodeSizeIsRefused)
{
    for (int codeSize : {0, 9, 12, 255}) {
        // The sub-block holds one byte 0xFF; the hostile-input test loads code sizes 1 to 8 from
        // the same kind of data without error.
        const QByteArray file = ScreenWithFourColours(2, 2) + Descriptor(0, 0, 2, 2) + Bytes({codeSize, 1, 0xFF, 0, 0x3B});
        ExpectLoadError(file, "Invalid GIF data");
    }
}

TEST(GIFReader, FailedLoadChangesNothing)
{
    TGIFImage image;
    image.LoadFromBytes(TwoFrameFile());
    const QByteArray before = image.SaveToBytes();

    QByteArray bad = TwoFrameFile();
    // An unknown extension label at offset 25 makes the load fail partway through the file.
    bad.insert(13 + 12, Bytes({0x21, 0x02, 0}));
    QBuffer buffer;
    buffer.setData(QByteArray("xy") + bad);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Starting at offset 2 proves that the stream returns to where the load began, not to 0.
    buffer.seek(2);
    EXPECT_THROW(image.LoadFromStream(buffer), GIFException);
    EXPECT_EQ(buffer.pos(), 2);
    // The failed load leaves the earlier contents of the image intact.
    EXPECT_EQ(image.SaveToBytes(), before);

    // A good load leaves the stream right after the GIF.
    QBuffer good;
    good.setData(TwoFrameFile() + QByteArray("tail"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    image.LoadFromStream(good);
    // A good load consumes exactly the GIF bytes and leaves "tail" unread.
    EXPECT_EQ(good.pos(), TwoFrameFile().size());
}

TEST(GIFReader, EveryPrefixFailsExactlyWhereAFixedSizePartIsCut)
{
    // A file cut inside a part of fixed size fails with "Premature end of data", and one cut
    // inside the looping block before its loop count is whole fails as invalid; cut anywhere
    // else (inside a graphic control body, sub-blocks or pixel data) it loads the frames begun.
    const QByteArray file = TwoFrameFile();
    // Layout: 6 signature, 7 screen descriptor, 12 global table; frame 0 from 25: looping
    // extension (19 bytes), graphic control (8), image descriptor (10) at 52, pixel data; frame 1
    // at `second`: graphic control, image descriptor at second + 8, pixel data; trailer.
    const qsizetype second = file.indexOf(Bytes({0x21, 0xF9}), 62);
    // These assertions pin the layout that the cut ranges depend on.
    ASSERT_EQ(file.mid(25, 3), Bytes({0x21, 0xFF, 11}));
    ASSERT_EQ(file.mid(44, 2), Bytes({0x21, 0xF9}));
    ASSERT_EQ(file[52], '\x2C');
    ASSERT_GT(second, 62);
    ASSERT_EQ(file[second + 8], '\x2C');
    const QString premature = QStringLiteral("Premature end of data");
    struct Cut {
        qsizetype from, to;  // prefix lengths from .. to - 1
        const char* part;
        QString message;
    };
    const Cut cuts[] = {
        {0, 25, "signature, screen descriptor or global table", premature},
        {26, 39, "looping extension: label, block size or identifier", premature},
        {41, 43, "looping sub-block before the end of its loop count", "Invalid GIF data"},
        {45, 46, "label of frame 0's graphic control", premature},
        {53, 62, "frame 0's image descriptor", premature},
        {second + 1, second + 2, "label of frame 1's graphic control", premature},
        {second + 9, second + 18, "frame 1's image descriptor", premature},
    };
    // Every prefix length is tried, from empty to the whole file.
    for (qsizetype n = 0; n <= file.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "first " << n << " of " << file.size() << " bytes");
        const Cut* cut = nullptr;
        for (const Cut& c : cuts)
            if (n >= c.from && n < c.to)
                cut = &c;
        if (cut) {
            SCOPED_TRACE(cut->part);
            ExpectLoadError(file.left(n), cut->message);
            continue;
        }
        TGIFImage image;
        ASSERT_NO_THROW(image.LoadFromBytes(file.left(n)));
        // A prefix ending at or before 25 holds no frame, and one ending at or before second holds
        // only frame 0.
        EXPECT_EQ(image.FrameCount(), n <= 25 ? 0 : n <= second ? 1 : 2);
        if (image.FrameCount() > 0) {
            EXPECT_NO_THROW(image.FirstFrameBitmap());  // drawn from whatever was read
        }
    }
}

TEST(GIFReader, HostileInputNeverReadsOutOfBounds)
{
    // Random LZW codes decode without reading or writing beyond the buffers (the sanitizers
    // watch them).
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        QByteArray data;
        // One to four sub-blocks of 1 to 255 random bytes each, then the terminator.
        const int blocks = 1 + int(rng() % 4);
        for (int b = 0; b < blocks; ++b) {
            const int length = 1 + int(rng() % 255);
            data.append(static_cast<char>(length));
            for (int i = 0; i < length; ++i)
                data.append(static_cast<char>(rng()));
        }
        data.append('\0');
        const int codeSize = 1 + int(rng() % 8);
        // Odd rounds set the interlace flag, so both row orders are exercised.
        const QByteArray gif = ScreenWithFourColours(30, 20) + Descriptor(0, 0, 30, 20, round % 2 ? 0x40 : 0) +
            Bytes({codeSize}) + data + Bytes({0x3B});
        TGIFImage image;
        image.LoadFromBytes(gif);
        // Whatever the codes decode to, the frame keeps its full 30 x 20 = 600 pixels and the load
        // does not throw.
        EXPECT_EQ(image.Frame(0).PixelCount(), 600u);
    }
}
