#pragma once

#include "gif/GIFColorMap.h"

#include <QImage>

#include <cstdint>
#include <vector>

// Reduction of true-colour bitmaps to the fixed 6 x 6 x 6 colour cube, without dithering.

// The cube: entry r * 36 + g * 6 + b is (51 r, 51 g, 51 b); black first, white at 215.
constexpr int CubeColorCount = 216;

// The level of one channel: (value + 3) div 51, so each level starts 3 below its colour
// (0 ... 47 -> 0, 48 ... 98 -> 1, ..., 252 ... 255 -> 5).
constexpr int CubeLevel(int value)
{
    return (value + 3) / 51;
}

// Result of the colour lookup: the palette index and the quantised colour.
struct TCubeLookup {
    int Index;
    TGIFColor Color;
};

// The colour lookup of the cube (`TNetscapeColorLookup`).
class TNetscapeColorLookup {
public:
    static TCubeLookup Lookup(uint8_t red, uint8_t green, uint8_t blue);
};

// The 256-entry table of a reduced frame: the 216 cube colours, then black.
std::vector<TGIFColor> CubePalette256();

// Writes the cube indices of `width` RGB32 pixels (alpha ignored) to `dest`.
void QuantizeRgb32RowToCube(const uint32_t* source, uint8_t* dest, int width);

// Writes the cube index of every pixel of `source` (any format; alpha is ignored) into
// `dest`, `destStride` bytes per row.
void QuantizeToCube(const QImage& source, uint8_t* dest, qsizetype destStride);

// An 8-bit indexed bitmap of the source's size with the 256-entry cube table.
QImage QuantizeToCube(const QImage& source);
