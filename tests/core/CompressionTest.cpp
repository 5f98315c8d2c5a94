/*
 * Covers the zlib helpers. The checks are: round trips at levels 0 to 3, appending to existing
 * output, ignoring bytes after the stream, an error on invalid data, and keeping partial output
 * when the stream is cut. The inflated-size cap is tested down to the exact byte. Caller-given
 * byte ranges must stay verbatim inside one stream. Reading from a QIODevice in pieces must end
 * with the same TInflateEnd and data as reading from memory.
 */
#include "core/Compression.h"
#include "core/KeltoError.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>

TEST(Compression, RoundTripKeepsBytesAndStartsWithZlibHeader)
{
    QByteArray data;
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i)
        data.append(static_cast<char>(i % 7 == 0 ? rng() : i / 300));
    for (int level = 0; level < 4; ++level) {
        QByteArray packed;
        CompressStream(data, packed, level);
        ASSERT_FALSE(packed.isEmpty());
        // A zlib stream using deflate with the default 32 KiB window starts with 0x78, so output
        // at every level must be a zlib stream.
        EXPECT_EQ(static_cast<uchar>(packed[0]), 0x78);
        QByteArray unpacked;
        // The second argument is the offset in the input where the stream starts.
        DecompressStream(packed, 0, unpacked);
        EXPECT_EQ(unpacked, data) << "level " << level;
    }
}

TEST(Compression, AppendsAndIgnoresBytesAfterTheStream)
{
    QByteArray packed("prefix");
    // Compression appends after "prefix". Decompression starts at offset 6, the length of
    // "prefix", and appends after the existing "x". The junk after the stream's end is never read.
    CompressStream(QByteArray("hello"), packed, 3);
    packed.append("trailing junk");
    QByteArray out("x");
    DecompressStream(packed, 6, out);
    EXPECT_EQ(out, QByteArray("xhello"));
}

TEST(Compression, InvalidDataRaisesError)
{
    QByteArray out;
    try {
        DecompressStream(QByteArray("not a zlib stream at all"), 0, out);
        FAIL() << "no error";
    } catch (const KeltoError& e) {
        // The error message is just "Error", and out stays empty: nothing is appended when the
        // header is bad.
        EXPECT_EQ(e.Message(), QStringLiteral("Error"));
    }
    EXPECT_TRUE(out.isEmpty());
}

TEST(Compression, TruncatedStreamKeepsWhatCame)
{
    QByteArray data(50000, 'a');
    for (int i = 0; i < data.size(); i += 3)
        data[i] = static_cast<char>(i);
    QByteArray packed;
    CompressStream(data, packed, 3);
    QByteArray out;
    // Half of the stream raises no error. The output is a strict prefix of the original data.
    DecompressStream(packed.left(packed.size() / 2), 0, out);
    EXPECT_LT(out.size(), data.size());
    EXPECT_EQ(out, data.left(out.size()));
}

TEST(Compression, InflatedSizeIsCapped)
{
    QByteArray packed;
    // One MiB of zeros packs into a small stream but inflates far past the 100000 cap. The call
    // throws and leaves out empty rather than keeping what was inflated before the cap.
    CompressStream(QByteArray(1 << 20, '\0'), packed, 3);
    QByteArray out;
    EXPECT_THROW(DecompressStream(packed, 0, out, 100000), KeltoError);
    EXPECT_TRUE(out.isEmpty());
}

TEST(Compression, TheCapAllowsExactlyItsSize)
{
    // 4096 is the size of the blocks the stream is inflated in.
    for (const qsizetype limit : {qsizetype(4096), qsizetype(5000)})
        for (const qsizetype size : {limit - 1, limit, limit + 1}) {
            QByteArray packed;
            CompressStream(QByteArray(size, 'k'), packed, 3);
            QByteArray out;
            if (size <= limit) {
                DecompressStream(packed, 0, out, limit);
                EXPECT_EQ(out.size(), size) << limit;
            } else {
                EXPECT_THROW(DecompressStream(packed, 0, out, limit), KeltoError) << limit;
            }
        }
}

