/*
 * Writes a TGIFImage as GIF bytes through a ByteWriter. The order is header and logical screen
 * with the global table, then each frame's extensions, image descriptor, local table and LZW data,
 * then the trailer. The helpers in the unnamed namespace serve two callers. TGIFWriter::Write
 * derives the version and the largest table depth from all frames. TGIFStreamWriter is given both
 * values and writes each part into a buffer that it flushes to a device at once.
 */
#include "gif/GIFWriter.h"

#include "core/ByteStream.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFLZW.h"

#include <QIODevice>

#include <algorithm>

namespace {

constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;

// "89a" as soon as one frame has a sorted local table or an extension block.
bool NeedsVersion89a(const TGIFImage& image)
{
    for (int i = 0; i < image.FrameCount(); ++i) {
        const TGIFSubImage& frame = image.Frame(i);
        if (frame.ColorMap.Sorted || !frame.Extensions().empty())
            return true;
    }
    return false;
}

int LargestBitsPerPixel(const TGIFImage& image)
{
    // The largest depth over the global table and every local table. It fills the colour
    // resolution field and sets the code size for frames that use the global table.
    int bits = image.GlobalColorMap().BitsPerPixel();
    for (int i = 0; i < image.FrameCount(); ++i)
        bits = std::max(bits, image.Frame(i).ColorMap.BitsPerPixel());
    return bits;
}

// The entries, then black up to the next power of two.
void WriteColorTable(ByteWriter& out, const TGIFColorMap& map)
{
    for (const TGIFColor& c : map.Colors()) {
        out.U8(c.Red);
        out.U8(c.Green);
        out.U8(c.Blue);
    }
    // Pads the table to 2 to the power BitsPerPixel entries: 5 colours at 3 bits add 3 black
    // entries, or 9 zero bytes.
    out.Zeros(3 * ((qsizetype(1) << map.BitsPerPixel()) - map.ColorCount()));
}

void WriteScreenDescriptor(ByteWriter& out, const TGIFImage& image, int largestBits)
{
    const TGIFHeader& header = image.Header;
    const TGIFColorMap& global = header.ColorMap;
    // Colour resolution, the depth minus one, stored in bits 4 to 6: a largestBits of 8 gives
    // 0x70.
    const int resolution = std::max(largestBits - 1, 0);
    uint8_t packed = static_cast<uint8_t>(resolution << 4);
    if (!global.Empty()) {
        packed |= 0x80;
        if (global.Sorted)
            packed |= 0x08;
        // The size field is the depth minus one, so an unsorted 8-bit global table with resolution
        // 7 gives packed 0xF7.
        packed |= static_cast<uint8_t>(global.BitsPerPixel() - 1);
    } else {
        // Without a global table, the size bits repeat the resolution.
        packed |= static_cast<uint8_t>(resolution);
    }
    out.U16(static_cast<uint16_t>(header.Width));
    out.U16(static_cast<uint16_t>(header.Height));
    out.U8(packed);
    out.U8(header.BackgroundColorIndex);
    out.U8(header.AspectRatio);
    if (!global.Empty())
        WriteColorTable(out, global);
}

// The rows in the order the four interlace passes store them.
std::vector<uint8_t> InterlacedRows(const TGIFSubImage& frame)
{
    std::vector<uint8_t> rows;
    rows.reserve(frame.PixelCount());
    static constexpr int start[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < frame.Height(); y += step[pass])
            rows.insert(rows.end(), frame.ScanLine(y), frame.ScanLine(y) + frame.Width());
    return rows;
}

void WriteFrame(ByteWriter& out, const TGIFSubImage& frame, int largestBits, TLZWEncoder& encoder)
{
    for (const auto& extension : frame.Extensions())
        extension->SaveToStream(out);
    // A frame without pixels writes its extensions only, like the frames the reader builds from
    // extensions alone.
    if (frame.Empty())
        return;
    // The descriptor is not written unless the buffer holds exactly width × height pixels.
    if (frame.PixelCount() != static_cast<size_t>(frame.Width()) * static_cast<size_t>(frame.Height()))
        throw GIFException(GIFMessage::InvalidData);

    const TGIFColorMap& local = frame.ColorMap;
    // A frame with its own table is written without interlacing; otherwise the flag is kept
    // and the rows are stored in the interlaced order it announces.
    bool interlaced = false;
    uint8_t packed;
    if (!local.Empty()) {
        packed = static_cast<uint8_t>(0x80 | (local.Sorted ? 0x20 : 0) | (local.BitsPerPixel() - 1));
    } else {
        // Keeps the interlace bit and the bits 0x18 stored from the descriptor that was read.
        packed = frame.DescriptorFlags() & 0x58;
        interlaced = frame.Interlaced();
    }
    out.U8(ImageSeparator);
    out.U16(static_cast<uint16_t>(frame.Left()));
    out.U16(static_cast<uint16_t>(frame.Top()));
    out.U16(static_cast<uint16_t>(frame.Width()));
    out.U16(static_cast<uint16_t>(frame.Height()));
    out.U8(packed);
    if (!local.Empty())
        WriteColorTable(out, local);

    const int codeBits = local.Empty() ? largestBits : local.BitsPerPixel();
    // The highest index passed to the encoder. For the global table it is every index of the depth
    // (255 at 8 bits); for a local table it is that table's last entry.
    const int maxValue = local.Empty() ? (1 << codeBits) - 1 : local.ColorCount() - 1;
    // GIF LZW needs a minimum code size of at least 2, so a 1-bit table is coded with size 2.
    const int minCodeSize = std::max(codeBits, 2);
    if (interlaced) {
        const std::vector<uint8_t> rows = InterlacedRows(frame);
        encoder.Encode(rows.data(), rows.size(), minCodeSize, maxValue, out.Buffer());
    } else {
        encoder.Encode(frame.Pixels(), frame.PixelCount(), minCodeSize, maxValue, out.Buffer());
    }
}

void WriteHeaderAndScreen(ByteWriter& out, const TGIFImage& image, bool version89a, int largestBits)
{
    out.Bytes(version89a ? "GIF89a" : "GIF87a", 6);
    WriteScreenDescriptor(out, image, largestBits);
}

} // namespace

