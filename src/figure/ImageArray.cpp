/*
 * Holds one sprite image, stored column by column either as 8-bit palette indices with a palette
 * or as 24-bit pixels, in one of two byte vectors chosen by StoreFormat. Pictures come in through
 * LoadFromBitmap, which picks the store, and files through LoadFromStream; both build a new image
 * and move it in whole. Size changes go through SetImageWidth and SetImageHeight so the store is
 * reshaped with them, and CheckStorage refuses to save or render when the fields and store
 * disagree. RenderRotated maps destination pixels back into the source to give a rotated, scaled
 * and optionally mirrored QImage, and reports where the reference point lands.
 */
#include "figure/ImageArray.h"

#include "core/ByteStream.h"
#include "figure/FigureDrawing.h"
#include "core/KeltoError.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

// Format8 images always save and load exactly this many palette entries, and rendered 8-bit
// bitmaps get a colour table of this length.
constexpr int PaletteSize = 256;

bool IsIndexedFormat(QImage::Format format)
{
    // Only these formats can be kept as palette indices; others are converted to 32-bit colour.
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

// The colour table of a rendered 8-bit bitmap: the palette padded to 256 entries so that every
// index resolves.
QList<QRgb> ColorTable(const std::vector<TPaletteEntry>& palette)
{
    // Entries past the palette stay black, e.g. a 16-colour palette leaves indices 16..255 black;
    // palette entries beyond 256 are ignored.
    QList<QRgb> table(PaletteSize, qRgb(0, 0, 0));
    for (size_t i = 0; i < palette.size() && i < PaletteSize; ++i)
        table[static_cast<qsizetype>(i)] = qRgb(palette[i].Red, palette[i].Green, palette[i].Blue);
    return table;
}

// Round to nearest, halves to even, without a library call in the inner loop: adding and
// taking away 1.5 x 2^52 leaves no bits below the units, so the addition itself rounds (in the
// default rounding mode). Exact for |v| < 2^51; rendering stays far below that.
inline long RoundHalfEven(double v)
{
    constexpr double shifter = 6755399441055744.0;
    // E.g. 2.5 gives 2, 3.5 gives 4 and 2.4 gives 2.
    return static_cast<long>((v + shifter) - shifter);
}

// Exact halving towards minus infinity (C++20 shifts signed values arithmetically).
inline long HalfFloor(long v) { return v >> 1; }

// The stored pixels of an image, column by column, Bpp bytes each.
struct ColumnPixels {
    const uint8_t* Data;
    int Width;
    int Height;

    template <int Bpp>
    const uint8_t* At(long x, long y) const
    {
        // E.g. with Height 10 and 3 bytes per pixel, pixel (2, 4) starts at (2 * 10 + 4) * 3 = 72.
        // Bounds are not checked, so callers keep x and y inside.
        return Data + (static_cast<size_t>(x) * static_cast<size_t>(Height) + static_cast<size_t>(y)) * Bpp;
    }
};

// Scaling copy (angle exactly 0): no rotation arithmetic and no background needed.
template <int Bpp>
void ScaleCopy(QImage& dest, const ColumnPixels& source, float k, bool mirror)
{
    // The source column depends on x alone, so it is worked out once per destination column;
    // mirrored columns are counted from the right edge.
    std::vector<int> columnOf(static_cast<size_t>(dest.width()));
    for (int x = 0; x < dest.width(); ++x) {
        // 1 / scale is a single, so the last column could round up to the width itself.
        const int sx = std::min(Trunc(x * double(k)), source.Width - 1);
        columnOf[static_cast<size_t>(x)] = mirror ? (source.Width - 1) - sx : sx;
    }
    for (int y = 0; y < dest.height(); ++y) {
        // Rows are clamped for the same reason as columns.
        const int sy = std::min(Trunc(y * double(k)), source.Height - 1);
        uchar* row = dest.scanLine(y);
        for (int x = 0; x < dest.width(); ++x)
            std::memcpy(row + x * Bpp, source.At<Bpp>(columnOf[static_cast<size_t>(x)], sy), Bpp);
    }
}

// Rotating copy by inverse mapping with doubled coordinates, so that pixel centres are whole
// numbers: i, j are twice the destination pixel centre's distance from the destination centre,
// u, v the same for the source. Pixels that map outside the image get the bottom-left pixel.
template <int Bpp, bool Mirror>
void RotateCopy(QImage& dest, const ColumnPixels& source, float c, float sn, float k)
{
    const int wide = dest.width();
    const int high = dest.height();
    const long w = source.Width;
    const long h = source.Height;
    // The same pixel that LoadIndexed and LoadColor take TransparentColor from; it needs h >= 1,
    // which RenderRotated checks before calling.
    const uint8_t* background = source.At<Bpp>(0, h - 1);
    std::vector<double> iCos(static_cast<size_t>(wide));
    std::vector<double> iSin(static_cast<size_t>(wide));
    // The column terms of both products are fixed per x, so they are computed once for all rows.
    for (int x = 0; x < wide; ++x) {
        // E.g. with wide 5, x = 0, 2 and 4 give i = -4, 0 and 4.
        const double i = 2.0 * x - (wide - 1);
        iCos[static_cast<size_t>(x)] = i * double(c);
        iSin[static_cast<size_t>(x)] = i * double(sn);
    }
    const double kd = k;
    for (int y = 0; y < high; ++y) {
        const double j = 2.0 * y - (high - 1);
        const double jSin = j * double(sn);
        const double jCos = j * double(c);
        uchar* row = dest.scanLine(y);
        for (int x = 0; x < wide; ++x) {
            // Turns the destination offset through the angle and multiplies by k = 1 / scale,
            // giving doubled source offsets rounded to whole numbers.
            const long u = RoundHalfEven((iCos[static_cast<size_t>(x)] - jSin) * kd);
            const long v = RoundHalfEven((iSin[static_cast<size_t>(x)] + jCos) * kd);
            // Turns a doubled offset back into an index: with w = 4 the centres -3, -1, 1 and 3
            // give 0, 1, 2 and 3, and flooring makes u = -5 give -1, which lies outside.
            long sx = HalfFloor(u - 1 + w);
            const long sy = HalfFloor(v - 1 + h);
            if constexpr (Mirror)
                sx = (w - 1) - sx;
            // Casting to unsigned makes negatives huge, so one comparison per axis rejects both
            // sides.
            const bool inside = static_cast<unsigned long>(sx) < static_cast<unsigned long>(w) &&
                                static_cast<unsigned long>(sy) < static_cast<unsigned long>(h);
            std::memcpy(row + x * Bpp, inside ? source.At<Bpp>(sx, sy) : background, Bpp);
        }
    }
}

}  // namespace

