/*
 * Maps true-colour pixels onto the 216-entry 6 x 6 x 6 cube. Each channel becomes a level through
 * CubeLevel, or through its multiply-and-shift twin inside the row loops. The three levels combine
 * into r * 36 + g * 6 + b. QuantizeToCube reads RGB888 rows directly, reads RGB32 and ARGB32 in
 * place, and converts every other format to RGB32 first. The overload that builds a QImage also
 * attaches the 256-entry table from CubePalette256.
 */
#include "gif/GIFColorReduction.h"

namespace {

// CubeLevel without a division: for 0 <= x <= 258, (x * 1286) >> 16 == x / 51, which lets the
// compiler vectorise the row loop (the unit tests check every channel value).
inline uint32_t FastCubeLevel(uint32_t value)
{
    // Example: 100 + 3 = 103, and 103 * 1286 = 132458, which shifted right by 16 gives 2, the same
    // as 103 / 51.
    return ((value + 3) * 1286) >> 16;
}

inline uint8_t CubeIndexOfRgb32(uint32_t pixel)
{
    // In an RGB32 value red is bits 16-23, green 8-15 and blue 0-7; the top alpha byte is never
    // read.
    const uint32_t r = FastCubeLevel((pixel >> 16) & 0xFF);
    const uint32_t g = FastCubeLevel((pixel >> 8) & 0xFF);
    const uint32_t b = FastCubeLevel(pixel & 0xFF);
    return static_cast<uint8_t>(r * 36 + g * 6 + b);
}

void QuantizeRowRgb32(const uint32_t* source, uint8_t* dest, int width)
{
    for (int x = 0; x < width; ++x)
        dest[x] = CubeIndexOfRgb32(source[x]);
}

void QuantizeRowRgb888(const uint8_t* source, uint8_t* dest, int width)
{
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = source + 3 * x;
        dest[x] = static_cast<uint8_t>(FastCubeLevel(p[0]) * 36 + FastCubeLevel(p[1]) * 6 + FastCubeLevel(p[2]));
    }
}

} // namespace

TCubeLookup TNetscapeColorLookup::Lookup(uint8_t red, uint8_t green, uint8_t blue)
{
    const int r = CubeLevel(red);
    const int g = CubeLevel(green);
    const int b = CubeLevel(blue);
    // The rebuilt colour comes back with the index. For example (100, 0, 255) gives levels 2, 0,
    // 5, so index 72 + 0 + 5 = 77 and colour (102, 0, 255).
    return {r * 36 + g * 6 + b,
            {static_cast<uint8_t>(51 * r), static_cast<uint8_t>(51 * g), static_cast<uint8_t>(51 * b)}};
}

void QuantizeRgb32RowToCube(const uint32_t* source, uint8_t* dest, int width)
{
    QuantizeRowRgb32(source, dest, width);
}

std::vector<TGIFColor> CubePalette256()
{
    // Entries 216 ... 255 stay default-constructed black, so a pixel byte above the cube still has
    // a defined colour.
    std::vector<TGIFColor> palette(256);
    for (int i = 0; i < CubeColorCount; ++i)
        palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(51 * (i / 36)), static_cast<uint8_t>(51 * (i / 6 % 6)),
                                           static_cast<uint8_t>(51 * (i % 6))};
    return palette;
}

void QuantizeToCube(const QImage& source, uint8_t* dest, qsizetype destStride)
{
    // Without error diffusion the walking order of the rows does not matter, so every row is
    // simply read from left to right.
    const QImage::Format format = source.format();
    if (format == QImage::Format_RGB888) {
        for (int y = 0; y < source.height(); ++y)
            QuantizeRowRgb888(source.constScanLine(y), dest + y * destStride, source.width());
        return;
    }
    QImage rgb32;
    // ARGB32 shares RGB32's word layout, so both are read without a conversion copy.
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)
        rgb32 = source;
    else
        rgb32 = source.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb32.height(); ++y)
        QuantizeRowRgb32(reinterpret_cast<const uint32_t*>(rgb32.constScanLine(y)), dest + y * destStride,
                         rgb32.width());
}

QImage QuantizeToCube(const QImage& source)
{
    QImage reduced(source.size(), QImage::Format_Indexed8);
    if (reduced.isNull())
        return reduced;
    QList<QRgb> table;
    for (const TGIFColor& c : CubePalette256())
        table.append(qRgb(c.Red, c.Green, c.Blue));
    reduced.setColorTable(table);
    QuantizeToCube(source, reduced.bits(), reduced.bytesPerLine());
    return reduced;
}
