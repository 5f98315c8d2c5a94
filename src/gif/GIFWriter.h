#pragma once

#include "gif/GIFLZW.h"

#include <QByteArray>

class QIODevice;
class TGIFImage;
class TGIFSubImage;

// Turns a TGIFImage into the bytes of a GIF file (header, logical screen, global table,
// frames with their extensions, trailer).
class TGIFWriter {
public:
    static QByteArray Write(const TGIFImage& image);
};

// Writes a GIF to a device piece by piece, so that a long animation never has to be held
// whole: the header first, then each frame as soon as it is ready, then the trailer. The bytes
// are those TGIFWriter::Write makes of an image holding the same frames, given the two values
// it would derive from all of them. Throws KeltoError when the device refuses the bytes.
class TGIFStreamWriter {
public:
    explicit TGIFStreamWriter(QIODevice& device) : device(device) {}

    // `image` supplies the logical screen and the global table (its frames are not written).
    // `version89a`: some frame has a sorted local table or an extension block; `largestBits`:
    // the largest BitsPerPixel of the global table and of every frame's local table.
    void WriteHeader(const TGIFImage& image, bool version89a, int largestBits);
    void WriteFrame(const TGIFSubImage& frame);
    void WriteTrailer();

private:
    void Flush();

    QIODevice& device;
    QByteArray buffer;
    int largestBits = 0;
    TLZWEncoder encoder;
};
