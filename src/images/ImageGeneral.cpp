/*
 * Keeps one background picture either as a bitmap (8-bit palette or RGB32) or as JPEG bytes with a
 * lazily decoded copy, and fills it from files, from in-memory data and from project streams.
 * Every load ends in TakeBitmap or TakeJpeg, which first call SetIsJpeg to drop the other kind and
 * all caches, and then set the size fields. Resizing starts from Picture(): crop or pad re-encodes
 * a JPEG at once, while ScaleBy leaves a JPEG's bytes empty and its new pixels in jpegDecoded
 * until EnsureJpegEncoded runs from JpegData or SaveToStream. Drawing goes through
 * DrawablePicture, which converts an 8-bit bitmap once into drawCache, so every change to the
 * bitmap must clear that cache.
 */
#include "images/ImageGeneral.h"

#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "core/Geometry.h"
#include "core/KeltoError.h"
#include "figure/ShrinkBitmap.h"
#include "images/BmpCodec.h"
#include "images/JpegCodec.h"
#include "gif/GIFImage.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

const QString UnsupportedFileMessage = QStringLiteral("it is not a picture Kelto can read");
void CheckSize(qint64 width, qint64 height)
{
    if (!TImageGeneral::SizeAllowed(width, height))
        throw KeltoError(TImageGeneral::TooLargeMessage);
}

// Bitmaps are kept as 8-bit palette pictures or as RGB32.
QImage NormalizedBitmap(const QImage& picture)
{
    // An Indexed8 picture with an empty colour table is converted as well, so a kept palette
    // picture always has at least one colour; a null picture passes through unchanged.
    if (picture.isNull() || picture.format() == QImage::Format_RGB32 ||
        (picture.format() == QImage::Format_Indexed8 && picture.colorCount() > 0))
        return picture;
    return picture.convertToFormat(QImage::Format_RGB32);
}

// Index of white in a palette, adding it when there is room, else the lightest colour.
int WhiteIndex(QList<QRgb>& table)
{
    const QRgb white = qRgb(255, 255, 255);
    // The alpha byte is masked off, so white with any alpha value matches.
    for (int i = 0; i < table.size(); ++i)
        if ((table[i] & 0xFFFFFF) == (white & 0xFFFFFF))
            return i;
    if (table.size() < 256) {
        table.append(white);
        return static_cast<int>(table.size()) - 1;
    }
    // With a full table and no white, the colour with the largest R+G+B sum wins; on a tie the
    // lower index stays, e.g. sums of 700 at index 3 and at index 9 give 3.
    int best = 0;
    for (int i = 1; i < table.size(); ++i)
        if (qRed(table[i]) + qGreen(table[i]) + qBlue(table[i]) >
            qRed(table[best]) + qGreen(table[best]) + qBlue(table[best]))
            best = i;
    return best;
}

// The picture cut or padded to width x height: existing pixels stay at the top left, new
// area is white.
QImage CropOrPad(const QImage& picture, int width, int height)
{
    // Negative sizes become 0, and a zero side returns the empty image before the null check, so
    // only a failed allocation throws.
    width = std::max(width, 0);
    height = std::max(height, 0);
    CheckSize(width, height);
    const QImage source = NormalizedBitmap(picture);
    const bool palette = source.format() == QImage::Format_Indexed8;
    QImage result(width, height, palette ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (width == 0 || height == 0)
        return result;
    if (result.isNull())
        throw KeltoError(TImageGeneral::TooLargeMessage);
    if (palette) {
        QList<QRgb> table = source.colorTable();
        // WhiteIndex may append white to this copy, so the result's table can hold one entry more
        // than the source's.
        const int white = WhiteIndex(table);
        result.setColorTable(table);
        result.fill(static_cast<uint>(white));
    } else {
        result.fill(qRgb(255, 255, 255));
    }
    // Only the overlap is copied, 1 byte per pixel for a palette and 4 for RGB32; e.g. a 100x50
    // source padded to 120x40 copies 40 rows of 100 pixels.
    const int rows = std::min(height, source.height());
    const int bytes = std::min(width, source.width()) * (palette ? 1 : 4);
    for (int y = 0; y < rows && bytes > 0; ++y)
        std::memcpy(result.scanLine(y), source.constScanLine(y), static_cast<size_t>(bytes));
    return result;
}

// Every target pixel takes the colour of the one source pixel it falls on.
QImage Replicate(const QImage& source, int width, int height)
{
    QImage target(width, height, QImage::Format_RGB32);
    if (target.isNull())
        throw KeltoError(TImageGeneral::TooLargeMessage);
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<qint64>(x) * source.width() / width);
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<qint64>(y) * source.height() / height);
        const auto* src = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        auto* dst = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < width; ++x)
            dst[x] = src[columns[static_cast<size_t>(x)]];
    }
    return target;
}

}  // namespace

