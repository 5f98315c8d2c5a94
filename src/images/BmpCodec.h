#pragma once

#include <QByteArray>
#include <QImage>

class ByteReader;

// Standard BMP file images: 14-byte file header ("BM"), info header, colour table, pixel rows.

// Reads one BMP file image that starts at the reader's position and leaves the reader at the
// first byte after it: the image ends where its headers say the pixel rows end, so data that
// follows is not consumed. Uncompressed 1, 4, 8, 16, 24 and 32 bits per pixel (with bit fields
// for 16 and 32) are read; palette pictures become Format_Indexed8, the others Format_RGB32.
// Throws the reader's message when the data ends early or the headers are inconsistent,
// and KeltoError for formats that are valid but not read (compressed pixel data).
QImage ReadBmp(ByteReader& in);

// The picture of a whole ".bmp" file; damage is reported as "that .bmp file is damaged".
QImage ReadBmpFile(const QByteArray& file);

// A BMP file image of the picture: 8 bits with its colour table for Format_Indexed8,
// 24 bits otherwise. Rows bottom-up, no compression.
QByteArray WriteBmp(const QImage& picture);