QByteArray TGIFWriter::Write(const TGIFImage& image)
{
    if (image.FrameCount() == 0)
        throw GIFException(QStringLiteral("Unsupported GIF version"));

    QByteArray bytes;
    ByteWriter out(bytes);
    const int largestBits = LargestBitsPerPixel(image);
    WriteHeaderAndScreen(out, image, NeedsVersion89a(image), largestBits);
    // Created once and passed to every frame of this write.
    TLZWEncoder encoder;
    for (int i = 0; i < image.FrameCount(); ++i)
        WriteFrame(out, image.Frame(i), largestBits, encoder);
    out.U8(Trailer);
    return bytes;
}

// ---- TGIFStreamWriter ----

void TGIFStreamWriter::WriteHeader(const TGIFImage& image, bool version89a, int bits)
{
    // Kept for every later WriteFrame, which has no image to derive it from.
    largestBits = bits;
    ByteWriter out(buffer);
    WriteHeaderAndScreen(out, image, version89a, largestBits);
    Flush();
}

void TGIFStreamWriter::WriteFrame(const TGIFSubImage& frame)
{
    ByteWriter out(buffer);
    ::WriteFrame(out, frame, largestBits, encoder);
    Flush();
}

void TGIFStreamWriter::WriteTrailer()
{
    ByteWriter out(buffer);
    out.U8(Trailer);
    Flush();
}

void TGIFStreamWriter::Flush()
{
    // Any short write throws, and the buffer then keeps its bytes.
    const qint64 written = device.write(buffer);
    if (written != buffer.size())
        throw KeltoError(QStringLiteral("cannot write the GIF: %1").arg(device.errorString()));
    // Cleared without giving back the memory, so the next frame reuses it.
    buffer.resize(0);
}