size_t TImageArray::PixelOffset(int x, int y) const
{
    // Same column-major layout as ColumnPixels, with the stride taken from BytesPerPixel.
    return (static_cast<size_t>(x) * static_cast<size_t>(ImageHeight) + static_cast<size_t>(y)) *
           static_cast<size_t>(BytesPerPixel());
}

void TImageArray::CheckStorage() const
{
    // Negative sizes count as zero, as the setters clamp them; a mismatch is a programming error,
    // not a file error.
    const size_t expected = static_cast<size_t>(std::max<int>(ImageWidth, 0)) *
                            static_cast<size_t>(std::max<int>(ImageHeight, 0)) * static_cast<size_t>(BytesPerPixel());
    if (Storage().size() != expected)
        throw std::logic_error("TImageArray: the size fields were changed without SetImageWidth/SetImageHeight");
}

TColor TImageArray::PaletteColor(uint8_t index) const
{
    // Indices past the palette read as black (0); the result packs red into the lowest byte.
    if (index >= ImagePalette.size())
        return 0;
    const TPaletteEntry& e = ImagePalette[index];
    return static_cast<TColor>(e.Red) | static_cast<TColor>(e.Green) << 8 | static_cast<TColor>(e.Blue) << 16;
}

uint8_t TImageArray::PixelIndex(int x, int y) const { return Storage()[PixelOffset(x, y)]; }

