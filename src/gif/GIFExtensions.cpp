/*
 * Serialises GIF extension blocks. SaveToStream writes the introducer and the subclass's label,
 * then the virtual SaveBody writes the body. Application extensions split that body into the
 * identifier plus a SaveData hook. Every variable-length payload goes out as sub-blocks of at most
 * 255 bytes, ended by a zero byte.
 */
#include "gif/GIFExtensions.h"

#include "core/ByteStream.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>
#include <utility>

void WriteGIFSubBlocks(ByteWriter& out, const QByteArray& data)
{
    // Example: 600 bytes go out as blocks of 255, 255 and 90; empty data writes only the
    // terminator.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const qsizetype length = std::min<qsizetype>(255, data.size() - pos);
        out.U8(static_cast<uint8_t>(length));
        out.Bytes(data.constData() + pos, length);
    }
    out.U8(0);
}

void TGIFExtension::SaveToStream(ByteWriter& out) const
{
    out.U8(Introducer);
    out.U8(Label());
    SaveBody(out);
}

void TGIFGraphicControlExtension::SetTransparentIndex(uint8_t index)
{
    const TGIFSubImage* frame = Frame();
    const int count = frame ? frame->ActiveColorMap().ColorCount() : 0;
    // Without a frame, or with an empty active table, there is nothing to check against, so any
    // index is stored.
    if (count > 0 && index >= count) {
        frame->Image()->Warning(GIFMessage::InvalidColorIndex);
        index = 0;
    }
    transparentIndex = index;
}

void TGIFGraphicControlExtension::SaveBody(ByteWriter& out) const
{
    // The block size is always written as 4, the size of the fields that follow.
    out.U8(4);
    // Only bits 0-4 (transparency, user input, disposal) are kept; the top three reserved bits are
    // written as 0.
    out.U8(Packed & 0x1F);
    out.U16(Delay);
    out.U8(transparentIndex);
    out.U8(0);
}

TGIFApplicationExtension::TGIFApplicationExtension(TGIFSubImage* frame, QByteArray identifier)
    : TGIFExtension(frame), Identifier(std::move(identifier))
{
    // Pads or cuts the identifier to exactly 11 bytes, filling with zero bytes.
    Identifier.resize(11, '\0');
}

void TGIFApplicationExtension::SaveBody(ByteWriter& out) const
{
    // Any block size other than 10 is written as 11, so the size byte always matches the
    // identifier bytes that follow.
    const uint8_t size = BlockSize == 10 ? 10 : 11;
    QByteArray id = Identifier;
    id.resize(size, '\0');
    out.U8(size);
    out.Bytes(id);
    SaveData(out);
}

void TGIFAppExtNSLoop::SaveData(ByteWriter& out) const
{
    // Sub-block of 3 bytes: id 1, then the 16-bit loop count.
    out.U8(3);
    out.U8(1);
    out.U16(LoopCount);
    if (BufferSize != 0) {
        out.U8(5);
        out.U8(2);
        out.U32(BufferSize);
    }
    out.U8(0);
}

void TGIFUnknownAppExtension::SaveData(ByteWriter& out) const
{
    for (const TGIFBlock& block : Blocks) {
        // Blocks read from a file hold 1 ... 255 bytes; anything else is split or skipped so the
        // block structure stays valid.
        for (qsizetype pos = 0; pos < block.Data.size(); pos += 255) {
            const qsizetype length = std::min<qsizetype>(255, block.Data.size() - pos);
            out.U8(static_cast<uint8_t>(length));
            out.Bytes(block.Data.constData() + pos, length);
        }
    }
    out.U8(0);
}

static void WriteLines(ByteWriter& out, const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines) {
        for (qsizetype pos = 0; pos < line.size(); pos += 255) {
            const qsizetype length = std::min<qsizetype>(255, line.size() - pos);
            out.U8(static_cast<uint8_t>(length));
            out.Bytes(line.constData() + pos, length);
        }
    }
    out.U8(0);
}

void TGIFCommentExtension::SaveBody(ByteWriter& out) const
{
    WriteLines(out, Lines);
}

void TGIFTextExtension::SaveBody(ByteWriter& out) const
{
    QByteArray header = Header;
    header.resize(HeaderSize, '\0');
    out.Bytes(header);
    WriteLines(out, Lines);
}
