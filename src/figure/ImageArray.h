#pragma once

#include "core/Geometry.h"

#include <QImage>

#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;

// One entry of an 8-bit image's palette, in the byte order of the stored record.
struct TPaletteEntry {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Flags = 0;
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

// One sprite image of a sprite figure type, with the colour that counts as transparent.
// Pixels are kept column by column so that rendering addresses them directly: either as 8-bit
// palette indices (Format8) or as blue-green-red triples (Format24). Only the storage of the
// current format holds pixels; it always has exactly ImageWidth columns of ImageHeight pixels.
// Change the size through SetImageWidth/SetImageHeight, never by writing the fields.
class TImageArray {
public:
    static constexpr uint8_t Format8 = 3;
    static constexpr uint8_t Format24 = 6;
    // Images below this many pixels are always held as 24-bit colour.
    static constexpr int MinIndexedPixels = 512;
    // Widths and heights are 16-bit signed values in the stored record.
    static constexpr int MaxSide = 32767;

    int16_t ImageWidth = 0;
    int16_t ImageHeight = 0;
    uint8_t StoreFormat = Format24;
    TColor TransparentColor = 0;  // $00BBGGRR of the source's bottom-left pixel
    std::vector<TPaletteEntry> ImagePalette;  // Format8 only; at most 256 entries

    // Fills the image from a picture of any format: 1-bit, 4-bit and 8-bit indexed pictures
    // of at least MinIndexedPixels pixels are kept as palette indices, everything else as
    // 24-bit colour. A picture with no pixels gives an empty image; one wider or higher than
    // MaxSide is refused with a KeltoError.
    void LoadFromBitmap(const QImage& bitmap);

    // Resizing keeps the pixels that stay inside; new pixels are zero, negative sizes count as 0.
    void SetImageWidth(int16_t width);
    void SetImageHeight(int16_t height);

    void Assign(const TImageArray& source);

    // Fills `dest` with the image turned by `angle` (radians, screen coordinates), scaled by
    // `scale` and, if `mirror` is set, mirrored left to right; pixels outside the turned image
    // get the bottom-left pixel's value. `dest` becomes Format_Indexed8 (with the palette) or
    // Format_BGR888. Returns where `reference` (through the image's centre) ends up in `dest`;
    // for the reference point (0, 0) that is the image's bottom-left corner.
    // A scale that is not a positive finite number, an angle that is not finite or a result
    // larger than MaxRenderPixels (or MaxSide either way) gives a null `dest` and (0, 0).
    static constexpr int64_t MaxRenderPixels = int64_t(1) << 27;
    TPoint RenderRotated(QImage& dest, TPoint reference, double angle, float scale, bool mirror) const;

    // The byte record of figure type streams. Reading refuses (with the reader's message) an
    // unknown format, a negative size or pixel data longer than what is left to read; the
    // image is changed only when the whole record was read.
    void SaveToStream(ByteWriter& out) const;
    void LoadFromStream(ByteReader& in);

    // Pixel (x, y), rows from the top: the palette index (Format8) or the colour ($00BBGGRR).
    uint8_t PixelIndex(int x, int y) const;
    TColor PixelColor(int x, int y) const;  // resolves palette indices too

    friend bool operator==(const TImageArray&, const TImageArray&) = default;

private:
    int BytesPerPixel() const { return StoreFormat == Format8 ? 1 : 3; }
    std::vector<uint8_t>& Storage() { return StoreFormat == Format8 ? columns8 : columns24; }
    const std::vector<uint8_t>& Storage() const { return StoreFormat == Format8 ? columns8 : columns24; }
    size_t PixelOffset(int x, int y) const;
    void CheckStorage() const;
    TColor PaletteColor(uint8_t index) const;
    void LoadIndexed(const QImage& bitmap);
    void LoadColor(const QImage& bitmap);

    // Column x starts at x * ImageHeight pixels; only the current format's vector is used.
    std::vector<uint8_t> columns8;
    std::vector<uint8_t> columns24;
};