TColor TImageArray::PixelColor(int x, int y) const
{
    const size_t at = PixelOffset(x, y);
    // 8-bit stores go through the palette, so an index past it gives black.
    if (StoreFormat == Format8)
        return PaletteColor(columns8[at]);
    // Stored as blue, green, red.
    return static_cast<TColor>(columns24[at + 2]) | static_cast<TColor>(columns24[at + 1]) << 8 |
           static_cast<TColor>(columns24[at]) << 16;
}

void TImageArray::SetImageWidth(int16_t width)
{
    // Negative widths clamp to 0. Growing keeps every pixel at its offset and zero-fills the new
    // columns; shrinking drops the last columns.
    width = std::max<int16_t>(width, 0);
    if (width == ImageWidth)
        return;
    // Columns are stored one after another, so new columns are appended at the end.
    Storage().resize(static_cast<size_t>(width) * static_cast<size_t>(std::max<int>(ImageHeight, 0)) *
                     static_cast<size_t>(BytesPerPixel()));
    ImageWidth = width;
}

void TImageArray::SetImageHeight(int16_t height)
{
    height = std::max<int16_t>(height, 0);
    if (height == ImageHeight)
        return;
    // A new height changes every column's length, so each column is copied to its new offset. E.g.
    // width 2, height 3 to 5, 1 byte: column 1 moves from offset 3 to 5, and bytes 3..4 of each
    // column are zero.
    const size_t bpp = static_cast<size_t>(BytesPerPixel());
    const size_t oldColumn = static_cast<size_t>(std::max<int>(ImageHeight, 0)) * bpp;
    const size_t newColumn = static_cast<size_t>(height) * bpp;
    const size_t kept = std::min(oldColumn, newColumn);
    std::vector<uint8_t>& storage = Storage();
    std::vector<uint8_t> resized(static_cast<size_t>(std::max<int>(ImageWidth, 0)) * newColumn);
    // The storage bound stops the copy if the store is shorter than the fields describe.
    for (size_t x = 0; x < static_cast<size_t>(std::max<int>(ImageWidth, 0)) && x * oldColumn + kept <= storage.size(); ++x)
        std::copy_n(storage.begin() + static_cast<ptrdiff_t>(x * oldColumn), kept,
                    resized.begin() + static_cast<ptrdiff_t>(x * newColumn));
    storage = std::move(resized);
    ImageHeight = height;
}

void TImageArray::Assign(const TImageArray& source)
{
    if (&source == this)
        return;
    *this = source;
    // Only the current format's columns are kept.
    (StoreFormat == Format8 ? columns24 : columns8).clear();
}

void TImageArray::LoadFromBitmap(const QImage& bitmap)
{
    // The size limit is checked before the empty case, so an oversized picture raises an error
    // instead of clearing the image.
    if (bitmap.width() > MaxSide || bitmap.height() > MaxSide)
        throw KeltoError(QStringLiteral("that picture is too large for a sprite: it may be at most %1 pixels wide and high")
                             .arg(MaxSide));
    // A null or empty picture resets the image to a default TImageArray.
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0) {
        *this = TImageArray{};
        return;
    }
    // Palette storage is kept only for indexed pictures of at least MinIndexedPixels pixels;
    // smaller ones are stored as 24-bit colour.
    const bool indexed = IsIndexedFormat(bitmap.format()) &&
                         static_cast<int64_t>(bitmap.width()) * bitmap.height() >= MinIndexedPixels;
    if (indexed)
        LoadIndexed(bitmap.convertToFormat(QImage::Format_Indexed8));
    else
        LoadColor(bitmap.convertToFormat(QImage::Format_RGB32));
}

