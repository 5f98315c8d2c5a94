#include "core/Compression.h"
#include "core/KeltoError.h"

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
        EXPECT_EQ(static_cast<uchar>(packed[0]), 0x78);
        QByteArray unpacked;
        DecompressStream(packed, 0, unpacked);
        EXPECT_EQ(unpacked, data) << "level " << level;
    }
}

TEST(Compression, AppendsAndIgnoresBytesAfterTheStream)
{
    QByteArray packed("prefix");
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
    DecompressStream(packed.left(packed.size() / 2), 0, out);
    EXPECT_LT(out.size(), data.size());
    EXPECT_EQ(out, data.left(out.size()));
}

TEST(Compression, InflatedSizeIsCapped)
{
    QByteArray packed;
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
