/*
 * Reads uncompressed BMP files into QImage and writes QImage back as BMP. ReadBmp checks the file
 * header, lets ReadHeaders parse the info or core header, rejects what CheckSupported refuses,
 * reads the palette and decodes the rows found at the pixel offset. Depths of 1, 4 and 8 bits
 * become Format_Indexed8 with a colour table; 16, 24 and 32 bits become Format_RGB32 through
 * per-channel bit masks. Every read goes through ByteReader, whose Require and bounds checks raise
 * its damage message. WriteBmp emits a 40-byte info header with either an 8-bit palette or 24-bit
 * colour.
 */
#include "images/BmpCodec.h"

#include "core/ByteStream.h"
#include "core/KeltoError.h"
#include "images/ImageGeneral.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t BiRgb = 0;
constexpr uint32_t BiBitfields = 3;
constexpr uint32_t CoreHeaderSize = 12;
constexpr uint32_t InfoHeaderSize = 40;
// Headers larger than this are rejected rather than skipped.
constexpr uint32_t MaxHeaderSize = 1024;  // the largest standard header is 124 bytes

struct BmpHeaders {
    qint64 width = 0;
    qint64 height = 0;  // negative: rows top-down
    int bitsPerPixel = 0;
    uint32_t compression = BiRgb;
    uint32_t colorsUsed = 0;
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue for bit fields
    bool core = false;
};

// One channel of a bit-field pixel, widened to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask != 0) {
            // shift is the position of the mask's lowest set bit, and max is the channel's largest
            // raw value: the mask 0x7C00 gives shift 10 and max 31.
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    int Value(uint32_t pixel) const
    {
        // A zero mask has no bits, so the channel reads as 0.
        if (max == 0)
            return 0;
        const uint64_t c = (pixel & mask) >> shift;
        // Scales 0..max to 0..255 with rounding: a raw 16 out of 31 gives (16 × 255 + 15) / 31 =
        // 132.
        return static_cast<int>((c * 255 + max / 2) / max);
    }
};

BmpHeaders ReadHeaders(ByteReader& in)
{
    BmpHeaders h;
    const uint32_t headerSize = in.U32();
    // The 12-byte core header has 16-bit width and height and no compression or colours-used
    // fields, so those keep their defaults.
    if (headerSize == CoreHeaderSize) {
        h.core = true;
        h.width = in.U16();
        h.height = in.U16();
        in.U16();  // planes
        h.bitsPerPixel = in.U16();
        return h;
    }
    // Any other header size must hold at least the 40 info-header bytes read below.
    in.Require(headerSize >= InfoHeaderSize && headerSize <= MaxHeaderSize);
    h.width = in.I32();
    h.height = in.I32();
    in.U16();  // planes
    h.bitsPerPixel = in.U16();
    h.compression = in.U32();
    in.U32();  // image size, recomputed from the dimensions
    in.I32();  // resolution
    in.I32();
    h.colorsUsed = in.U32();
    in.U32();  // important colours
    // The header bytes beyond the 40 read here, skipped at the end.
    uint32_t rest = headerSize - InfoHeaderSize;
    if (h.compression == BiBitfields) {
        // Version 2 and later headers hold the masks; a plain info header is followed by them.
        for (uint32_t& mask : h.masks)
            mask = in.U32();
        // In a header of 52 bytes or more the masks lie inside it and come off the skip: 108 bytes
        // leave 68 and then 56. A 40-byte header leaves 0, and the masks are read from just after
        // it.
        rest = rest >= 12 ? rest - 12 : 0;
    }
    in.Skip(rest);
    return h;
}

void CheckSupported(ByteReader& in, const BmpHeaders& h)
{
    const int bpp = h.bitsPerPixel;
    in.Require(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32);
    const bool plain = h.compression == BiRgb;
    // Bit fields are accepted only at 16 and 32 bits. Any other compression, including bit fields
    // at other depths, is refused.
    const bool fields = h.compression == BiBitfields && (bpp == 16 || bpp == 32);
    if (!plain && !fields)
        throw KeltoError(QStringLiteral("bitmaps with compressed pixel data are not supported"));
    // A negative height only marks top-down rows, so its magnitude is what gets checked.
    const qint64 rows = std::llabs(h.height);
    in.Require(h.width >= 0 && h.width <= TImageGeneral::MaxSide && rows <= TImageGeneral::MaxSide);
    // Both sides are capped first and multiplied in qint64, so the product cannot overflow.
    in.Require(h.width * rows <= TImageGeneral::MaxPixels);
}

