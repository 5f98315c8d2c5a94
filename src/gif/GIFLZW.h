#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Variable-code-size LZW as GIF uses it: codes packed least significant bit first, at most
// 12 bits wide, a clear code resetting the string table.

// The encoder keeps its string table between frames so that a whole file reuses one allocation.
class TLZWEncoder {
public:
    TLZWEncoder();

    // Appends the minimum code size byte, the compressed pixels as data sub-blocks of at most
    // 255 bytes and the block terminator 0 to `out`. `minCodeSize` is at least 2; a pixel above
    // `maxValue` throws "Color not in color table".
    void Encode(const uint8_t* pixels, size_t count, int minCodeSize, int maxValue, QByteArray& out);

private:
    // The string table: (prefix code, pixel) -> code, a direct array indexed by
    // pixel * 4096 + prefix (0 = no entry). Laid out by pixel, the strings of a run of one
    // colour sit close together. The array is zeroed lazily by the system (calloc) and reset
    // by clearing only the entries that were set.
    struct FreeDeleter {
        void operator()(uint16_t* p) const;
    };
    void ResetTable();

    std::unique_ptr<uint16_t[], FreeDeleter> table;
    std::vector<uint32_t> used;
    // runs[v][k - 1] is the code of the string of k pixels v, for every such string in the
    // table; runValues lists the values whose runs grew beyond the single pixel.
    std::array<std::vector<uint16_t>, 256> runs;
    std::vector<uint8_t> runValues;
    std::vector<uint8_t> packed;
};

// Decodes the codes of one frame. `data` is the frame's sub-block content joined together.
class TLZWDecoder {
public:
    using WarningHandler = std::function<void(const QString&)>;

    // Writes at most `count` pixels to `out` and returns how many the data reached; the caller
    // has filled `out` beforehand, so the pixels the data does not reach keep that value. Never
    // reads or writes outside the given buffers, whatever the codes say.
    size_t Decode(int minCodeSize, const uint8_t* data, size_t size, uint8_t* out, size_t count,
                  const WarningHandler& warn);

private:
    std::array<uint16_t, 4096> prefix {};
    std::array<uint16_t, 4096> length {};
    std::array<uint8_t, 4096> suffix {};
    std::array<uint8_t, 4096> first {};
};
