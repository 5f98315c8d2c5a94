#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

class ByteWriter;
class TGIFSubImage;

// Writes `data` as GIF data sub-blocks of at most 255 bytes each, then the terminator 0.
void WriteGIFSubBlocks(ByteWriter& out, const QByteArray& data);

// An extension block: introducer 0x21, a label, a body. Each extension knows its frame.
class TGIFExtension {
public:
    static constexpr uint8_t Introducer = 0x21;

    explicit TGIFExtension(TGIFSubImage* frame) : owner(frame) {}
    virtual ~TGIFExtension() = default;
    TGIFExtension(const TGIFExtension&) = delete;
    TGIFExtension& operator=(const TGIFExtension&) = delete;

    TGIFSubImage* Frame() const { return owner; }
    virtual uint8_t Label() const = 0;
    // Writes the whole block: introducer, label and body.
    void SaveToStream(ByteWriter& out) const;

protected:
    virtual void SaveBody(ByteWriter& out) const = 0;

private:
    TGIFSubImage* owner;
};

// Delay, disposal and transparency of the frame that follows.
class TGIFGraphicControlExtension : public TGIFExtension {
public:
    static constexpr uint8_t LabelValue = 0xF9;

    explicit TGIFGraphicControlExtension(TGIFSubImage* frame) : TGIFExtension(frame) {}
    uint8_t Label() const override { return LabelValue; }

    // Disposal methods: 0 none specified, 1 leave in place, 2 restore to background, 3 restore to previous.
    int Disposal() const { return (Packed >> 2) & 0x07; }
    void SetDisposal(int disposal) { Packed = static_cast<uint8_t>((Packed & ~0x1C) | ((disposal & 0x07) << 2)); }
    bool UserInput() const { return (Packed & 0x02) != 0; }
    void SetUserInput(bool on) { Packed = static_cast<uint8_t>(on ? Packed | 0x02 : Packed & ~0x02); }
    bool TransparentFlag() const { return (Packed & 0x01) != 0; }
    void SetTransparentFlag(bool on) { Packed = static_cast<uint8_t>(on ? Packed | 0x01 : Packed & ~0x01); }

    uint8_t TransparentIndex() const { return transparentIndex; }
    // An index not below the entry count of the frame's active table (when it has entries)
    // reports the warning "Invalid color index" and stores 0 instead.
    void SetTransparentIndex(uint8_t index);

    uint8_t BlockSize = 4;
    uint8_t Packed = 0;
    uint16_t Delay = 0; // hundredths of a second

private:
    friend class TGIFReader;
    void SaveBody(ByteWriter& out) const override;
    uint8_t transparentIndex = 0;
};

// An application extension: an 11-byte identifier (8-byte name and 3-byte authentication code)
// followed by data sub-blocks.
class TGIFApplicationExtension : public TGIFExtension {
public:
    static constexpr uint8_t LabelValue = 0xFF;

    TGIFApplicationExtension(TGIFSubImage* frame, QByteArray identifier);
    uint8_t Label() const override { return LabelValue; }

    QByteArray Identifier; // 11 bytes
    uint8_t BlockSize = 11; // 10 only for the rare blocks read with a 10-byte identifier

protected:
    void SaveBody(ByteWriter& out) const override;
    virtual void SaveData(ByteWriter& out) const = 0;
};

// The looping extension ("NETSCAPE2.0"): LoopCount 0 loops forever.
class TGIFAppExtNSLoop : public TGIFApplicationExtension {
public:
    explicit TGIFAppExtNSLoop(TGIFSubImage* frame, QByteArray identifier = QByteArrayLiteral("NETSCAPE2.0"))
        : TGIFApplicationExtension(frame, std::move(identifier)) {}

    uint16_t LoopCount = 0;
    uint32_t BufferSize = 0; // 0: not written

protected:
    void SaveData(ByteWriter& out) const override;
};

// One data sub-block kept as read (its length is the data's size, 1 ... 255).
struct TGIFBlock {
    QByteArray Data;
};

// An application extension this library does not interpret; its sub-blocks are kept unchanged.
class TGIFUnknownAppExtension : public TGIFApplicationExtension {
public:
    using TGIFApplicationExtension::TGIFApplicationExtension;
    QList<TGIFBlock> Blocks;

protected:
    void SaveData(ByteWriter& out) const override;
};

// A comment: one text line per data sub-block.
class TGIFCommentExtension : public TGIFExtension {
public:
    static constexpr uint8_t LabelValue = 0xFE;
    using TGIFExtension::TGIFExtension;
    uint8_t Label() const override { return LabelValue; }

    QList<QByteArray> Lines;

private:
    void SaveBody(ByteWriter& out) const override;
};

// Plain text: the 13-byte header (block size and text grid fields, kept as read) and
// one text line per data sub-block.
class TGIFTextExtension : public TGIFExtension {
public:
    static constexpr uint8_t LabelValue = 0x01;
    static constexpr int HeaderSize = 13;
    using TGIFExtension::TGIFExtension;
    uint8_t Label() const override { return LabelValue; }

    QByteArray Header = QByteArray(HeaderSize, '\0');
    QList<QByteArray> Lines;

private:
    void SaveBody(ByteWriter& out) const override;
};
