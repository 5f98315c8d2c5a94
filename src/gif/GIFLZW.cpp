#include "gif/GIFLZW.h"

#include "gif/ByteRuns.h"
#include "gif/GIFException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int MaxCodeWidth = 12;
constexpr int TableSize = 1 << MaxCodeWidth; // 4096 codes
constexpr int LastAssignedCode = TableSize - 2; // the encoder clears instead of assigning 4095

// Collects codes least significant bit first into a byte buffer sized for the worst case.
class TBitPacker {
public:
    explicit TBitPacker(uint8_t* target) : out(target) {}

    void Put(uint32_t code, int width)
    {
        bits |= static_cast<uint64_t>(code) << count;
        count += width;
        if (count >= 32) {
            const uint32_t word = static_cast<uint32_t>(bits);
            std::memcpy(out, &word, 4);
            out += 4;
            bits >>= 32;
            count -= 32;
        }
    }
    // Writes the remaining bits, the last byte padded with zeros; returns the end of the data.
    uint8_t* Finish()
    {
        while (count > 0) {
            *out++ = static_cast<uint8_t>(bits);
            bits >>= 8;
            count -= 8;
        }
        return out;
    }

private:
    uint8_t* out;
    uint64_t bits = 0;
    int count = 0;
};

} // namespace

void TLZWEncoder::FreeDeleter::operator()(uint16_t* p) const
{
    std::free(p);
}

TLZWEncoder::TLZWEncoder()
    : table(static_cast<uint16_t*>(std::calloc(size_t(256) * TableSize, sizeof(uint16_t))))
{
    if (!table)
        throw std::bad_alloc();
    used.reserve(TableSize);
    for (size_t value = 0; value < runs.size(); ++value)
        runs[value].assign(1, static_cast<uint16_t>(value));
}

void TLZWEncoder::ResetTable()
{
    for (uint32_t slot : used)
        table[slot] = 0;
    used.clear();
    for (uint8_t value : runValues)
        runs[value].resize(1);
    runValues.clear();
}

namespace {

// The largest of `count` bytes (0 for none), in a loop the compiler vectorises.
uint8_t LargestValue(const uint8_t* bytes, size_t count)
{
    uint8_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, bytes[i]);
    return largest;
}

} // namespace

void TLZWEncoder::Encode(const uint8_t* pixels, size_t count, int minCodeSize, int maxValue, QByteArray& out)
{
    if (maxValue < 255 && LargestValue(pixels, count) > maxValue)
        throw GIFException(GIFMessage::ColorNotInTable);
    const int bits = std::clamp(minCodeSize, 2, 8);
    out.append(static_cast<char>(bits));
    const uint32_t clearCode = 1u << bits;
    const uint32_t endCode = clearCode + 1;

    // Every pixel gives at most one code of at most 12 bits; clear codes add one code per
    // 4000 or so; 16 bytes cover the codes at both ends.
    packed.resize(count + count / 2 + count / 1024 + 16);
    TBitPacker packer(packed.data());

    ResetTable();
    uint32_t freeCode = clearCode + 2;
    int width = bits + 1;
    packer.Put(clearCode, width);

    if (count > 0) {
        uint16_t* const strings = table.get();
        uint32_t prefix = pixels[0];
        // While the prefix is a run of one value (runLength > 0 times runValue), a run of that
        // value in the input goes through its known runs in one step instead of one lookup per
        // pixel; the codes are the same.
        uint8_t runValue = pixels[0];
        size_t runLength = 1;
        size_t i = 1;
        while (i < count) {
            const uint8_t pixel = pixels[i];
            const uint32_t slot = (uint32_t(pixel) << MaxCodeWidth) | prefix;
            bool extendsRun = false;
            if (runLength > 0 && pixel == runValue) {
                std::vector<uint16_t>& known = runs[pixel];
                // Looked at no further than one pixel past the longest known run.
                const size_t more = RunLength(pixels + i, std::min(count - i, known.size() - runLength + 1), pixel);
                if (runLength + more <= known.size()) {
                    runLength += more;
                    prefix = known[runLength - 1];
                    i += more;
                    continue;
                }
                // The longest known run, then the first pixel beyond it is a new string.
                i += known.size() - runLength;
                runLength = known.size();
                prefix = known.back();
                extendsRun = true;
            } else if (const uint32_t code = strings[slot]) {
                prefix = code;
                runLength = 0;
                ++i;
                continue;
            }
            packer.Put(prefix, width);
            if (freeCode > (1u << width) - 1)
                ++width;
            if (freeCode == static_cast<uint32_t>(LastAssignedCode + 1)) {
                packer.Put(clearCode, width);
                ResetTable();
                freeCode = clearCode + 2;
                width = bits + 1;
            } else {
                const uint32_t newSlot = (uint32_t(pixel) << MaxCodeWidth) | prefix;
                strings[newSlot] = static_cast<uint16_t>(freeCode);
                used.push_back(newSlot);
                if (extendsRun) {
                    if (runs[pixel].size() == 1)
                        runValues.push_back(pixel);
                    runs[pixel].push_back(static_cast<uint16_t>(freeCode));
                }
                ++freeCode;
            }
            prefix = pixel;
            runValue = pixel;
            runLength = 1;
            ++i;
        }
        packer.Put(prefix, width);
        if (freeCode > (1u << width) - 1)
            ++width;
    }
    packer.Put(endCode, width);
    const uint8_t* end = packer.Finish();

    // Data sub-blocks: full blocks of 255 bytes, the last partial one, then the terminator.
    const size_t size = static_cast<size_t>(end - packed.data());
    const size_t blocks = (size + 254) / 255;
    const qsizetype start = out.size();
    out.resize(start + static_cast<qsizetype>(size + blocks + 1));
    char* dest = out.data() + start;
    for (size_t pos = 0; pos < size; pos += 255) {
        const size_t length = std::min<size_t>(255, size - pos);
        *dest++ = static_cast<char>(length);
        std::memcpy(dest, packed.data() + pos, length);
        dest += length;
    }
    *dest = 0;
}