std::vector<QRgb> ReadColorTable(ByteReader& in, const BmpHeaders& h)
{
    std::vector<QRgb> table;
    if (h.bitsPerPixel > 8)
        return table;
    const uint32_t capacity = 1u << h.bitsPerPixel;
    // A colours-used of 0 means a full table of 2 to the power bpp entries.
    const uint32_t stored = h.colorsUsed == 0 ? capacity : h.colorsUsed;
    in.Require(stored <= 256);
    const uint32_t used = std::min(stored, capacity);
    // Every stored entry is read so that the position stays right, but entries beyond capacity are
    // dropped: at 4 bits, 20 stored entries are read and 16 are kept.
    for (uint32_t i = 0; i < stored; ++i) {
        const uint8_t blue = in.U8();
        const uint8_t green = in.U8();
        const uint8_t red = in.U8();
        // Info-header entries take 4 bytes (blue, green, red, reserved); core entries take 3.
        if (!h.core)
            in.U8();
        if (i < used)
            table.push_back(qRgb(red, green, blue));
    }
    return table;
}

// table is taken by value so that it can be extended below.
void DecodePaletteRows(const uchar* rows, qint64 stride, const BmpHeaders& h, std::vector<QRgb> table,
                       QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    const int bpp = h.bitsPerPixel;
    const int perByte = 8 / bpp;
    const int mask = (1 << bpp) - 1;
    int highest = -1;
    for (int row = 0; row < height; ++row) {
        const uchar* src = rows + stride * row;
        // Positive heights store rows bottom-up, so file row 0 goes to the last image line.
        uchar* dst = image.scanLine(h.height > 0 ? height - 1 - row : row);
        for (int x = 0; x < width; ++x) {
            const int byte = src[x / perByte];
            // Pixels are packed from the high bits: at 4 bits, x = 0 uses shift 4 and x = 1 uses
            // shift 0; at 1 bit, x = 0 uses shift 7.
            const int shift = 8 - bpp * (x % perByte + 1);
            const int index = (byte >> shift) & mask;
            dst[x] = static_cast<uchar>(index);
            // The largest index seen decides how far the colour table must reach.
            highest = std::max(highest, index);
        }
    }
    // Pixels that name colours beyond the stored table show black.
    if (highest >= static_cast<int>(table.size()))
        table.resize(static_cast<size_t>(highest) + 1, qRgb(0, 0, 0));
    image.setColorTable(QList<QRgb>(table.begin(), table.end()));
}

void DecodeTrueColorRows(const uchar* rows, qint64 stride, const BmpHeaders& h, QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    const bool fields = h.compression == BiBitfields;
    const uint32_t defaults16[3] = {0x7C00, 0x03E0, 0x001F};
    const uint32_t defaults32[3] = {0xFF0000, 0x00FF00, 0x0000FF};
    // Without bit fields, fixed layouts apply: 5-5-5 for 16 bits and 8 bits per channel for 32
    // bits. 24-bit pixels are read byte by byte.
    const uint32_t* masks = fields ? h.masks : (h.bitsPerPixel == 16 ? defaults16 : defaults32);
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int row = 0; row < height; ++row) {
        const uchar* src = rows + stride * row;
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(h.height > 0 ? height - 1 - row : row));
        switch (h.bitsPerPixel) {
        case 16:
            for (int x = 0; x < width; ++x) {
                const uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
                dst[x] = qRgb(red.Value(v), green.Value(v), blue.Value(v));
            }
            break;
        case 24:
            for (int x = 0; x < width; ++x)
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        default:
            for (int x = 0; x < width; ++x) {
                const uchar* p = src + 4 * x;
                // A little-endian 32-bit value; bits outside the three masks are dropped, because
                // the image is RGB32.
                const uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
                dst[x] = qRgb(red.Value(v), green.Value(v), blue.Value(v));
            }
        }
    }
}

void PutU16(QByteArray& out, uint16_t v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void PutU32(QByteArray& out, uint32_t v)
{
    PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(v >> 16));
}

}  // namespace

