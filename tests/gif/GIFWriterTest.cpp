/*
 * Tests saving TGIFImage: images are built in memory with AddFrame and global or local colour
 * maps, then saved with SaveToBytes or SaveToFile. The bytes are compared at fixed offsets, traced
 * as LZW codes with TraceCodes, or loaded back to check a round trip. CodeSizeOffset locates the
 * minimum code size byte of the first frame in files without extensions, and Noise supplies
 * reproducible random pixels.
 */
#include "GIFTestSupport.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Offset of the first image's minimum code size byte in a file without extensions.
qsizetype CodeSizeOffset(const QByteArray& file, int globalEntries, int localEntries)
{
    // Header and screen descriptor take 13 bytes, each table entry 3 and the image descriptor 10;
    // 4 global and 0 local entries give 13 + 12 + 10 = 35.
    return 13 + 3 * globalEntries + 10 + 3 * localEntries;
}

std::vector<uint8_t> Noise(size_t count, uint32_t seed, int values = 256)
{
    // The same seed always yields the same pixels, each in 0..values - 1.
    std::mt19937 rng(seed);
    std::vector<uint8_t> pixels(count);
    for (auto& p : pixels)
        p = static_cast<uint8_t>(rng() % static_cast<uint32_t>(values));
    return pixels;
}

} // namespace

TEST(GIFWriter, SinglePixelFrameIsWrittenByteForByte)
{
    TGIFImage image;
    image.GlobalColorMap().AddColor({10, 20, 30});
    AddFrame(image, 1, 1, {0});

    const QByteArray expected = QByteArray("GIF87a") +
        Bytes({0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,                      // screen, 1-bit global table
               10, 20, 30, 0, 0, 0,                                            // padded to 2 entries
               0x2C, 0, 0, 0, 0, 0x01, 0x00, 0x01, 0x00, 0x00,                 // image descriptor
               0x02, 0x02, 0x44, 0x01, 0x00,                                   // clear 4, pixel 0, end 5
               0x3B});
    // Hex strings are compared so that a mismatch prints readable bytes.
    EXPECT_EQ(image.SaveToBytes().toHex(' '), expected.toHex(' '));
}

TEST(GIFWriter, ThreeColourTableIsPaddedToFourEntries)
{
    TGIFImage image;
    for (int i = 0; i < 3; ++i)
        image.GlobalColorMap().AddColor({uint8_t(i + 1), 0, 0});
    AddFrame(image, 2, 2, {0, 1, 2, 1});
    const QByteArray file = image.SaveToBytes();
    EXPECT_EQ(static_cast<uint8_t>(file[10]), 0x80 | 0x10 | 0x01); // resolution 2 bits, size bits 1
    EXPECT_EQ(file.mid(13 + 9, 3), Bytes({0, 0, 0}));                // fourth entry black
    EXPECT_EQ(static_cast<uint8_t>(file[13 + 12]), 0x2C);
    // A four-entry table gives minimum code size 2.
    EXPECT_EQ(static_cast<uint8_t>(file[CodeSizeOffset(file, 4, 0)]), 2);
}

TEST(GIFWriter, FullLocalTableGivesPacked0x87AndCodeSize8)
{
    TGIFImage image;
    std::vector<TGIFColor> colors(256);
    // 256 local colours and no global ones; pixel 255 uses the top index.
    AddFrame(image, 4, 1, {255, 0, 7, 255}, colors);
    const QByteArray file = image.SaveToBytes();
    EXPECT_EQ(static_cast<uint8_t>(file[10]) & 0x80, 0); // no global table
    // Byte 22 is the image descriptor's packed byte: 0x80 marks a local table, and size bits 7
    // mean 2^(7+1) = 256 entries.
    EXPECT_EQ(static_cast<uint8_t>(file[13 + 9]), 0x87);
    const qsizetype codeSize = CodeSizeOffset(file, 0, 256);
    EXPECT_EQ(static_cast<uint8_t>(file[codeSize]), 8);
    const CodeTrace trace = TraceCodes(file, codeSize);
    ASSERT_GE(trace.codes.size(), 2u);
    // With code size 8 the clear code is 256 at width 9, and the first pixel 255 then follows as a
    // literal.
    EXPECT_EQ(trace.codes[0], 256);
    EXPECT_EQ(trace.widths[0], 9);
    EXPECT_EQ(trace.codes[1], 255);
}

