#pragma once

#include "gif/GIFLZW.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <vector>

class TGIFColorMap;
class TGIFImage;
class TGIFSubImage;

// Parses GIF bytes into a TGIFImage. The input is treated as hostile: every read is
// bounds-checked and frame sizes are capped before anything is allocated.
class TGIFReader {
public:
    // Reads the GIF at the start of `data` into a new image and, only when that succeeds,
    // moves it into `target`. Returns the number of bytes the GIF took. Throws GIFException.
    static qsizetype Read(const QByteArray& data, TGIFImage& target);

private:
    TGIFReader(const QByteArray& data, TGIFImage& image);

    bool AtEnd() const { return pos >= size; }
    uint8_t Peek() const { return bytes[pos]; }
    uint8_t Byte();
    uint16_t Word();
    // A fixed-size part: a short read raises "Premature end of data".
    const uint8_t* Fixed(qsizetype count);
    QList<QByteArray> SubBlocks();
    // Calls visit(data, length) for each data sub-block up to the terminator 0. A block cut short
    // by the end of the data is passed with what is there, and ends the walk with a warning.
    template <typename Visit>
    void ForEachSubBlock(Visit visit);
    void Warn(const QString& text) const;

    void ReadSignature();
    void ReadScreenDescriptor();
    void ReadColorTable(TGIFColorMap& map, int entries);
    void ReadFrames();
    void ReadFrame(TGIFSubImage& frame);
    void ReadExtension(TGIFSubImage& frame);
    void ReadApplicationExtension(TGIFSubImage& frame);
    void ReadImage(TGIFSubImage& frame);
    void ReadPixels(TGIFSubImage& frame);
    void CheckSize(int64_t width, int64_t height, bool isFrame);

    const uint8_t* bytes;
    qsizetype size;
    qsizetype pos = 0;
    TGIFImage& image;
    int64_t totalPixels = 0;
    std::vector<uint8_t> codes;
    TLZWDecoder decoder;
};