QImage ReadBmp(ByteReader& in)
{
    // Offsets in the file header count from here, so a BMP that starts inside a larger buffer is
    // measured from its own first byte.
    const qsizetype start = in.Position();
    in.Require(in.U8() == 'B');
    in.Require(in.U8() == 'M');
    in.U32();  // file size: often wrong in the wild; the end follows from the dimensions
    // Two reserved words.
    in.U16();
    in.U16();
    const uint32_t pixelOffset = in.U32();
    const BmpHeaders h = ReadHeaders(in);
    CheckSupported(in, h);
    const std::vector<QRgb> table = ReadColorTable(in, h);
    // The pixel data must not start inside the headers or the palette already read.
    in.Require(static_cast<qsizetype>(pixelOffset) >= in.Position() - start);

    const qint64 width = h.width;
    const qint64 height = std::llabs(h.height);
    // Rows are padded to a multiple of 4 bytes: a width of 3 at 24 bits gives (72 + 31) / 32 × 4 =
    // 12 bytes.
    const qint64 stride = (width * h.bitsPerPixel + 31) / 32 * 4;
    in.Seek(start + static_cast<qsizetype>(pixelOffset));
    // rows points into the reader's buffer, and the Skip below confirms that all stride × height
    // bytes exist before decoding.
    const auto* rows = reinterpret_cast<const uchar*>(in.Data().constData() + in.Position());
    in.Skip(stride * height);  // checks that every row is there before any is read

    // A picture with no pixels gives a null QImage, but only after the headers and the data length
    // have been checked.
    if (width == 0 || height == 0)
        return QImage();
    const bool palette = h.bitsPerPixel <= 8;
    QImage image(static_cast<int>(width), static_cast<int>(height),
                 palette ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    // QImage comes out null when it cannot allocate its pixels.
    if (image.isNull())
        throw KeltoError(QStringLiteral("there is not enough memory for this picture"));
    if (palette)
        DecodePaletteRows(rows, stride, h, table, image);
    else
        DecodeTrueColorRows(rows, stride, h, image);
    return image;
}

QImage ReadBmpFile(const QByteArray& file)
{
    ByteReader in(file, QStringLiteral("that .bmp file is damaged"));
    return ReadBmp(in);
}

QByteArray WriteBmp(const QImage& picture)
{
    // Only indexed images with a colour table keep their palette; anything else is converted to
    // RGB32 and written at 24 bits.
    const bool palette = picture.format() == QImage::Format_Indexed8 && picture.colorCount() > 0;
    const QImage image = palette || picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32);
    // Negative sizes clamp to 0, which gives a file of headers only.
    const uint32_t width = static_cast<uint32_t>(std::max(image.width(), 0));
    const uint32_t height = static_cast<uint32_t>(std::max(image.height(), 0));
    const uint32_t colors = palette ? static_cast<uint32_t>(image.colorCount()) : 0;
    const uint32_t bpp = palette ? 8 : 24;
    const uint32_t stride = (width * bpp + 31) / 32 * 4;
    // A 14-byte file header and a 40-byte info header come first, then 4 bytes per palette entry:
    // 256 colours put the pixels at 1078.
    const uint32_t pixelOffset = 14 + InfoHeaderSize + 4 * colors;
    const uint32_t fileSize = pixelOffset + stride * height;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(fileSize));
    out.append("BM", 2);
    PutU32(out, fileSize);
    // The two reserved words, written together as zero.
    PutU32(out, 0);
    PutU32(out, pixelOffset);
    PutU32(out, InfoHeaderSize);
    PutU32(out, width);
    PutU32(out, height);
    PutU16(out, 1);
    PutU16(out, static_cast<uint16_t>(bpp));
    PutU32(out, BiRgb);
    // The size of the pixel data, then zero resolutions and zero important colours.
    PutU32(out, stride * height);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, colors);
    PutU32(out, 0);
    for (uint32_t i = 0; i < colors; ++i) {
        const QRgb c = image.color(static_cast<int>(i));
        const char entry[4] = {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)),
                               static_cast<char>(qRed(c)), 0};
        out.append(entry, 4);
    }
    const qsizetype rowsStart = out.size();
    // QByteArray::resize leaves new bytes uninitialised; clearing them zeroes the row padding.
    out.resize(rowsStart + static_cast<qsizetype>(stride) * height);
    std::memset(out.data() + rowsStart, 0, static_cast<size_t>(stride) * height);
    for (uint32_t row = 0; row < height; ++row) {
        auto* dst = reinterpret_cast<uchar*>(out.data() + rowsStart + static_cast<qsizetype>(stride) * row);
        // Rows are written bottom-up, to match the positive height in the header.
        const int y = static_cast<int>(height - 1 - row);
        if (palette) {
            // Indexed8 has one byte per pixel, so each row copies width bytes and its padding
            // stays zero.
            std::memcpy(dst, image.constScanLine(y), width);
        } else {
            const auto* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (uint32_t x = 0; x < width; ++x) {
                // Each pixel is stored in file order: blue, green, red.
                dst[3 * x] = static_cast<uchar>(qBlue(src[x]));
                dst[3 * x + 1] = static_cast<uchar>(qGreen(src[x]));
                dst[3 * x + 2] = static_cast<uchar>(qRed(src[x]));
            }
        }
    }
    return out;
}