size_t TLZWDecoder::Decode(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out, size_t count,
                           const WarningHandler& warn)
{
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    for (int c = 0; c < clearCode; ++c) {
        prefix[c] = 0;
        length[c] = 1;
        suffix[c] = static_cast<uint8_t>(c);
        first[c] = static_cast<uint8_t>(c);
    }
    int width = minCodeSize + 1;
    int freeCode = clearCode + 2;
    int previous = -1; // no string yet: the next code must be a literal
    size_t pos = 0;
    size_t inPos = 0;
    uint64_t bits = 0;
    int bitCount = 0;

    // Writes the string of `code` at `pos`; the part that would fall outside `out` is dropped.
    auto writeString = [&](int code) {
        const size_t len = length[code];
        if (pos + len <= count) {
            uint8_t* p = out + pos + len - 1;
            while (code >= clearCode) {
                *p-- = suffix[code];
                code = prefix[code];
            }
            *p = static_cast<uint8_t>(code);
            pos += len;
        } else {
            size_t i = pos + len - 1;
            while (code >= clearCode) {
                if (i < count)
                    out[i] = suffix[code];
                --i;
                code = prefix[code];
            }
            if (i < count)
                out[i] = static_cast<uint8_t>(code);
            pos = count;
        }
    };

    while (pos < count) {
        while (bitCount < width) {
            if (inPos >= size) {
                if (warn)
                    warn(QStringLiteral("Decoder bit buffer under-run"));
                return pos;
            }
            bits |= static_cast<uint64_t>(data[inPos++]) << bitCount;
            bitCount += 8;
        }
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;

        if (code == clearCode) {
            width = minCodeSize + 1;
            freeCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code == endCode)
            return pos;
        if (previous < 0) {
            if (code > clearCode) {
                // A string code with an empty table: nothing sensible follows.
                if (warn)
                    warn(GIFMessage::InvalidData);
                return pos;
            }
            out[pos++] = static_cast<uint8_t>(code);
            previous = code;
            continue;
        }

        int firstPixel;
        int current = code;
        if (code < freeCode) {
            firstPixel = first[code];
            writeString(code);
        } else {
            // Not yet in the table: the previous string followed by its own first pixel.
            firstPixel = first[previous];
            writeString(previous);
            if (pos < count)
                out[pos++] = static_cast<uint8_t>(firstPixel);
            current = freeCode < TableSize ? freeCode : previous;
        }
        if (freeCode < TableSize) {
            // Every entry refers to an older one, so the chains above always end in a literal.
            prefix[freeCode] = static_cast<uint16_t>(previous);
            suffix[freeCode] = static_cast<uint8_t>(firstPixel);
            first[freeCode] = first[previous];
            length[freeCode] = static_cast<uint16_t>(length[previous] + 1);
            ++freeCode;
            if (freeCode == (1 << width) && width < MaxCodeWidth)
                ++width;
        }
        previous = current;
    }
    return pos;
}
