/*
 * Holds a GIF in memory as a TGIFImage that owns its TGIFSubImage frames. Each frame keeps a
 * pointer back to its image and uses it for the global colour table, for warnings and to grow the
 * logical screen whenever SetBounds places it. Frames are filled from QImage bitmaps: palette
 * bitmaps keep their table, and others go through the cube reduction. Frames are turned back into
 * indexed or RGB32 bitmaps. Loading and saving pass the bytes to TGIFReader and TGIFWriter.
 * TakeContent re-parents frames moved between images.
 */
#include "gif/GIFImage.h"

#include "core/FileIO.h"
#include "gif/GIFColorReduction.h"
#include "gif/GIFException.h"
#include "gif/GIFReader.h"
#include "gif/GIFWriter.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

// ---- TGIFSubImage ----

void TGIFSubImage::SetBounds(int newLeft, int newTop, int newWidth, int newHeight)
{
    constexpr int Max = 0xFFFF;
    // The sums are taken in 64 bits so left + width cannot overflow int. For example, left 60000
    // with width 6000 gives 66000, which is above 65535 and throws before any field changes.
    if (newLeft < 0 || newTop < 0 || newWidth < 0 || newHeight < 0 || newLeft + int64_t(newWidth) > Max ||
        newTop + int64_t(newHeight) > Max)
        throw GIFException(QStringLiteral("Image too large for GIF"));
    left = newLeft;
    top = newTop;
    // Resize runs before GrowScreenFor, which reads the new Width and Height.
    Resize(newWidth, newHeight);
    if (owner)
        owner->GrowScreenFor(*this);
}

void TGIFSubImage::Resize(int newWidth, int newHeight)
{
    // Existing pixels survive only when the size and the buffer length already match; any other
    // case refills with zeros.
    if (newWidth == width && newHeight == height && pixels.size() == size_t(newWidth) * size_t(newHeight))
        return;
    width = newWidth;
    height = newHeight;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void TGIFSubImage::SetInterlaced(bool on)
{
    descriptorFlags = static_cast<uint8_t>(on ? descriptorFlags | InterlaceFlag : descriptorFlags & ~InterlaceFlag);
}

const TGIFColorMap& TGIFSubImage::ActiveColorMap() const
{
    // A frame without an owner falls back to its own local table, even when that table is empty.
    if (!ColorMap.Empty() || !owner)
        return ColorMap;
    return owner->GlobalColorMap();
}

TGIFColorMap& TGIFSubImage::ActiveColorMap()
{
    if (!ColorMap.Empty() || !owner)
        return ColorMap;
    return owner->GlobalColorMap();
}

TGIFGraphicControlExtension& TGIFSubImage::AddGraphicControl()
{
    return AddExtension(std::make_unique<TGIFGraphicControlExtension>(this));
}

TGIFAppExtNSLoop& TGIFSubImage::AddLoopExtension(uint16_t loopCount)
{
    TGIFAppExtNSLoop& loop = AddExtension(std::make_unique<TGIFAppExtNSLoop>(this));
    loop.LoopCount = loopCount;
    return loop;
}

TGIFGraphicControlExtension* TGIFSubImage::GraphicControl() const
{
    for (const auto& extension : extensions)
        if (auto* control = dynamic_cast<TGIFGraphicControlExtension*>(extension.get()))
            return control;
    return nullptr;
}

bool TGIFSubImage::Transparent() const
{
    const TGIFGraphicControlExtension* control = GraphicControl();
    return control && control->TransparentFlag();
}

uint8_t TGIFSubImage::TransparentIndex() const
{
    const TGIFGraphicControlExtension* control = GraphicControl();
    return control ? control->TransparentIndex() : 0;
}

uint16_t TGIFSubImage::Delay() const
{
    const TGIFGraphicControlExtension* control = GraphicControl();
    return control ? control->Delay : 0;
}

void TGIFSubImage::Clear()
{
    extensions.clear();
    ColorMap.Clear();
    pixels.clear();
    // shrink_to_fit also gives back the buffer's capacity, not just its contents.
    pixels.shrink_to_fit();
    width = 0;
    height = 0;
    descriptorFlags = 0;
}

void TGIFSubImage::Assign(const QImage& bitmap)
{
    Clear();
    // A null or zero-sized bitmap leaves the frame cleared, with no SetBounds call.
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return;
    // Sizing first gives pixels width * height bytes before the copies below. A bitmap wider or
    // taller than 65535 throws here.
    SetBounds(0, 0, bitmap.width(), bitmap.height());

    const QImage::Format format = bitmap.format();
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        // Palette bitmaps keep their own colour table.
        const QImage indexed = format == QImage::Format_Indexed8 ? bitmap : bitmap.convertToFormat(QImage::Format_Indexed8);
        std::vector<TGIFColor> colors;
        const QList<QRgb> table = indexed.colorTable();
        // Tables longer than 256 entries are cut to 256, so Assign cannot throw here.
        for (qsizetype i = 0; i < std::min<qsizetype>(table.size(), TGIFColorMap::MaxColors); ++i)
            colors.push_back({static_cast<uint8_t>(qRed(table[i])), static_cast<uint8_t>(qGreen(table[i])),
                              static_cast<uint8_t>(qBlue(table[i]))});
        ColorMap.Assign(std::move(colors));
        for (int y = 0; y < height; ++y)
            std::memcpy(ScanLine(y), indexed.constScanLine(y), static_cast<size_t>(width));
        return;
    }
    ColorMap.Assign(CubePalette256());
    // The frame's rows are packed, so the destination stride is the width.
    QuantizeToCube(bitmap, pixels.data(), width);
}

