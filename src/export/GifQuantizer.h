#pragma once

#include "gif/GIFColorMap.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

// One palette for a whole animation from libimagequant: the colours of every frame go into one
// histogram, the palette is computed once, and each frame is remapped to it (with error
// diffusion when asked), so the colours do not change from frame to frame.
class TGifQuantizer {
public:
    // At most `maxColors` (2 ... 256) colours.
    explicit TGifQuantizer(int maxColors);
    ~TGifQuantizer();
    TGifQuantizer(const TGifQuantizer&) = delete;
    TGifQuantizer& operator=(const TGifQuantizer&) = delete;

    // Adds colours with their pixel counts (red + green * 256 + blue * 65536 as GIF colours).
    void AddColors(const std::vector<TGIFColor>& colors, const std::vector<int64_t>& counts);
    // Adds the pixels of an RGB32 frame.
    void AddFrame(const QImage& frame);

    // Computes the palette; throws KeltoError when libimagequant fails.
    std::vector<TGIFColor> Palette(bool dither);

    // Writes the palette index of every pixel of the RGB32 `frame` to `indices`, row by row.
    void Remap(const QImage& frame, uint8_t* indices);

private:
    struct TState;
    std::unique_ptr<TState> state;
};