void TImageArray::LoadIndexed(const QImage& bitmap)
{
    TImageArray loaded;
    loaded.StoreFormat = Format8;
    loaded.SetImageWidth(static_cast<int16_t>(bitmap.width()));
    loaded.SetImageHeight(static_cast<int16_t>(bitmap.height()));
    const QList<QRgb> table = bitmap.colorTable();
    // At most 256 palette entries are kept, each with Flags 0; mono input has already been
    // converted to Indexed8 by LoadFromBitmap.
    for (qsizetype i = 0; i < table.size() && i < PaletteSize; ++i)
        loaded.ImagePalette.push_back(
            TPaletteEntry{static_cast<uint8_t>(qRed(table[i])), static_cast<uint8_t>(qGreen(table[i])),
                          static_cast<uint8_t>(qBlue(table[i])), 0});
    const int h = bitmap.height();
    for (int y = 0; y < h; ++y) {
        const uchar* row = bitmap.constScanLine(y);
        // Picture rows are transposed into columns: pixel (x, y) goes to x * h + y.
        for (int x = 0; x < bitmap.width(); ++x)
            loaded.columns8[static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y)] = row[x];
    }
    // The colour of the bottom-left pixel becomes the transparent colour.
    loaded.TransparentColor = loaded.PaletteColor(loaded.PixelIndex(0, h - 1));
    *this = std::move(loaded);
}

void TImageArray::LoadColor(const QImage& bitmap)
{
    TImageArray loaded;
    loaded.StoreFormat = Format24;
    loaded.SetImageWidth(static_cast<int16_t>(bitmap.width()));
    loaded.SetImageHeight(static_cast<int16_t>(bitmap.height()));
    const int h = bitmap.height();
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            uint8_t* pixel = &loaded.columns24[(static_cast<size_t>(x) * static_cast<size_t>(h) + static_cast<size_t>(y)) * 3];
            // Each QRgb is split into blue, green and red bytes, the order that BGR888 rendering
            // copies directly.
            pixel[0] = static_cast<uint8_t>(qBlue(row[x]));
            pixel[1] = static_cast<uint8_t>(qGreen(row[x]));
            pixel[2] = static_cast<uint8_t>(qRed(row[x]));
        }
    }
    // As in LoadIndexed, the bottom-left pixel gives the transparent colour.
    loaded.TransparentColor = ColorFromRgb(bitmap.pixel(0, h - 1));
    *this = std::move(loaded);
}

