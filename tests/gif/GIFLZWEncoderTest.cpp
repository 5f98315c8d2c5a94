// The encoder takes shortcuts through runs of one value; its bytes must be those of the plain
// algorithm: one string table lookup per pixel.

#include "gif/GIFException.h"
#include "gif/GIFLZW.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// LZW as GIF defines it, a lookup per pixel, with the same rule for the table: a clear code
// instead of assigning code 4095.
QByteArray PlainLzw(const std::vector<uint8_t>& pixels, int codeSize)
{
    const int clearCode = 1 << codeSize;
    std::vector<uint8_t> bytes;
    uint64_t bits = 0;
    int bitCount = 0;
    int width = codeSize + 1;
    auto put = [&](int code) {
        bits |= uint64_t(code) << bitCount;
        bitCount += width;
        for (; bitCount >= 8; bitCount -= 8, bits >>= 8)
            bytes.push_back(uint8_t(bits));
    };
    std::vector<int> table(4096 * 256);  // prefix * 256 + pixel -> code, 0 = none
    int next = clearCode + 2;
    put(clearCode);
    if (!pixels.empty()) {
        int prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            int& entry = table[size_t(prefix) * 256 + pixels[i]];
            if (entry != 0) {
                prefix = entry;
                continue;
            }
            put(prefix);
            if (next > (1 << width) - 1)
                ++width;
            if (next == 4095) {
                put(clearCode);
                std::fill(table.begin(), table.end(), 0);
                next = clearCode + 2;
                width = codeSize + 1;
            } else {
                entry = next++;
            }
            prefix = pixels[i];
        }
        put(prefix);
        if (next > (1 << width) - 1)
            ++width;
    }
    put(clearCode + 1);
    if (bitCount > 0)
        bytes.push_back(uint8_t(bits));
    QByteArray out(1, char(codeSize));
    for (size_t pos = 0; pos < bytes.size(); pos += 255) {
        const size_t length = std::min<size_t>(255, bytes.size() - pos);
        out.append(char(length));
        out.append(reinterpret_cast<const char*>(bytes.data() + pos), qsizetype(length));
    }
    out.append(char(0));
    return out;
}

// Runs of the given values, each as long as the next length in turn.
std::vector<uint8_t> Runs(const std::vector<uint8_t>& values, const std::vector<size_t>& lengths, size_t total)
{
    std::vector<uint8_t> pixels;
    for (size_t k = 0; pixels.size() < total; ++k)
        pixels.insert(pixels.end(), lengths[k % lengths.size()], values[k % values.size()]);
    pixels.resize(total);
    return pixels;
}

// Line art: long runs of a background with short strokes of a few colours, seeded.
std::vector<uint8_t> Strokes(size_t total, uint32_t seed, int colors)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> pixels;
    while (pixels.size() < total) {
        pixels.insert(pixels.end(), 1 + rng() % 400, uint8_t(0));
        pixels.insert(pixels.end(), 1 + rng() % 6, uint8_t(1 + rng() % uint32_t(colors - 1)));
    }
    pixels.resize(total);
    return pixels;
}

struct TLzwCase {
    std::string Name;
    std::vector<uint8_t> Pixels;
    int CodeSize;
};

std::vector<TLzwCase> Cases()
{
    std::vector<size_t> growing;
    for (size_t n = 1; n <= 300; ++n)
        growing.push_back(n);
    std::mt19937 rng(5);
    std::vector<uint8_t> noise(30000);
    for (auto& p : noise)
        p = uint8_t(rng());
    return {
        {"empty", {}, 2},
        {"one pixel", {3}, 2},
        {"one long run, through several clear codes", std::vector<uint8_t>(20'000'000, 1), 2},
        {"runs one longer each time", Runs({0}, growing, 50000), 2},
        {"runs of two values growing", Runs({0, 3}, growing, 200000), 2},
        {"runs after a mixed string", Runs({0, 1, 0, 2}, {1, 1, 2, 5, 3, 9}, 100000), 2},
        {"runs of a value beyond the first ones", Runs({200, 17, 200, 255}, {700, 2, 1, 35}, 300000), 8},
        {"strokes on a background", Strokes(400000, 9, 5), 3},
        {"strokes of many colours", Strokes(400000, 11, 200), 8},
        {"noise", noise, 8},
    };
}

} // namespace

TEST(GIFLZWEncoder, WritesTheCodesOfThePlainAlgorithm)
{
    TLZWEncoder encoder;  // one encoder for every case, as a file's frames share it
    for (const TLzwCase& c : Cases()) {
        QByteArray encoded;
        encoder.Encode(c.Pixels.data(), c.Pixels.size(), c.CodeSize, 255, encoded);
        const QByteArray plain = PlainLzw(c.Pixels, c.CodeSize);
        const auto [differs, same] = std::mismatch(encoded.begin(), encoded.end(), plain.begin(), plain.end());
        ASSERT_TRUE(differs == encoded.end() && same == plain.end())
            << c.Name << ": first different byte at " << (differs - encoded.begin()) << " of " << plain.size();
    }
}

TEST(GIFLZWEncoder, RefusesAPixelOutsideTheTable)
{
    std::vector<uint8_t> pixels(1000, 2);
    pixels[999] = 4;
    QByteArray out;
    EXPECT_THROW(TLZWEncoder().Encode(pixels.data(), pixels.size(), 2, 3, out), GIFException);
    pixels[999] = 3;
    EXPECT_NO_THROW(TLZWEncoder().Encode(pixels.data(), pixels.size(), 2, 3, out));
}