void TImageGeneral::SetIsJpeg(bool jpeg)
{
    isJpeg = jpeg;
    // Clearing every cache here keeps pixels of the old kind from being drawn or saved.
    bitmap = QImage();
    drawCache = QImage();
    jpegBytes.clear();
    jpegDecoded = QImage();
}

void TImageGeneral::TakeBitmap(QImage picture)
{
    SetIsJpeg(false);
    bitmap = NormalizedBitmap(picture);
    width = bitmap.width();
    height = bitmap.height();
}

void TImageGeneral::TakeJpeg(QByteArray jpeg, QSize size)
{
    SetIsJpeg(true);
    jpegBytes = std::move(jpeg);
    width = size.width();
    height = size.height();
}

void TImageGeneral::LoadPictureFromFile(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("bmp")) {
        // LoadBmp and LoadJpeg check the data before TakeBitmap or TakeJpeg, so a throw leaves the
        // previous picture in place.
        LoadBmp(ReadWholeFile(path));
    } else if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) {
        LoadJpeg(ReadWholeFile(path));
    } else if (extension == QLatin1String("gif")) {
        // A GIF background keeps only its first picture, as a bitmap.
        SetBitmap(ReadFirstGifPicture(path));
    } else {
        SetBitmap(ReadPictureWithQt(path));
    }
}

QImage ReadPictureWithQt(const QString& path)
{
    QImageReader reader(path);
    if (!reader.canRead())
        throw KeltoError(UnsupportedFileMessage);
    // The size comes from the header, so an oversized picture is refused before decoding; when the
    // header gives no size, the check happens after reading.
    const QSize size = reader.size();
    if (size.isValid())
        CheckSize(size.width(), size.height());
    QImage picture = reader.read();
    if (picture.isNull())
        throw KeltoError(QStringLiteral("that picture is damaged"));
    CheckSize(picture.width(), picture.height());
    // Painting onto a white RGB32 canvas flattens any transparency.
    QImage opaque(picture.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, picture);
    return opaque;
}

void TImageGeneral::LoadBmp(const QByteArray& bmpFile)
{
    TakeBitmap(ReadBmpFile(bmpFile));
}

void TImageGeneral::LoadJpeg(const QByteArray& jpegFile)
{
    // Only the header is parsed here; full decoding waits until Picture needs it.
    const QSize size = JpegSize(jpegFile);
    TakeJpeg(jpegFile, size);
}

void TImageGeneral::SetBitmap(const QImage& picture)
{
    // The check comes before TakeBitmap, so a picture that is too large leaves the current one
    // untouched.
    CheckSize(picture.width(), picture.height());
    TakeBitmap(picture);
}

void TImageGeneral::ReplacePicture(const QImage& resized)
{
    if (isJpeg) {
        // Unlike ScaleBy, this path encodes at once. Clearing jpegDecoded makes Picture decode the
        // new bytes.
        jpegBytes = EncodeJpeg(resized, JpegQuality);
        jpegDecoded = QImage();
    } else {
        bitmap = resized;
        drawCache = QImage();
    }
}

void TImageGeneral::SetPictureWidth(int newWidth)
{
    // CropOrPad throws before anything is stored, and the width field is set only after
    // ReplacePicture succeeds.
    const QImage current = Picture();
    ReplacePicture(CropOrPad(current, newWidth, current.height()));
    width = std::max(newWidth, 0);
}

void TImageGeneral::SetPictureHeight(int newHeight)
{
    const QImage current = Picture();
    ReplacePicture(CropOrPad(current, current.width(), newHeight));
    height = std::max(newHeight, 0);
}