TPoint TImageArray::RenderRotated(QImage& dest, TPoint reference, double angle, float scale, bool mirror) const
{
    CheckStorage();
    dest = QImage();
    // A non-finite angle or a zero, negative or non-finite scale gives a null image and the point
    // (0, 0).
    if (!std::isfinite(angle) || !std::isfinite(scale) || !(scale > 0))
        return TPoint{};

    // Cosine and sine are taken in extended precision and kept as singles, as is 1 / scale.
    const float c = static_cast<float>(std::cos(static_cast<long double>(angle)));
    const float sn = static_cast<float>(std::sin(static_cast<long double>(angle)));
    const float k = 1.0f / scale;
    const int w = ImageWidth;
    const int h = ImageHeight;
    const double s = scale;

    // Width and height of the turned and scaled box; e.g. w = 100 and h = 50 at 90 degrees and
    // scale 2 give wide 100 and high 200.
    const double wideD = std::fabs(std::nearbyint(h * double(sn) * s)) + std::fabs(std::nearbyint(w * double(c) * s));
    const double highD = std::fabs(std::nearbyint(w * double(sn) * s)) + std::fabs(std::nearbyint(h * double(c) * s));
    // Written as a negated test so that a NaN size also fails; each side is capped at MaxSide and
    // the area at MaxRenderPixels.
    if (!(wideD <= MaxSide && highD <= MaxSide && wideD * highD <= double(MaxRenderPixels)))
        return TPoint{};
    const int wide = static_cast<int>(wideD);
    const int high = static_cast<int>(highD);

    // Where the reference point ends up: turned and scaled about the two centres.
    const TUnitDirection e = UnitDirection(TPoint{w / 2, h / 2}, reference);
    const double d = e.Distance;
    // Destination y grows downwards, so the turned y term is subtracted from the centre row.
    const TPoint offset{RoundForDrawing(s * d * (double(c) * e.Cos - double(sn) * e.Sin)) + wide / 2,
                        high / 2 - RoundForDrawing(s * d * (double(sn) * e.Cos + double(c) * e.Sin))};

    // Nothing is drawn, yet callers still learn where the reference point lands; dest stays null.
    if (wide == 0 || high == 0 || w == 0 || h == 0)
        return offset;

    const bool indexed = StoreFormat == Format8;
    // BGR888 matches the stored byte order, so pixels are copied with memcpy and no conversion.
    dest = QImage(wide, high, indexed ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    // A failed allocation gives a null QImage, which is handled like an empty one.
    if (dest.isNull())
        return offset;
    if (indexed)
        dest.setColorTable(ColorTable(ImagePalette));

    const ColumnPixels source{Storage().data(), w, h};
    // Only an angle of exactly zero uses the scaling copy; any other angle, however small,
    // rotates.
    if (angle == 0.0) {
        if (indexed)
            ScaleCopy<1>(dest, source, k, mirror);
        else
            ScaleCopy<3>(dest, source, k, mirror);
    } else if (indexed) {
        // Each byte size and mirror choice has its own instantiation, which keeps both decisions
        // out of the per-pixel loop.
        mirror ? RotateCopy<1, true>(dest, source, c, sn, k) : RotateCopy<1, false>(dest, source, c, sn, k);
    } else {
        mirror ? RotateCopy<3, true>(dest, source, c, sn, k) : RotateCopy<3, false>(dest, source, c, sn, k);
    }
    return offset;
}

void TImageArray::SaveToStream(ByteWriter& out) const
{
    CheckStorage();
    // Layout: format byte, width and height as i16, transparent colour as u32, the pixel bytes,
    // then for Format8 256 entries of red, green, blue and flags padded with default entries;
    // LoadFromStream reads the same order.
    out.U8(StoreFormat);
    out.I16(ImageWidth);
    out.I16(ImageHeight);
    out.U32(TransparentColor);
    // Both stores are column by column from x = 0, each column from the top row down.
    const std::vector<uint8_t>& pixels = Storage();
    out.Bytes(pixels.data(), static_cast<qsizetype>(pixels.size()));
    if (StoreFormat == Format8) {
        for (int i = 0; i < PaletteSize; ++i) {
            const TPaletteEntry e = static_cast<size_t>(i) < ImagePalette.size() ? ImagePalette[static_cast<size_t>(i)]
                                                                                 : TPaletteEntry{};
            out.U8(e.Red);
            out.U8(e.Green);
            out.U8(e.Blue);
            out.U8(e.Flags);
        }
    }
}

void TImageArray::LoadFromStream(ByteReader& in)
{
    // Everything goes into a new image first, so a refused stream leaves this one unchanged.
    TImageArray loaded;
    loaded.StoreFormat = in.U8();
    // Only the two known formats are accepted.
    in.Require(loaded.StoreFormat == Format8 || loaded.StoreFormat == Format24);
    const int16_t width = in.I16();
    const int16_t height = in.I16();
    in.Require(width >= 0 && height >= 0);
    // The pixels must be there before anything is allocated for them.
    const qsizetype pixelBytes = qsizetype(width) * height * loaded.BytesPerPixel();
    const qsizetype paletteBytes = loaded.StoreFormat == Format8 ? PaletteSize * 4 : 0;
    // The colour precedes the pixels in the stream, so it is read first and Remaining then counts
    // from the pixels on.
    loaded.TransparentColor = in.U32();
    in.Require(pixelBytes + paletteBytes <= in.Remaining());

    loaded.SetImageWidth(width);
    loaded.SetImageHeight(height);
    const QByteArray pixels = in.Bytes(pixelBytes);
    // The setters sized the store to exactly pixelBytes, so the copy fills it.
    std::copy(pixels.cbegin(), pixels.cend(), loaded.Storage().begin());
    if (loaded.StoreFormat == Format8) {
        // The palette always has 256 entries after loading, whatever the saved image used.
        loaded.ImagePalette.resize(PaletteSize);
        for (TPaletteEntry& e : loaded.ImagePalette) {
            e.Red = in.U8();
            e.Green = in.U8();
            e.Blue = in.U8();
            e.Flags = in.U8();
        }
    }
    *this = std::move(loaded);
}
