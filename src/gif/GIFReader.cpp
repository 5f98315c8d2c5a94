/*
 * Parses a GIF held in memory into a TGIFImage by reading forward through the bytes with one
 * cursor, pos, which every helper advances. Read sets the order: signature, logical screen and
 * global table, then frames until a trailer, the end of the data or an unknown block. Each frame
 * first gathers the extensions that precede it, then reads its image descriptor, local table and
 * LZW data, which TLZWDecoder expands into the frame's pixels. Fixed-size parts that run short
 * throw GIFException. Truncated sub-block chains and stray bytes only warn through the image, and
 * what was read is kept.
 */
#include "gif/GIFReader.h"

#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t ImageSeparator = 0x2C;
constexpr uint8_t Trailer = 0x3B;

// Shared by the throwing Fixed and the warning sub-block walk, so both cases report the same text.
const QString PrematureEnd = QStringLiteral("Premature end of data");

bool IsGIFSignature(const uint8_t* p)
{
    // Only the first three bytes are compared, ignoring case; the three version bytes after them
    // are consumed but not checked.
    return std::toupper(p[0]) == 'G' && std::toupper(p[1]) == 'I' && std::toupper(p[2]) == 'F';
}

} // namespace

qsizetype TGIFReader::Read(const QByteArray& data, TGIFImage& target)
{
    // Parsing goes into a separate image, so a throw part way through leaves target as it was.
    // Only the limits and the warning handler are carried over, so the caps and warnings apply
    // during the read.
    TGIFImage fresh;
    fresh.Limits = target.Limits;
    fresh.OnWarning = target.OnWarning;
    TGIFReader reader(data, fresh);
    reader.ReadSignature();
    reader.ReadScreenDescriptor();
    reader.ReadFrames();
    // Byte consumes the trailer, so the returned count includes it; when the data ends without a
    // trailer, nothing is read and nothing is warned.
    if (!reader.AtEnd() && reader.Byte() != Trailer)
        reader.Warn(QStringLiteral("Invalid Image trailer"));
    target.TakeContent(fresh);
    // pos is the number of bytes consumed; anything after the trailer is left for the caller.
    return reader.pos;
}

TGIFReader::TGIFReader(const QByteArray& data, TGIFImage& target)
    : bytes(reinterpret_cast<const uint8_t*>(data.constData())), size(data.size()), image(target)
{
}

uint8_t TGIFReader::Byte()
{
    return *Fixed(1);
}

