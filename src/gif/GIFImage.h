#pragma once

#include "gif/GIFColorMap.h"
#include "gif/GIFExtensions.h"

#include <QByteArray>
#include <QFlags>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TGIFImage;

// One frame of a GIF: its image descriptor, local colour table, pixel indices and the
// extension blocks that precede it in the file.
class TGIFSubImage {
public:
    explicit TGIFSubImage(TGIFImage* image) : owner(image) {}
    TGIFSubImage(const TGIFSubImage&) = delete;
    TGIFSubImage& operator=(const TGIFSubImage&) = delete;

    TGIFImage* Image() const { return owner; }

    int Left() const { return left; }
    int Top() const { return top; }
    int Width() const { return width; }
    int Height() const { return height; }
    // Places and sizes the frame; the pixels are reallocated (filled with 0) when the size
    // changes, and the image's logical screen grows to contain the frame. Coordinates must fit
    // the format's 16 bits; larger values throw.
    void SetBounds(int newLeft, int newTop, int newWidth, int newHeight);

    bool Interlaced() const { return (descriptorFlags & InterlaceFlag) != 0; }
    void SetInterlaced(bool on);
    // The interlace flag and the reserved bits 3-4 of the image descriptor's packed byte;
    // the other bits are recomputed when writing.
    uint8_t DescriptorFlags() const { return descriptorFlags; }

    // Width x Height indices, row by row from the top (empty for an empty frame).
    uint8_t* Pixels() { return pixels.data(); }
    const uint8_t* Pixels() const { return pixels.data(); }
    uint8_t* ScanLine(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint8_t* ScanLine(int y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    size_t PixelCount() const { return pixels.size(); }
    bool Empty() const { return pixels.empty() || width == 0 || height == 0; }

    TGIFLocalColorMap ColorMap;
    // The local table when it has entries, else the image's global table.
    const TGIFColorMap& ActiveColorMap() const;
    TGIFColorMap& ActiveColorMap();

    // Extension blocks in file order; the frame owns them.
    const std::vector<std::unique_ptr<TGIFExtension>>& Extensions() const { return extensions; }
    template <typename T>
    T& AddExtension(std::unique_ptr<T> extension)
    {
        T& added = *extension;
        extensions.push_back(std::move(extension));
        return added;
    }
    // Appends a new graphic control extension with every field 0.
    TGIFGraphicControlExtension& AddGraphicControl();
    // Appends a looping extension ("NETSCAPE2.0"); 0 loops forever.
    TGIFAppExtNSLoop& AddLoopExtension(uint16_t loopCount = 0);

    // The first graphic control extension of the frame, or none.
    TGIFGraphicControlExtension* GraphicControl() const;
    bool Transparent() const;
    uint8_t TransparentIndex() const;
    uint16_t Delay() const;

    // Empties the frame: extensions, local table, pixels and size.
    void Clear();

    // Fills the frame from a bitmap: 8-bit indexed bitmaps keep their colour table, every other
    // bitmap is reduced to the 216-colour cube with a 256-entry local table.
    void Assign(const QImage& bitmap);

    // An 8-bit bitmap of the frame: its indices with the active table (padded with black to 256).
    QImage Bitmap() const;

    // Makes every pixel that shows the same colour as `previous` at that position transparent.
    void MaskUnchangedPixels(const TGIFSubImage* previous);
    // Cuts the transparent border off a transparent frame; an entirely transparent frame is cleared.
    void CropTransparentBorder();

private:
    friend class TGIFReader;
    friend class TGIFImage;
    static constexpr uint8_t InterlaceFlag = 0x40;

    void Resize(int newWidth, int newHeight);
    int AcquireTransparentIndex();

    TGIFImage* owner;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    uint8_t descriptorFlags = 0;
    std::vector<uint8_t> pixels;
    std::vector<std::unique_ptr<TGIFExtension>> extensions;
};

// The logical screen descriptor and the global colour table.
struct TGIFHeader {
    int Width = 0; // 16-bit in the file
    int Height = 0;
    uint8_t BackgroundColorIndex = 0;
    uint8_t AspectRatio = 0;
    TGIFGlobalColorMap ColorMap;
};

enum TFrameOptimization { foMerge = 1, foCrop = 2 };
Q_DECLARE_FLAGS(TFrameOptimizations, TFrameOptimization)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFrameOptimizations)

// Caps that protect the reader from hostile files; far above any real picture.
struct TGIFLimits {
    int64_t MaxFramePixels = 100'000'000; // one frame, and the logical screen
    int64_t MaxTotalPixels = 1'000'000'000; // all frames of one file together
};

// An animated GIF in memory: the logical screen with its global colour table and the frames.
class TGIFImage {
public:
    TGIFImage() = default;
    TGIFImage(const TGIFImage&) = delete;
    TGIFImage& operator=(const TGIFImage&) = delete;

    TGIFHeader Header;
    TGIFGlobalColorMap& GlobalColorMap() { return Header.ColorMap; }
    const TGIFGlobalColorMap& GlobalColorMap() const { return Header.ColorMap; }

    int FrameCount() const { return static_cast<int>(frames.size()); }
    TGIFSubImage& Frame(int index) { return *frames.at(static_cast<size_t>(index)); }
    const TGIFSubImage& Frame(int index) const { return *frames.at(static_cast<size_t>(index)); }

    // Appends a bitmap as a new frame at (0, 0), reduced to the 216-colour cube unless it is
    // 8-bit indexed, and grows the logical screen to contain it. Returns the frame's index.
    int AppendFrame(const QImage& bitmap);
    // Appends a frame made for this image. Returns its index.
    int AppendFrame(std::unique_ptr<TGIFSubImage> frame);
    void DeleteFrame(int index);
    // Empties the image: frames, logical screen and global table.
    void Clear();

    // Grows the logical screen to contain the frame's rectangle (with warnings when a screen
    // that already had a size is too small).
    void GrowScreenFor(const TGIFSubImage& frame);

    // One global table holding only the colours used, most used first; local tables are emptied.
    void UnifyColorTables();
    // foMerge makes unchanged pixels transparent; foCrop cuts transparent borders and drops
    // frames that became entirely transparent.
    void ApplyFrameOptimizations(TFrameOptimizations options);

    // Writing. SaveToFile replaces the target atomically; nothing is written when encoding fails.
    QByteArray SaveToBytes() const;
    void SaveToStream(QIODevice& stream) const;
    void SaveToFile(const QString& path) const;

    // Reading. On failure the image is left as it was and the stream at its start position;
    // on success the image holds the GIF and the stream stands after it.
    void LoadFromBytes(const QByteArray& data);
    void LoadFromStream(QIODevice& stream);
    void LoadFromFile(const QString& path);

    // The first frame at the logical screen's size: an 8-bit indexed copy of frame 0 when it
    // covers the whole screen, else an RGB32 bitmap of the screen, white, with frame 0 drawn
    // at its place. A null image when there are no frames.
    QImage FirstFrameBitmap() const;

    // Warnings of the codec (they have no effect unless a handler is set).
    std::function<void(const QString&)> OnWarning;
    void Warning(const QString& text) const;

    TGIFLimits Limits;

private:
    friend class TGIFReader;
    // Takes over the content of `other` (which is left empty); the frames are re-parented.
    void TakeContent(TGIFImage& other);

    std::vector<std::unique_ptr<TGIFSubImage>> frames;
};

// The first picture of a GIF file (TGIFImage::FirstFrameBitmap), for files used as still
// pictures; a GIF without frames is refused with "that GIF file holds no picture".
QImage ReadFirstGifPicture(const QString& path);
