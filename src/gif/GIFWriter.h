#pragma once

#include <QByteArray>

class TGIFImage;

// Turns a TGIFImage into the bytes of a GIF file (header, logical screen, global table,
// frames with their extensions, trailer).
class TGIFWriter {
public:
    static QByteArray Write(const TGIFImage& image);
};