uint16_t TGIFReader::Word()
{
    const uint8_t* p = Fixed(2);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

const uint8_t* TGIFReader::Fixed(qsizetype count)
{
    // Compared as count > size - pos rather than pos + count > size; pos never passes size, so the
    // subtraction cannot overflow.
    if (count > size - pos)
        throw GIFException(PrematureEnd);
    const uint8_t* p = bytes + pos;
    pos += count;
    return p;
}

template <typename Visit>
void TGIFReader::ForEachSubBlock(Visit visit)
{
    while (true) {
        if (AtEnd()) {
            Warn(PrematureEnd);
            return;
        }
        // Each sub-block starts with a length byte; a zero length is the terminator and ends the
        // chain.
        const qsizetype length = bytes[pos++];
        if (length == 0)
            return;
        // Clamped to what remains: a length of 200 with 50 bytes left passes 50 bytes and then
        // warns.
        const qsizetype available = std::min(length, size - pos);
        visit(bytes + pos, available);
        pos += available;
        if (available < length) {
            Warn(PrematureEnd);
            return;
        }
    }
}

// Data sub-blocks up to the terminator 0.
QList<QByteArray> TGIFReader::SubBlocks()
{
    QList<QByteArray> blocks;
    ForEachSubBlock([&blocks](const uint8_t* data, qsizetype length) {
        blocks.append(QByteArray(reinterpret_cast<const char*>(data), length));
    });
    return blocks;
}

void TGIFReader::Warn(const QString& text) const
{
    image.Warning(text);
}

void TGIFReader::ReadSignature()
{
    // Some files carry 4 bytes before the signature; it is looked for there as well.
    if (IsGIFSignature(Fixed(6)))
        return;
    // Second try, with the signature at offset 4. std::min keeps pos within size for data shorter
    // than 4 bytes, and Fixed then throws if 6 bytes are not there.
    pos = std::min<qsizetype>(4, size);
    if (!IsGIFSignature(Fixed(6)))
        throw GIFException(QStringLiteral("Invalid GIF signature"));
}

void TGIFReader::ReadScreenDescriptor()
{
    TGIFHeader& header = image.Header;
    header.Width = Word();
    header.Height = Word();
    const uint8_t packed = Byte();
    header.BackgroundColorIndex = Byte();
    header.AspectRatio = Byte();
    // The screen is checked only against the per-frame cap and adds nothing to the running total.
    CheckSize(header.Width, header.Height, false);
    if (packed & 0x80) {
        // The low three bits give the table size as 2 << n: 0 gives 2 entries and 7 gives 256.
        ReadColorTable(header.ColorMap, 2 << (packed & 0x07));
        header.ColorMap.Sorted = (packed & 0x08) != 0;
    }
}

void TGIFReader::ReadColorTable(TGIFColorMap& map, int entries)
{
    // One Fixed call covers the whole table, so a truncated table throws before any colour is
    // stored.
    const uint8_t* p = Fixed(3 * entries);
    std::vector<TGIFColor> colors(static_cast<size_t>(entries));
    for (TGIFColor& c : colors) {
        c = {p[0], p[1], p[2]};
        p += 3;
    }
    map.Assign(std::move(colors));
}

void TGIFReader::CheckSize(int64_t width, int64_t height, bool isFrame)
{
    // The product of two 16-bit sides is at most 65535 × 65535, which fits in int64.
    const int64_t pixels = width * height;
    if (pixels > image.Limits.MaxFramePixels)
        throw GIFException(GIFMessage::ImageTooLarge);
    if (isFrame) {
        // Only frames add to the total, and the check comes before their pixel buffers are
        // allocated, so many moderate frames cannot together pass MaxTotalPixels.
        totalPixels += pixels;
        if (totalPixels > image.Limits.MaxTotalPixels)
            throw GIFException(GIFMessage::ImageTooLarge);
    }
}

void TGIFReader::ReadFrames()
{
    while (true) {
        // Zero bytes between blocks are skipped as padding.
        while (!AtEnd() && Peek() == 0)
            ++pos;
        if (AtEnd() || Peek() == Trailer)
            return;
        if (Peek() != ExtensionIntroducer && Peek() != ImageSeparator) {
            // Reading stops, but the frames already read are kept; Read then also warns about the
            // trailer, because this byte is not one.
            Warn(QStringLiteral("Unknown GIF block type"));
            return;
        }
        // The frame object exists before its extensions are read, since extensions such as the
        // graphic control block attach to the frame they precede.
        auto frame = std::make_unique<TGIFSubImage>(&image);
        ReadFrame(*frame);
        image.frames.push_back(std::move(frame));
    }
}

void TGIFReader::ReadFrame(TGIFSubImage& frame)
{
    // Extensions accumulate on this frame until its image separator; a trailer ends a frame that
    // has extensions only.
    while (!AtEnd() && Peek() != ImageSeparator && Peek() != Trailer) {
        if (Peek() != ExtensionIntroducer) {
            Warn(QStringLiteral("Invalid extension introducer"));
            break;
        }
        // Skips the introducer, so ReadExtension starts at the label byte.
        ++pos;
        ReadExtension(frame);
    }
    // A frame may consist of extensions only.
    if (AtEnd() || Peek() == Trailer || Peek() == 0)
        return;
    ReadImage(frame);
}

void TGIFReader::ReadExtension(TGIFSubImage& frame)
{
    const uint8_t label = Byte();
    switch (label) {
    case TGIFGraphicControlExtension::LabelValue: {
        // Taken as they are, block size included; a short block keeps zeros in what is missing.
        uint8_t body[6] = {};
        // The graphic control block is read as six raw bytes: block size, packed flags, delay low
        // and high, transparent index and the sub-block terminator. The terminator is therefore
        // consumed here and not through SubBlocks.
        const qsizetype available = std::min<qsizetype>(6, size - pos);
        std::memcpy(body, bytes + pos, static_cast<size_t>(available));
        pos += available;
        if (available < 6)
            Warn(PrematureEnd);
        auto& control = frame.AddExtension(std::make_unique<TGIFGraphicControlExtension>(&frame));
        control.BlockSize = body[0];
        control.Packed = body[1];
        // Little-endian delay: the bytes 0x0A 0x00 give 10.
        control.Delay = static_cast<uint16_t>(body[2] | (body[3] << 8));
        control.transparentIndex = body[4];
        break;
    }
    case TGIFCommentExtension::LabelValue: {
        auto& comment = frame.AddExtension(std::make_unique<TGIFCommentExtension>(&frame));
        comment.Lines = SubBlocks();
        break;
    }
    case TGIFTextExtension::LabelValue: {
        auto& text = frame.AddExtension(std::make_unique<TGIFTextExtension>(&frame));
        // The plain text header has a fixed size and must be complete, or Fixed throws; its text
        // follows as ordinary sub-blocks.
        text.Header = QByteArray(reinterpret_cast<const char*>(Fixed(TGIFTextExtension::HeaderSize)),
                                 TGIFTextExtension::HeaderSize);
        text.Lines = SubBlocks();
        break;
    }
    case TGIFApplicationExtension::LabelValue:
        ReadApplicationExtension(frame);
        break;
    default:
        // An unknown label aborts the whole read, unlike an unknown block type between frames,
        // which only warns.
        throw GIFException(QStringLiteral("Unknown extension type"));
    }
}

void TGIFReader::ReadApplicationExtension(TGIFSubImage& frame)
{
    const uint8_t blockSize = Byte();
    // Only block sizes 10 and 11 pass. A 10-byte identifier is padded with one zero to the 11
    // bytes compared below.
    if (blockSize < 10)
        throw GIFException(QStringLiteral("Unsupported Application Extension block size"));
    if (blockSize > 11)
        throw GIFException(QStringLiteral("Application Extension block size too large"));
    QByteArray identifier(reinterpret_cast<const char*>(Fixed(blockSize)), blockSize);
    identifier.resize(11, '\0');

    // Both identifiers share one sub-block layout. Any other identifier, or a 10-byte one, falls
    // through and is kept as raw sub-blocks.
    if (blockSize == 11 && (identifier == "NETSCAPE2.0" || identifier == "ANIMEXTS1.0")) {
        auto& loop = frame.AddExtension(std::make_unique<TGIFAppExtNSLoop>(&frame, identifier));
        for (const QByteArray& block : SubBlocks()) {
            const auto* p = reinterpret_cast<const uint8_t*>(block.constData());
            // The low three bits of a sub-block's first byte select its kind: 1 carries a 16-bit
            // loop count (bytes 01 05 00 give 5) and 2 a 32-bit buffer size. Other kinds are
            // skipped.
            switch (p[0] & 0x07) {
            case 1:
                if (block.size() < 3)
                    throw GIFException(GIFMessage::InvalidData);
                loop.LoopCount = static_cast<uint16_t>(p[1] | (p[2] << 8));
                break;
            case 2:
                if (block.size() < 5)
                    throw GIFException(GIFMessage::InvalidData);
                loop.BufferSize = uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16 | uint32_t(p[4]) << 24;
                break;
            default:
                break;
            }
        }
        return;
    }
    // The declared block size and the raw sub-blocks are kept as read.
    auto& unknown = frame.AddExtension(std::make_unique<TGIFUnknownAppExtension>(&frame, identifier));
    unknown.BlockSize = blockSize;
    for (const QByteArray& block : SubBlocks())
        unknown.Blocks.append({block});
}

void TGIFReader::ReadImage(TGIFSubImage& frame)
{
    // Byte 0 is the separator. Left, top, width and height follow as little-endian words at
    // offsets 1, 3, 5 and 7, and the packed flags sit at offset 9.
    const uint8_t* descriptor = Fixed(10); // the separator byte itself is not checked
    auto word = [descriptor](int at) { return descriptor[at] | (descriptor[at + 1] << 8); };
    int width = word(5);
    int height = word(7);
    const uint8_t packed = descriptor[9];
    // When either side is zero, both sides fall back to the logical screen size, with a warning.
    if (width == 0 || height == 0) {
        width = image.Header.Width;
        height = image.Header.Height;
        Warn(GIFMessage::ExceedsScreen);
    }
    // Checked before ReadPixels allocates width × height bytes.
    CheckSize(width, height, true);
    frame.left = word(1);
    frame.top = word(3);
    frame.width = width;
    frame.height = height;
    // Keeps the interlace flag 0x40 and the bits 0x18. The table flag, sort flag and size bits are
    // dropped; the writer rebuilds them from ColorMap.
    frame.descriptorFlags = packed & 0x58;
    if (packed & 0x80) {
        ReadColorTable(frame.ColorMap, 2 << (packed & 0x07));
        // The local sort flag is 0x20, unlike the 0x08 used in the screen descriptor.
        frame.ColorMap.Sorted = (packed & 0x20) != 0;
    }
    ReadPixels(frame);
}

void TGIFReader::ReadPixels(TGIFSubImage& frame)
{
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    // Pixels the decoder never reaches keep this value: the frame's transparent index when
    // Transparent() holds, otherwise 0.
    const uint8_t fill = frame.Transparent() ? frame.TransparentIndex() : 0;
    frame.pixels.assign(count, fill);
    // Data that ends right after the descriptor leaves the frame filled with that value, without a
    // warning.
    if (AtEnd())
        return;
    const int minCodeSize = Byte();
    // Only minimum code sizes from 1 to 8 are accepted, matching the one byte per pixel of the
    // buffer.
    if (minCodeSize < 1 || minCodeSize > 8)
        throw GIFException(GIFMessage::InvalidData);

    // Join the data sub-blocks.
    codes.clear();
    // All sub-blocks are joined before decoding, because LZW codes run across sub-block
    // boundaries. codes is a member, so its storage is reused from frame to frame.
    ForEachSubBlock([this](const uint8_t* data, qsizetype length) { codes.insert(codes.end(), data, data + length); });

    auto warn = [this](const QString& text) { Warn(text); };
    if (!frame.Interlaced()) {
        decoder.Decode(minCodeSize, codes.data(), codes.size(), frame.pixels.data(), count, warn);
        return;
    }
    // Interlaced rows arrive as rows 0, 8, 16 ..., then 4, 12 ..., then 2, 6 ..., then 1, 3, 5 ...
    std::vector<uint8_t> decoded(count, fill);
    // The decoder fills rows in stored order, and the loop below copies them to their real
    // positions pass by pass.
    decoder.Decode(minCodeSize, codes.data(), codes.size(), decoded.data(), count, warn);
    static constexpr int start[] = {0, 4, 2, 1};
    static constexpr int step[] = {8, 8, 4, 2};
    const size_t width = static_cast<size_t>(frame.width);
    const uint8_t* row = decoded.data();
    // For 10 rows the passes take rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9. That
    // is each row once, so row advances through exactly count bytes of decoded.
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < frame.height; y += step[pass]) {
            std::memcpy(frame.ScanLine(y), row, width);
            row += width;
        }
}