void TImageGeneral::ScaleBy(double factor)
{
    if (factor == 1.0)
        return;
    // Negative, zero, NaN and infinite factors are ignored; NaN fails the factor > 0 test.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const QImage original = Picture();
    if (original.isNull())
        return;
    // The RGB32 copy lets Replicate and ShrinkBitmap read 4-byte pixels.
    const QImage copy = original.convertToFormat(QImage::Format_RGB32);
    // A picture never scales below one pixel on a side.
    const double targetWidth = std::max(1.0, static_cast<double>(Round(factor * copy.width())));
    const double targetHeight = std::max(1.0, static_cast<double>(Round(factor * copy.height())));
    // The check is done on doubles before the int casts, so a huge factor cannot overflow int.
    if (targetWidth > MaxSide || targetHeight > MaxSide)
        throw KeltoError(TImageGeneral::TooLargeMessage);
    CheckSize(static_cast<qint64>(targetWidth), static_cast<qint64>(targetHeight));
    const int w = static_cast<int>(targetWidth);
    const int h = static_cast<int>(targetHeight);

    QImage target;
    if (factor > 1) {
        target = Replicate(copy, w, h);
    } else {
        target = QImage(w, h, QImage::Format_RGB32);
        ShrinkBitmap(copy, target, 1 / factor);
    }

    if (isJpeg) {
        // Encoded anew when it is next needed.
        jpegBytes.clear();
        // While the bytes are empty, Picture returns these pixels directly, because it decodes
        // only when jpegDecoded is null.
        jpegDecoded = target;
    } else {
        if (original.format() == QImage::Format_Indexed8)
            target = target.convertToFormat(QImage::Format_Indexed8, original.colorTable());
        bitmap = target;
        drawCache = QImage();
    }
}

QImage TImageGeneral::Picture() const
{
    if (!isJpeg)
        return bitmap;
    // An empty JPEG yields a null picture.
    if (jpegDecoded.isNull() && !jpegBytes.isEmpty())
        jpegDecoded = DecodeJpeg(jpegBytes);
    return jpegDecoded;
}

const QImage& TImageGeneral::DrawablePicture() const
{
    if (isJpeg) {
        // Called only to fill jpegDecoded, so the returned member reference holds the decoded
        // pixels.
        Picture();
        return jpegDecoded;
    }
    if (bitmap.format() != QImage::Format_Indexed8)
        return bitmap;
    if (drawCache.isNull())
        drawCache = bitmap.convertToFormat(QImage::Format_RGB32);
    return drawCache;
}

void TImageGeneral::DrawAtOrigin(QPainter& canvas) const
{
    const QImage& picture = DrawablePicture();
    if (!picture.isNull())
        canvas.drawImage(QPoint(0, 0), picture);
}

void TImageGeneral::DrawStretched(QPainter& canvas, const QRect& target, bool smooth) const
{
    const QImage& picture = DrawablePicture();
    if (picture.isNull())
        return;
    // The painter's hint is restored afterwards, so the caller's later drawing is unaffected.
    const bool wasSmooth = canvas.testRenderHint(QPainter::SmoothPixmapTransform);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    canvas.drawImage(target, picture);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, wasSmooth);
}

void TImageGeneral::EnsureJpegEncoded() const
{
    // A resized JPEG is the only state with empty bytes and a non-null decoded picture. After
    // encoding, the decoded copy is cleared, so Picture shows the encoded result.
    if (isJpeg && jpegBytes.isEmpty() && !jpegDecoded.isNull()) {
        jpegBytes = EncodeJpeg(jpegDecoded, JpegQuality);
        jpegDecoded = QImage();
    }
}

QByteArray TImageGeneral::JpegData() const
{
    EnsureJpegEncoded();
    return jpegBytes;
}

void TImageGeneral::SaveToStream(ByteWriter& out) const
{
    out.U8(isJpeg ? 1 : 0);
    if (!isJpeg) {
        out.Bytes(WriteBmp(bitmap));
        return;
    }
    EnsureJpegEncoded();
    // Eight zero bytes reserve the end field; once the JPEG is written, its absolute end position
    // is copied over them.
    const qsizetype endField = out.Position();
    out.Zeros(8);
    out.Bytes(jpegBytes);
    const int64_t end = out.Position();
    std::memcpy(out.Buffer().data() + endField, &end, sizeof end);
}

void TImageGeneral::LoadFromStream(ByteReader& in)
{
    const uint8_t kind = in.U8();
    // Any kind byte other than 0 or 1 is refused through Require.
    in.Require(kind <= 1);
    LoadFromStreamAs(in, kind == 1);
}

void TImageGeneral::LoadFromStreamAs(ByteReader& in, bool jpeg)
{
    if (!jpeg) {
        TakeBitmap(ReadBmp(in));
        return;
    }
    const uint64_t low = in.U32();
    const uint64_t high = in.U32();
    // The low word comes first, e.g. low 0x10 and high 0 give end 16.
    const auto end = static_cast<int64_t>(low | (high << 32));
    const qsizetype start = in.Position();
    // The end must lie after the field and inside the reader's data, so the JPEG is never empty
    // and reading stops at the record's end.
    in.Require(end > start && end <= in.Data().size());
    QByteArray data = in.Bytes(static_cast<qsizetype>(end - start));
    QSize size;
    try {
        size = JpegSize(data);
    } catch (const KeltoError&) {
        in.Fail();
    }
    TakeJpeg(std::move(data), size);
}
