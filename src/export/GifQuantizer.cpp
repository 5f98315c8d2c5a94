/*
 * Reduces the colours of many RGB32 frames to one shared palette with libimagequant and maps each
 * frame onto it. The attribute and histogram handles are created in the constructor, and the
 * histogram collects colours from AddColors (counted colours) and AddFrame (pixels read row by row
 * through Rgb32Row). Palette quantizes the histogram into the stored result, which Remap then
 * uses, so Palette has to run before any Remap. Every failing library call is turned into a
 * KeltoError by Check.
 */
#include "export/GifQuantizer.h"

#include "core/KeltoError.h"

#include <libimagequant.h>

#include <algorithm>

// The library handles are kept here so the header needs no libimagequant types; Result stays null
// until Palette fills it, and the destructor frees only the handles that are set.
struct TGifQuantizer::TState {
    liq_attr* Attributes = nullptr;
    liq_histogram* Histogram = nullptr;
    liq_result* Result = nullptr;
};

namespace {

// libimagequant reads rows of RGBA; the frames are RGB32 (0xffRRGGBB in memory order B, G, R, A).
void Rgb32Row(liq_color rowOut[], int row, int width, void* userInfo)
{
    const auto* frame = static_cast<const QImage*>(userInfo);
    // The scan line is read as QRgb values; alpha is always written as 255, so every colour counts
    // as opaque.
    const auto* pixels = reinterpret_cast<const QRgb*>(frame->constScanLine(row));
    for (int x = 0; x < width; ++x)
        rowOut[x] = liq_color{static_cast<unsigned char>(qRed(pixels[x])), static_cast<unsigned char>(qGreen(pixels[x])),
                              static_cast<unsigned char>(qBlue(pixels[x])), 255};
}

void Check(liq_error error, const char* what)
{
    if (error != LIQ_OK)
        throw KeltoError(QStringLiteral("the colours could not be reduced (%1 failed with error %2)")
                             .arg(QLatin1String(what))
                             .arg(int(error)));
}

}  // namespace

TGifQuantizer::TGifQuantizer(int maxColors) : state(std::make_unique<TState>())
{
    state->Attributes = liq_attr_create();
    if (!state->Attributes)
        throw KeltoError(QStringLiteral("the colours could not be reduced (no memory)"));
    // Out-of-range requests are clamped, not rejected: 300 becomes 256 and 1 becomes 2.
    Check(liq_set_max_colors(state->Attributes, std::clamp(maxColors, 2, 256)), "liq_set_max_colors");
    state->Histogram = liq_histogram_create(state->Attributes);
    if (!state->Histogram)
        throw KeltoError(QStringLiteral("the colours could not be reduced (no memory)"));
}

TGifQuantizer::~TGifQuantizer()
{
    if (state->Result)
        liq_result_destroy(state->Result);
    if (state->Histogram)
        liq_histogram_destroy(state->Histogram);
    if (state->Attributes)
        liq_attr_destroy(state->Attributes);
}

void TGifQuantizer::AddColors(const std::vector<TGIFColor>& colors, const std::vector<int64_t>& counts)
{
    std::vector<liq_histogram_entry> entries;
    // `counts` must have at least as many entries as `colors`. Zero counts are dropped, and counts
    // are capped to fit the entry's unsigned int: 5000000000 becomes 2147483647.
    for (size_t i = 0; i < colors.size(); ++i)
        if (counts[i] > 0)
            entries.push_back({liq_color{colors[i].Red, colors[i].Green, colors[i].Blue, 255},
                               static_cast<unsigned int>(std::min<int64_t>(counts[i], 0x7FFFFFFF))});
    if (!entries.empty())
        Check(liq_histogram_add_colors(state->Histogram, state->Attributes, entries.data(), int(entries.size()), 0),
              "liq_histogram_add_colors");
}

void TGifQuantizer::AddFrame(const QImage& frame)
{
    QImage copy = frame;  // the callback reads it; a shallow copy keeps it alive
    // The library pulls rows through Rgb32Row with `&copy` as its user data, so the image must be
    // destroyed before `copy` goes out of scope.
    liq_image* image = liq_image_create_custom(state->Attributes, Rgb32Row, &copy, frame.width(), frame.height(), 0);
    if (!image)
        throw KeltoError(QStringLiteral("the colours could not be reduced (no memory)"));
    const liq_error error = liq_histogram_add_image(state->Histogram, state->Attributes, image);
    // The image is freed before Check, so a failing add does not keep it alive.
    liq_image_destroy(image);
    Check(error, "liq_histogram_add_image");
}

std::vector<TGIFColor> TGifQuantizer::Palette(bool dither)
{
    Check(liq_histogram_quantize(state->Histogram, state->Attributes, &state->Result), "liq_histogram_quantize");
    // The dithering level is stored in the result and applies to every later Remap.
    Check(liq_set_dithering_level(state->Result, dither ? 1.0f : 0.0f), "liq_set_dithering_level");
    const liq_palette* palette = liq_get_palette(state->Result);
    std::vector<TGIFColor> colors;
    for (unsigned int i = 0; i < palette->count; ++i)
        colors.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return colors;
}

void TGifQuantizer::Remap(const QImage& frame, uint8_t* indices)
{
    QImage copy = frame;
    liq_image* image = liq_image_create_custom(state->Attributes, Rgb32Row, &copy, frame.width(), frame.height(), 0);
    if (!image)
        throw KeltoError(QStringLiteral("the colours could not be reduced (no memory)"));
    const liq_error error =
        liq_write_remapped_image(state->Result, image, indices, size_t(frame.width()) * size_t(frame.height()));
    liq_image_destroy(image);
    Check(error, "liq_write_remapped_image");
}
