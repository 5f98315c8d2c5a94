// Feeds arbitrary bytes to the GIF reader and renders the first frame of whatever loads.
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TGIFImage image;
    // Lower caps than the product's keep each run quick; the checks are the same.
    image.Limits.MaxFramePixels = 4'000'000;
    image.Limits.MaxTotalPixels = 16'000'000;
    try {
        image.LoadFromStream(stream);
        image.FirstFrameBitmap();
        // What was read must also be writable again, or fail with a GIF error.
        if (image.FrameCount() > 0)
            image.SaveToBytes();
    } catch (const GIFException&) {
    }
    return 0;
}