// Ranges stored as they are: one stream that inflates to the same data, with each range's
// bytes in the file verbatim, and the compressible rest still compressed.
TEST(Compression, StoredRangesStayVerbatimInOneStream)
{
    std::mt19937 rng(11);
    QByteArray data;
    // noise overwrites a range with random bytes, so they can appear verbatim in the output only
    // if they were stored.
    auto noise = [&](qsizetype at, qsizetype length) {
        for (qsizetype i = 0; i < length; ++i)
            data[at + i] = static_cast<char>(rng());
    };
    struct TCase {
        const char* name;
        std::vector<TByteRange> stored;
    };
    // The 150000-byte range needs three stored blocks. The cases also cover a range at offset 0, a
    // range ending at the 300000-byte end, and an empty range.
    const TCase cases[] = {
        {"one range larger than a stored block", {{1000, 150000}}},
        {"two ranges, one at the very start", {{0, 10}, {200000, 70000}}},
        {"a range to the very end", {{250000, 50000}}},
        {"an empty range", {{5000, 0}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        data.clear();
        for (int i = 0; i < 300000; ++i)
            data.append(static_cast<char>(i / 1000));  // compresses well
        for (const TByteRange& range : c.stored)
            noise(range.Start, range.Length);
        QByteArray packed("head");
        CompressStream(data, packed, 3, c.stored);
        QByteArray unpacked;
        // The stream starts after the 4-byte "head". It must inflate completely under the default
        // limit and give back the data unchanged.
        ASSERT_EQ(InflateAppending(packed, 4, unpacked, DefaultInflateLimit), TInflateEnd::Complete);
        EXPECT_EQ(unpacked, data);
        qsizetype storedBytes = 0;
        for (const TByteRange& range : c.stored) {
            // A stored block holds at most 64 KiB; the start of each one is found verbatim.
            for (qsizetype at = range.Start; at < range.Start + range.Length; at += 65535)
                EXPECT_TRUE(packed.contains(data.mid(at, std::min<qsizetype>(64, range.Start + range.Length - at))))
                    << "byte " << at;
            storedBytes += range.Length;
        }
        // The bound allows the stored bytes, 0.1% on top, and 2000 more. For the single
        // 150000-byte range this is 152150 bytes, so the slow-run rest must compress to very
        // little.
        EXPECT_LT(packed.size(), storedBytes + storedBytes / 1000 + 2000);
    }
    // Without ranges the stream is the one it always was.
    QByteArray plain;
    QByteArray same;
    CompressStream(data, plain, 3);
    // An empty range list must give output byte for byte the same as the call without ranges.
    CompressStream(data, same, 3, {});
    EXPECT_EQ(same, plain);
}

// A stream read from a device a piece at a time (pieces of 1 MiB) ends as the same stream held
// whole does, with the same data, whole, cut, damaged, too large or followed by more bytes.
TEST(Compression, ReadingFromADeviceEndsAsReadingFromMemory)
{
    std::mt19937 rng(5);
    QByteArray data;
    // 3 million bytes with every third one random, packed at level 1, give a stream longer than
    // one 1 MiB piece.
    for (int i = 0; i < 3000000; ++i)
        data.append(static_cast<char>(i % 3 == 0 ? rng() : i / 5000));
    QByteArray packed;
    CompressStream(data, packed, 1);
    ASSERT_GT(packed.size(), 1 << 20);  // more than one piece
    QByteArray damaged = packed;
    // XOR with 0x55 flips four bits in a byte in the middle of the stream.
    damaged[packed.size() / 2] = static_cast<char>(damaged[packed.size() / 2] ^ 0x55);
    struct TCase {
        const char* name;
        QByteArray file;
        qsizetype limit;
    };
    const TCase cases[] = {
        {"whole", packed, DefaultInflateLimit},
        {"followed by more", packed + QByteArray(5000, 'x'), DefaultInflateLimit},
        {"cut in the second piece", packed.left((1 << 20) + 1000), DefaultInflateLimit},
        {"cut in the checksum", packed.left(packed.size() - 2), DefaultInflateLimit},
        {"damaged", damaged, DefaultInflateLimit},
        {"too large", packed, data.size() - 1},
        {"exactly the limit", packed, data.size()},
        {"empty", QByteArray(), DefaultInflateLimit},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray fromMemory("m");
        // The in-memory result is the reference. Both outputs start with "m" to check that both
        // calls append.
        const TInflateEnd memoryEnd = InflateAppending(c.file, 0, fromMemory, c.limit);
        QBuffer device;
        device.setData(c.file);
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        QByteArray fromDevice("m");
        EXPECT_EQ(InflateDevice(device, fromDevice, c.limit), memoryEnd);
        // Data is compared only for the Complete and SourceEnded ends. For the other ends, only
        // the kind of end is compared.
        if (memoryEnd == TInflateEnd::Complete || memoryEnd == TInflateEnd::SourceEnded) {
            EXPECT_TRUE(fromDevice == fromMemory);
        }
    }
}
