#include "images/JpegCodec.h"

#include "core/KeltoError.h"
#include "images/ImageGeneral.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

// libjpeg reports fatal errors through error_exit and expects it not to return. Ours jumps
// back to the call that started the work, which cleans up and throws; between the jump and
// its target there are only libjpeg's C frames, so no C++ object is skipped.

namespace {

const QString DamagedJpegMessage = QStringLiteral("that JPEG picture is damaged");
// Working memory libjpeg may take (progressive pictures keep all coefficients).
constexpr long MaxDecoderMemory = 1L << 30;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (a picture that ends early, for example) are not printed; the decoder carries on.
void OutputMessage(j_common_ptr) {}

void InstallErrorManager(JpegErrorManager& errors, j_common_ptr cinfo)
{
    cinfo->err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = ErrorExit;
    errors.pub.output_message = OutputMessage;
}

const unsigned char* Bytes(const QByteArray& data) { return reinterpret_cast<const unsigned char*>(data.constData()); }

// Adobe writes CMYK inverted; this is the usual conversion of such pixels to RGB.
void CmykRowToRgb32(const JSAMPLE* cmyk, JDIMENSION width, QRgb* out)
{
    for (JDIMENSION x = 0; x < width; ++x) {
        const int k = cmyk[4 * x + 3];
        out[x] = qRgb(cmyk[4 * x] * k / 255, cmyk[4 * x + 1] * k / 255, cmyk[4 * x + 2] * k / 255);
    }
}

}  // namespace

QSize JpegSize(const QByteArray& jpeg)
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    InstallErrorManager(errors, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw KeltoError(DamagedJpegMessage);
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    const QSize size(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height));
    const bool allowed = TImageGeneral::SizeAllowed(cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    if (!allowed)
        throw KeltoError(TImageGeneral::TooLargeMessage);
    return size;
}

QImage DecodeJpeg(const QByteArray& jpeg)
{
    QImage image;
    std::vector<JSAMPLE> cmykRow;
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    InstallErrorManager(errors, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw KeltoError(DamagedJpegMessage);
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MaxDecoderMemory;
    jpeg_mem_src(&cinfo, Bytes(jpeg), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!TImageGeneral::SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        throw KeltoError(TImageGeneral::TooLargeMessage);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // Blue, green, red, unused: the byte order of Format_RGB32 on little-endian machines.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    image = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                   QImage::Format_RGB32);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        throw KeltoError(TImageGeneral::TooLargeMessage);
    }
    if (cmyk)
        cmykRow.resize(static_cast<size_t>(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        auto* line = image.scanLine(static_cast<int>(cinfo.output_scanline));
        JSAMPROW row = cmyk ? cmykRow.data() : line;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRowToRgb32(cmykRow.data(), cinfo.output_width, reinterpret_cast<QRgb*>(line));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

QByteArray EncodeJpeg(const QImage& picture, int quality)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    InstallErrorManager(errors, reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        throw KeltoError(QStringLiteral("the picture could not be encoded as JPEG"));
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);  // baseline, YCbCr colour
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        auto row = const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray result(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return result;
}
