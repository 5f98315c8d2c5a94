#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>

class ByteReader;
class ByteWriter;
class QPainter;
class QRect;

// One background picture, kept in its encoded form: a JPEG stays a JPEG (its bytes are
// written back unchanged until the picture is resized), BMP and GIF pictures are bitmaps.
// Readers treat their input as hostile and throw KeltoError with a user-facing message;
// a failed load leaves the picture as it was.
// A picture read by Qt's image readers (PNG and the others Qt knows), as an opaque RGB32
// picture: transparent parts show white. Throws KeltoError for a file no reader takes and for a
// picture beyond TImageGeneral's size limits, which is not decoded at all.
QImage ReadPictureWithQt(const QString& path);

class TImageGeneral {
public:
    static constexpr int JpegQuality = 90;
    // Largest picture side and area accepted from a file, far above any real background.
    static constexpr int MaxSide = 32768;
    static constexpr qint64 MaxPixels = qint64(1) << 28;
    inline static const QString TooLargeMessage = QStringLiteral("that picture is too large");
    static bool SizeAllowed(qint64 width, qint64 height)
    {
        return width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
    }

    bool IsJpeg() const { return isJpeg; }
    int PictureWidth() const { return width; }
    int PictureHeight() const { return height; }

    // Switches the kind; the picture of the other kind is dropped and an empty one of this
    // kind is made. The size fields are left for the caller's load to set.
    void SetIsJpeg(bool jpeg);

    // ".bmp", ".jpg"/".jpeg" and ".gif" (compared in lower case) with Kelto's own readers; any
    // other picture Qt's image readers read (PNG, ...) is kept as a bitmap. A file no reader
    // takes throws and changes nothing.
    void LoadPictureFromFile(const QString& path);
    // Decoders for pictures already in memory; both keep the previous picture on failure.
    void LoadBmp(const QByteArray& bmpFile);
    void LoadJpeg(const QByteArray& jpegFile);
    // A decoded picture taken as a bitmap (the first image of a GIF, for example).
    void SetBitmap(const QImage& picture);

    // Crop or pad to a new size, keeping the top-left corner and filling new area with white.
    // A JPEG is decoded, resized and encoded anew at quality 90, even when the size is unchanged.
    void SetPictureWidth(int newWidth);
    void SetPictureHeight(int newHeight);

    // Scales the pixels by `factor` (pixel replication above 1, box-filter mean below 1) to
    // Round(factor x size). The size fields stay as they were: callers follow with
    // SetPictureWidth and SetPictureHeight. Nothing happens when factor is exactly 1.
    void ScaleBy(double factor);

    // The picture at (0, 0) in its own size, and stretched into `target`: nearest neighbour, or
    // resampled smoothly.
    void DrawAtOrigin(QPainter& canvas) const;
    void DrawStretched(QPainter& canvas, const QRect& target, bool smooth = false) const;

    // The decoded picture (RGB32 for JPEG, the bitmap's own format otherwise); null when empty.
    QImage Picture() const;
    // The JPEG bytes when IsJpeg(), encoded anew after a resize.
    QByteArray JpegData() const;

    // The record inside project data: kind byte; for a JPEG the absolute end position
    // (signed 64-bit, counted from the start of the writer's/reader's buffer) and the JPEG file;
    // for a bitmap one standard BMP file image. Reading never consumes bytes past the record.
    void SaveToStream(ByteWriter& out) const;
    void LoadFromStream(ByteReader& in);
    // The record after its kind byte, for readers that decode the kind themselves (the older
    // project format takes every kind other than 1 as a bitmap).
    void LoadFromStreamAs(ByteReader& in, bool jpeg);

    void Assign(const TImageGeneral& source) { *this = source; }

private:
    void EnsureJpegEncoded() const;
    void TakeBitmap(QImage picture);
    // Stores a cropped or padded picture in the form this background keeps (JPEG re-encoded).
    void ReplacePicture(const QImage& resized);
    void TakeJpeg(QByteArray jpeg, QSize size);
    const QImage& DrawablePicture() const;

    bool isJpeg = false;
    int width = 0;
    int height = 0;
    QImage bitmap;                    // the picture when it is a bitmap
    mutable QByteArray jpegBytes;     // the JPEG file; empty while a resized picture awaits encoding
    mutable QImage jpegDecoded;       // cache of the decoded JPEG, or the resized picture to encode
    mutable QImage drawCache;         // an 8-bit bitmap converted once for drawing
};
