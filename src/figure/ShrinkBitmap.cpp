/*
 * Shrinks a picture by box filtering. BlockSpans gives, for each destination row and column, the
 * range of source rows or columns it covers. ShrinkBitmap then takes each destination row in turn:
 * it sums that row band's source bytes per byte column once, and averages each block from those
 * sums.
 */
#include "figure/ShrinkBitmap.h"

#include "core/Geometry.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

struct Span {
    int first;
    int last;
};

// Source spans covered by each destination index, clamped to [0, sourceSize - 1] and never empty.
std::vector<Span> BlockSpans(int destSize, int sourceSize, double factor)
{
    std::vector<Span> spans(static_cast<size_t>(destSize));
    for (int i = 0; i < destSize; ++i) {
        // With factor 2.5, index 1 covers Trunc(2.5) = 2 to Trunc(5) - 1 = 4. With factor 0.5,
        // index 0 gives 0 to -1, which the clamp below turns into 0 to 0.
        int first = Trunc(i * factor);
        int last = Trunc((i + 1) * factor) - 1;
        first = std::clamp(first, 0, sourceSize - 1);
        // Clamping `last` to at least `first` keeps each span at one or more pixels, so a block's
        // pixel count is never zero.
        last = std::clamp(last, first, sourceSize - 1);
        spans[static_cast<size_t>(i)] = Span{first, last};
    }
    return spans;
}

}  // namespace

void ShrinkBitmap(const QImage& source, QImage& dest, double factor)
{
    if (dest.isNull() || source.isNull())
        return;
    const int bytesPerPixel = source.depth() / 8;
    if (source.format() != dest.format() || (bytesPerPixel != 3 && bytesPerPixel != 4))
        throw std::invalid_argument("ShrinkBitmap needs two 24-bit or 32-bit images of one format");

    const std::vector<Span> rows = BlockSpans(dest.height(), source.height(), factor);
    const std::vector<Span> cols = BlockSpans(dest.width(), source.width(), factor);
    const int rowBytes = source.width() * bytesPerPixel;
    // Holds one running sum per byte of a source row, indexed as x * bytesPerPixel + channel.
    std::vector<uint32_t> columnSums(static_cast<size_t>(rowBytes));

    for (int y = 0; y < dest.height(); ++y) {
        const Span band = rows[static_cast<size_t>(y)];
        // Sum the band's rows column by column once, then add up each block's columns.
        std::fill(columnSums.begin(), columnSums.end(), 0u);
        for (int sy = band.first; sy <= band.last; ++sy) {
            const uchar* in = source.constScanLine(sy);
            for (int b = 0; b < rowBytes; ++b)
                columnSums[static_cast<size_t>(b)] += in[b];
        }
        const uint32_t bandHeight = static_cast<uint32_t>(band.last - band.first + 1);
        uchar* out = dest.scanLine(y);
        for (int x = 0; x < dest.width(); ++x) {
            const Span block = cols[static_cast<size_t>(x)];
            const uint32_t count = bandHeight * static_cast<uint32_t>(block.last - block.first + 1);
            for (int channel = 0; channel < bytesPerPixel; ++channel) {
                uint32_t sum = 0;
                for (int sx = block.first; sx <= block.last; ++sx)
                    sum += columnSums[static_cast<size_t>(sx * bytesPerPixel + channel)];
                // Integer division, so the mean is truncated: a sum of 7 over 2 pixels gives 3.
                out[x * bytesPerPixel + channel] = static_cast<uchar>(sum / count);
            }
        }
    }
}