QImage TGIFSubImage::Bitmap() const
{
    if (Empty())
        return {};
    QImage bitmap(width, height, QImage::Format_Indexed8);
    if (bitmap.isNull())
        throw GIFException(GIFMessage::AllocationFailed);
    // Padded to 256 entries so that no pixel value can point outside the table.
    const TGIFColorMap& map = ActiveColorMap();
    QList<QRgb> table(256, qRgb(0, 0, 0));
    for (int i = 0; i < map.ColorCount(); ++i) {
        const TGIFColor c = map.Color(i);
        table[i] = qRgb(c.Red, c.Green, c.Blue);
    }
    bitmap.setColorTable(table);
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.scanLine(y), ScanLine(y), static_cast<size_t>(width));
    return bitmap;
}

// ---- TGIFImage ----

int TGIFImage::AppendFrame(const QImage& bitmap)
{
    auto frame = std::make_unique<TGIFSubImage>(this);
    frame->Assign(bitmap);
    return AppendFrame(std::move(frame));
}

int TGIFImage::AppendFrame(std::unique_ptr<TGIFSubImage> frame)
{
    // A frame made for another image is refused, because its owner pointer drives its colour table
    // and screen growth.
    if (!frame || frame->Image() != this)
        throw GIFException(QStringLiteral("Object type not supported for operation"));
    frames.push_back(std::move(frame));
    return FrameCount() - 1;
}

void TGIFImage::DeleteFrame(int index)
{
    // The caller must pass an index in 0 ... FrameCount() - 1.
    frames.erase(frames.begin() + index);
}

void TGIFImage::Clear()
{
    frames.clear();
    Header = TGIFHeader();
}

void TGIFImage::GrowScreenFor(const TGIFSubImage& frame)
{
    const int right = frame.Left() + frame.Width();
    const int bottom = frame.Top() + frame.Height();
    // A width of 0 means the screen had no size yet, so it grows silently. Example: a screen 100
    // wide and a frame at left 80, width 40 give right 120, two warnings, and a new width of 120.
    if (Header.Width < right) {
        if (Header.Width != 0) {
            Warning(QStringLiteral("Image width too small for contained frames"));
            Warning(GIFMessage::ExceedsScreen);
        }
        Header.Width = right;
    }
    if (Header.Height < bottom) {
        if (Header.Height != 0) {
            Warning(QStringLiteral("Image height too small for contained frames"));
            Warning(GIFMessage::ExceedsScreen);
        }
        Header.Height = bottom;
    }
}

void TGIFImage::Warning(const QString& text) const
{
    if (OnWarning)
        OnWarning(text);
}

void TGIFImage::TakeContent(TGIFImage& other)
{
    // The frame list and header are moved, then reset, so `other` ends empty whatever a moved-from
    // object would hold.
    frames = std::move(other.frames);
    other.frames.clear();
    Header = std::move(other.Header);
    other.Header = TGIFHeader();
    // Re-pointing owner makes ActiveColorMap and GrowScreenFor use this image's table and screen
    // after the move.
    for (auto& frame : frames)
        frame->owner = this;
}

