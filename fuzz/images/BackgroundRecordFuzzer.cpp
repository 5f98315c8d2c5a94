// Feeds a background record (kind byte, then a JPEG with its end position or a BMP image) to
// TImageGeneral, decodes what was accepted and writes it back.
#include "core/ByteStream.h"
#include "core/KeltoError.h"
#include "images/ImageGeneral.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ByteReader in(input, QStringLiteral("damaged"));
    TImageGeneral picture;
    try {
        picture.LoadFromStream(in);
    } catch (const KeltoError&) {
        return 0;
    }
    if (in.Position() > input.size())
        std::abort();
    // Decoding pictures of hundreds of megapixels is allowed but too slow for fuzzing.
    if (static_cast<qint64>(picture.PictureWidth()) * picture.PictureHeight() > (1 << 22))
        return 0;
    try {
        picture.Picture();
        picture.ScaleBy(0.5);
        picture.SetPictureWidth(picture.PictureWidth() + 1);
    } catch (const KeltoError&) {
        return 0;  // JPEG data may fail only when decoded
    }
    QByteArray out;
    ByteWriter writer(out);
    picture.SaveToStream(writer);
    return 0;
}