TEST(GIFWriter, VersionFollowsTheFeaturesUsed)
{
    struct Case {
        const char* name;
        bool extension;
        bool sortedLocal;
        const char* version;
    };
    const Case cases[] = {
        {"plain", false, false, "GIF87a"},
        {"graphic control", true, false, "GIF89a"},
        {"sorted local table", false, true, "GIF89a"},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        // Both frames have two-colour local tables; only the second frame changes between cases.
        TGIFSubImage& first = AddFrame(image, 1, 1, {0}, {{1, 2, 3}, {4, 5, 6}});
        TGIFSubImage& second = AddFrame(image, 1, 1, {1}, {{1, 2, 3}, {4, 5, 6}});
        if (c.extension)
            second.AddGraphicControl().Delay = 5;
        second.ColorMap.Sorted = c.sortedLocal;
        (void)first;
        // GIF87a is written only when neither an extension nor a sorted local table occurs.
        EXPECT_EQ(image.SaveToBytes().left(6), QByteArray(c.version)) << c.name;
    }
}

TEST(GIFWriter, ExtensionsAreWrittenBeforeTheirFrame)
{
    TGIFImage image;
    TGIFSubImage& frame = AddFrame(image, 1, 1, {0}, {{0, 0, 0}, {255, 255, 255}});
    frame.AddLoopExtension(0);
    TGIFGraphicControlExtension& control = frame.AddGraphicControl();
    control.Delay = 0x0102;
    control.SetDisposal(2);
    control.SetTransparentFlag(true);
    control.SetTransparentIndex(1);
    const QByteArray file = image.SaveToBytes();
    // Loop count 0 is written as a 3-byte sub-block (1, 0, 0) followed by the terminator.
    const QByteArray loop = Bytes({0x21, 0xFF, 0x0B}) + QByteArray("NETSCAPE2.0") + Bytes({3, 1, 0, 0, 0});
    // Packed 0x09 holds disposal 2 shifted into bits 2..4 (0x08) plus the transparency flag; the
    // delay 0x0102 is stored as 02 01, then index 1.
    const QByteArray graphicControl = Bytes({0x21, 0xF9, 4, 0x09, 0x02, 0x01, 1, 0});
    EXPECT_EQ(file.mid(13, loop.size()).toHex(' '), loop.toHex(' '));
    EXPECT_EQ(file.mid(13 + loop.size(), graphicControl.size()).toHex(' '), graphicControl.toHex(' '));
    // With no global table the extensions start at 13, and the image descriptor follows them
    // directly.
    EXPECT_EQ(static_cast<uint8_t>(file[13 + loop.size() + graphicControl.size()]), 0x2C);
}

TEST(GIFWriter, TransparentIndexOutsideTheTableIsRefused)
{
    TGIFImage image;
    WarningLog log;
    log.Attach(image);
    TGIFSubImage& frame = AddFrame(image, 1, 1, {0}, {{0, 0, 0}, {255, 255, 255}});
    TGIFGraphicControlExtension& control = frame.AddGraphicControl();
    // Index 2 lies outside the two-colour local table, so the setter keeps index 0 and warns
    // instead of throwing.
    control.SetTransparentIndex(2);
    EXPECT_EQ(control.TransparentIndex(), 0);
    EXPECT_EQ(log.texts, QStringList{"Invalid color index"});
}

TEST(GIFWriter, ClearCodeComesExactlyWhenCode4095WouldBeAssigned)
{
    TGIFImage image;
    std::vector<TGIFColor> colors(256);
    // 20000 random pixels over 256 colours fill the code table often enough to force at least two
    // clears.
    const std::vector<uint8_t> pixels = Noise(200 * 100, 7);
    AddFrame(image, 200, 100, pixels, colors);
    const QByteArray file = image.SaveToBytes();
    const CodeTrace trace = TraceCodes(file, CodeSizeOffset(file, 0, 256));

    std::vector<size_t> clears;
    for (size_t i = 0; i < trace.codes.size(); ++i)
        if (trace.codes[i] == 256)
            clears.push_back(i);
    ASSERT_GE(clears.size(), 2u);
    // After a clear, the first code assigns nothing and each further code one entry:
    // 258 ... 4094 are 3837 entries, so 3838 codes lie between two clears.
    EXPECT_EQ(clears[1] - clears[0] - 1, 3838u);
    // The clear itself is sent at width 12, and the code after it drops back to width 9.
    EXPECT_EQ(trace.widths[clears[1]], 12);
    EXPECT_EQ(trace.widths[clears[1] + 1], 9);

    TGIFImage back;
    back.LoadFromBytes(file);
    // Decoding the cleared stream gives back the original pixels.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back.Frame(0).Pixels()));
}