QByteArray TGIFImage::SaveToBytes() const
{
    return TGIFWriter::Write(*this);
}

void TGIFImage::SaveToStream(QIODevice& stream) const
{
    // Encoded completely before the first byte goes out, so an encoding error writes nothing.
    const QByteArray bytes = SaveToBytes();
    // A short write counts as a failure and reports the device's error text.
    if (stream.write(bytes) != bytes.size())
        throw KeltoError(QStringLiteral("cannot write the GIF: %1").arg(stream.errorString()));
}

void TGIFImage::SaveToFile(const QString& path) const
{
    WriteFileAtomically(path, SaveToBytes());
}

void TGIFImage::LoadFromBytes(const QByteArray& data)
{
    TGIFReader::Read(data, *this);
}

void TGIFImage::LoadFromStream(QIODevice& stream)
{
    // The cap is 1 << 30 bytes for the whole file, read 1 << 20 bytes at a time.
    constexpr qint64 MaxSize = qint64(1) << 30;
    const qint64 start = stream.pos();
    try {
        // Read in pieces so that a huge or endless stream stops at the cap.
        QByteArray data;
        while (true) {
            const QByteArray piece = stream.read(qint64(1) << 20);
            if (piece.isEmpty())
                break;
            data += piece;
            if (data.size() > MaxSize)
                throw GIFException(QStringLiteral("GIF file too large"));
        }
        // Read returns how many bytes the GIF used, so a seekable stream is left just after the
        // GIF even when more data follows it.
        const qsizetype consumed = TGIFReader::Read(data, *this);
        if (!stream.isSequential())
            stream.seek(start + consumed);
    } catch (...) {
        // Sequential devices cannot seek back, so on failure they stay where reading stopped.
        if (!stream.isSequential())
            stream.seek(start);
        throw;
    }
}

void TGIFImage::LoadFromFile(const QString& path)
{
    LoadFromBytes(ReadWholeFile(path));
}

QImage TGIFImage::FirstFrameBitmap() const
{
    if (frames.empty())
        return {};
    const TGIFSubImage& first = *frames.front();
    // With no table at all the indices have no colours, so this throws instead of drawing black.
    if (first.ColorMap.Empty() && GlobalColorMap().Empty())
        throw GIFException(QStringLiteral("No global or local color table defined"));
    // A frame of the screen's size is returned as its own indexed bitmap, without compositing.
    if (first.Width() == Header.Width && first.Height() == Header.Height)
        return first.Bitmap();

    // The frame drawn opaque at its place on a white screen; what lies outside the screen is cut off.
    if (Header.Width <= 0 || Header.Height <= 0)
        return {};
    QImage screen(Header.Width, Header.Height, QImage::Format_RGB32);
    if (screen.isNull())
        throw GIFException(GIFMessage::AllocationFailed);
    screen.fill(Qt::white);
    if (first.Empty())
        return screen;
    const TGIFColorMap& map = first.ActiveColorMap();
    QRgb colors[256];
    // Color returns black for indices past the table, so all 256 slots are filled and every
    // possible pixel byte has an entry.
    for (int i = 0; i < 256; ++i) {
        const TGIFColor c = map.Color(i);
        colors[i] = qRgb(c.Red, c.Green, c.Blue);
    }
    const int x0 = first.Left();
    const int y0 = first.Top();
    // Clips to the screen: a 50-wide frame at left 80 on a 100-wide screen draws 20 columns.
    const int columns = std::min(first.Width(), Header.Width - x0);
    const int rows = std::min(first.Height(), Header.Height - y0);
    for (int y = 0; y < rows; ++y) {
        const uint8_t* source = first.ScanLine(y);
        QRgb* dest = reinterpret_cast<QRgb*>(screen.scanLine(y0 + y)) + x0;
        for (int x = 0; x < columns; ++x)
            dest[x] = colors[source[x]];
    }
    return screen;
}

QImage ReadFirstGifPicture(const QString& path)
{
    TGIFImage gif;
    gif.LoadFromFile(path);
    QImage first = gif.FirstFrameBitmap();
    // A null result comes from an image without frames or from a screen with no size.
    if (first.isNull())
        throw KeltoError(QStringLiteral("that GIF file holds no picture"));
    return first;
}