TEST(GIFWriter, DataOfExactly255BytesIsOneFullSubBlock)
{
    // Grow a noisy frame one pixel at a time until its compressed data fills exactly 255 bytes.
    const std::vector<uint8_t> noise = Noise(400, 3);
    bool found = false;
    // The frame is a single row of n noise pixels over 256 colours; noise compresses poorly, so
    // the data grows with n.
    for (int n = 150; n <= 400 && !found; ++n) {
        TGIFImage image;
        AddFrame(image, n, 1, std::vector<uint8_t>(noise.begin(), noise.begin() + n), std::vector<TGIFColor>(256));
        const QByteArray file = image.SaveToBytes();
        const qsizetype codeSize = CodeSizeOffset(file, 0, 256);
        // The first sub-block must carry the full 255 bytes.
        if (static_cast<uint8_t>(file[codeSize + 1]) != 255)
            continue;
        // The file must end with the code size byte, the length byte, 255 data bytes, the
        // terminator and the trailer, so no empty or second sub-block is written.
        if (file.size() != codeSize + 1 + 1 + 255 + 1 + 1)
            continue;
        found = true;
        EXPECT_EQ(static_cast<uint8_t>(file[codeSize + 1 + 1 + 255]), 0); // terminator right after
        EXPECT_EQ(static_cast<uint8_t>(file[codeSize + 1 + 1 + 255 + 1]), 0x3B);
    }
    // Finding such an n in 150..400 depends on seed 3.
    EXPECT_TRUE(found);
}

TEST(GIFWriter, FailuresOfTheModelAreReported)
{
    TGIFImage empty;
    EXPECT_THROW(
        {
            try {
                empty.SaveToBytes();
            } catch (const GIFException& e) {
                EXPECT_EQ(e.Message(), "Unsupported GIF version");
                // The rethrow lets EXPECT_THROW check the type while the inner check verifies the
                // message; the image has no frames.
                throw;
            }
        },
        GIFException);

    TGIFImage image;
    // Pixel 3 has no entry in the three-colour table.
    AddFrame(image, 2, 1, {0, 3}, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}});
    try {
        image.SaveToBytes();
        FAIL() << "a pixel outside the table was written";
    } catch (const GIFException& e) {
        EXPECT_EQ(e.Message(), "Color not in color table");
    }

    TGIFColorMap full;
    for (int i = 0; i < 256; ++i)
        full.AddColor({});
    // A 257th colour is refused.
    EXPECT_THROW(full.AddColor({}), GIFException);
}

TEST(GIFWriter, FailedSaveLeavesTheExistingFileUntouched)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("anim.gif");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("previous");
    }
    TGIFImage image;
    // Index 9 is outside the two-colour table, so saving fails.
    AddFrame(image, 2, 1, {0, 9}, {{0, 0, 0}, {1, 1, 1}});
    EXPECT_THROW(image.SaveToFile(path), GIFException);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("previous"));
    // No temporary or additional file is left in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"anim.gif"});
}

TEST(GIFWriter, InterlacedFrameOnTheGlobalTableRoundTrips)
{
    // The interlace flag is kept for frames without a local table, so their rows must be
    // stored in interlaced order.
    TGIFImage image;
    for (int i = 0; i < 4; ++i)
        image.GlobalColorMap().AddColor({uint8_t(i), 0, 0});
    std::vector<uint8_t> pixels;
    // 3 x 11 pixels with value (y + x) % 4, so each row differs from its neighbours.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 3; ++x)
            pixels.push_back(static_cast<uint8_t>((y + x) % 4));
    AddFrame(image, 3, 11, pixels).SetInterlaced(true);
    TGIFImage back;
    back.LoadFromBytes(image.SaveToBytes());
    ASSERT_TRUE(back.Frame(0).Interlaced());
    // Matching in row order shows that the writer stored the rows in the interlaced order that the
    // reader undoes.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), back.Frame(0).Pixels()));
}
