// The GIF export in constant memory. The colour table and the transparency decision depend on
// the whole animation, so the frames are walked twice: the first walk renders and counts the
// colours, the second renders again, maps, merges, crops and writes each frame as soon as the
// next one shows whether it is kept. Only two frames and the encoder's buffers are held at a time.
//
// The bytes are those BuildGif + SaveToFile give for the same options (the tests hold the two
// side by side): the global table lists the colours by use over all frames, the merged frames
// share one transparent entry appended after the colours, and a frame the crop drops gives its
// time to the frame before it.

#include "export/Export.h"

#include "export/ExportFrames.h"

#include "core/KeltoError.h"
#include "gif/GIFColorReduction.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFWriter.h"
#include "project/Project.h"

#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int GifMaxCoordinate = 0xFFFF;

// The same refusal as a frame too large for the format's 16-bit fields when it is assigned.
void CheckGifSize(int width, int height)
{
    if (width > GifMaxCoordinate || height > GifMaxCoordinate)
        throw GIFException(QStringLiteral("Image too large for GIF"));
}

// The indices of `count` RGB32 pixels in the web palette: their cube indices, renumbered by
// `indexOfCube`. Line art is mostly runs of one colour, so a pixel like its left neighbour
// takes the neighbour's index without a new lookup.
void MapRowToCube(const uint32_t* pixels, uint8_t* indices, int count, const std::array<uint8_t, 256>& indexOfCube)
{
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    for (int x = 0; x < count; ++x) {
        const uint32_t color = pixels[x] & 0xFFFFFF;
        if (x == 0 || color != lastColor) {
            lastColor = color;
            const int cube = CubeLevel(int(color >> 16)) * 36 + CubeLevel(int(color >> 8 & 0xFF)) * 6 + CubeLevel(int(color & 0xFF));
            lastIndex = indexOfCube[size_t(cube)];
        }
        indices[x] = lastIndex;
    }
}

std::array<uint8_t, 256> IdentityIndices()
{
    std::array<uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i)
        identity[size_t(i)] = static_cast<uint8_t>(i);
    return identity;
}

// The frames of the export as colour indices, one after the other. A row whose pixels equal
// the previous frame's keeps its indices; only the rows that changed are mapped again, which
// in an animation is a small part of each frame.
class TIndexedFrames {
public:
    using TRowMapper = std::function<void(const uint32_t* pixels, uint8_t* indices, int width)>;

    TIndexedFrames(int width, int height)
        : width(width), height(height), pixels(size_t(width) * size_t(height)), current(pixels.size()),
          previous(pixels.size()), changed(size_t(height))
    {
    }

    // Maps the next frame (an RGB32 bitmap of the export's size).
    void Next(const QImage& bitmap, const TRowMapper& mapRow)
    {
        first = !started;
        started = true;
        current.swap(previous);
        for (int y = 0; y < height; ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(bitmap.constScanLine(y));
            uint32_t* seen = pixels.data() + size_t(y) * size_t(width);
            const bool rowChanged = first || std::memcmp(source, seen, size_t(width) * sizeof(uint32_t)) != 0;
            changed[size_t(y)] = rowChanged;
            if (rowChanged && !first) {
                // Only the part between the first and the last changed pixel is mapped again.
                int left = 0;
                while (source[left] == seen[left])
                    ++left;
                int right = width;
                while (source[right - 1] == seen[right - 1])
                    --right;
                std::memcpy(Row(current, y), Row(previous, y), size_t(width));
                std::memcpy(seen + left, source + left, size_t(right - left) * sizeof(uint32_t));
                mapRow(source + left, Row(current, y) + left, right - left);
            } else if (rowChanged) {
                std::memcpy(seen, source, size_t(width) * sizeof(uint32_t));
                mapRow(source, Row(current, y), width);
            } else {
                std::memcpy(Row(current, y), Row(previous, y), size_t(width));
            }
        }
    }

    // Back to before the first frame.
    void Restart() { started = false; }

    int Width() const { return width; }
    int Height() const { return height; }
    bool First() const { return first; }
    bool RowChanged(int y) const { return changed[size_t(y)]; }
    const uint8_t* CurrentRow(int y) const { return Row(current, y); }
    const uint8_t* PreviousRow(int y) const { return Row(previous, y); }
    const std::vector<uint8_t>& Current() const { return current; }

    // Whether some pixel of the current frame has the index the previous frame has there.
    bool AnyEqual() const
    {
        if (first)
            return false;
        for (int y = 0; y < height; ++y) {
            if (!RowChanged(y))
                return true;
            const uint8_t* a = CurrentRow(y);
            const uint8_t* b = PreviousRow(y);
            for (int x = 0; x < width; ++x)
                if (a[x] == b[x])
                    return true;
        }
        return false;
    }

private:
    uint8_t* Row(std::vector<uint8_t>& indices, int y) { return indices.data() + size_t(y) * size_t(width); }
    const uint8_t* Row(const std::vector<uint8_t>& indices, int y) const
    {
        return indices.data() + size_t(y) * size_t(width);
    }

    int width;
    int height;
    bool started = false;
    bool first = true;
    std::vector<uint32_t> pixels;  // the pixels the indices were made from
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;
    std::vector<char> changed;
};

// The colour table of the web palette over all frames: the cube colours in use, most used first;
// equal counts keep the order of first use (earlier frame first, within a frame the more used
// colour first, then the lower cube index). Counting also finds whether merging will make any
// pixel transparent: a pixel with the same colour as the pixel at its place in the previous frame.
class TWebPaletteCounter {
public:
    explicit TWebPaletteCounter(bool merge) : merge(merge) {}

    // Counts the frame `frames` holds now; only its changed rows are counted again.
    void Count(const TIndexedFrames& frames, int frame)
    {
        for (int y = 0; y < frames.Height(); ++y) {
            if (!frames.RowChanged(y))
                continue;
            if (!frames.First())
                for (const uint8_t* p = frames.PreviousRow(y), *end = p + frames.Width(); p != end; ++p)
                    --counts[*p];
            for (const uint8_t* p = frames.CurrentRow(y), *end = p + frames.Width(); p != end; ++p)
                ++counts[*p];
        }
        // The frame's colours in the order of its own table by use, for the tie-break.
        std::array<int, CubeColorCount> order{};
        int used = 0;
        for (int i = 0; i < CubeColorCount; ++i)
            if (counts[size_t(i)] > 0)
                order[size_t(used++)] = i;
        std::stable_sort(order.begin(), order.begin() + used,
                         [&](int a, int b) { return counts[size_t(a)] > counts[size_t(b)]; });
        for (int rank = 0; rank < used; ++rank) {
            TColorUse& use = uses[size_t(order[size_t(rank)])];
            if (use.Count == 0)
                use.FirstUse = int64_t(frame) * 256 + rank;
            use.Count += counts[size_t(order[size_t(rank)])];
        }
        mergesAny = mergesAny || (merge && frames.AnyEqual());
    }

    bool MergesAny() const { return mergesAny; }

    // The table, and the table index of every cube index.
    std::vector<TGIFColor> Table(std::array<uint8_t, 256>& indexOfCube) const
    {
        std::vector<int> colors;
        for (int i = 0; i < CubeColorCount; ++i)
            if (uses[size_t(i)].Count > 0)
                colors.push_back(i);
        std::sort(colors.begin(), colors.end(), [&](int a, int b) {
            const TColorUse& x = uses[size_t(a)];
            const TColorUse& y = uses[size_t(b)];
            return x.Count != y.Count ? x.Count > y.Count : x.FirstUse < y.FirstUse;
        });
        const std::vector<TGIFColor> cube = CubePalette256();
        std::vector<TGIFColor> table;
        indexOfCube.fill(0);
        for (int color : colors) {
            indexOfCube[size_t(color)] = static_cast<uint8_t>(table.size());
            table.push_back(cube[size_t(color)]);
        }
        return table;
    }

private:
    struct TColorUse {
        int64_t Count = 0;
        int64_t FirstUse = 0;  // frame * 256 + rank in that frame's table
    };

    bool merge;
    bool mergesAny = false;
    std::array<int64_t, 256> counts{};  // of the frame last counted
    std::array<TColorUse, CubeColorCount> uses{};
};

// Writes the frames one by one: merges each with the one before (unchanged pixels become
// transparent), crops transparent borders and drops empty frames, whose time goes to the frame
// before them. A frame is written once the next one shows whether its time grows.
class TGifFrameWriter {
public:
    TGifFrameWriter(QIODevice& device, int width, int height, const TGifOptions& options, const std::vector<TGIFColor>& table,
                    bool transparency)
        : writer(device), options(options)
    {
        shell.Header.Width = width;
        shell.Header.Height = height;
        int bits = 8;  // every frame's own 256-entry table
        if (options.Palette) {
            std::vector<TGIFColor> colors = table;
            if (transparency) {
                transparentIndex = static_cast<int>(colors.size());
                colors.push_back(TGIFColor{});
            }
            shell.GlobalColorMap().Assign(std::move(colors));
            // The table is sorted by use unless the transparent entry was appended to it.
            shell.GlobalColorMap().Sorted = !transparency;
            bits = shell.GlobalColorMap().BitsPerPixel();
        }
        writer.WriteHeader(shell, true, bits);
    }

    // Adds the frame `frames` holds now.
    void Add(const TIndexedFrames& frames, uint16_t delay)
    {
        auto frame = std::make_unique<TGIFSubImage>(&shell);
        frame->SetBounds(0, 0, shell.Header.Width, shell.Header.Height);
        if (!options.Palette)
            frame->ColorMap.Assign(CubePalette256());
        if (frames.First())
            frame->AddLoopExtension(0);
        TGIFGraphicControlExtension& control = frame->AddGraphicControl();
        control.Delay = delay;
        if (transparentIndex < 0 || !frames.AnyEqual()) {
            std::memcpy(frame->Pixels(), frames.Current().data(), frames.Current().size());
        } else {
            Mask(frames, frame->Pixels());
            control.SetTransparentFlag(true);
            control.SetTransparentIndex(static_cast<uint8_t>(transparentIndex));
            if (options.Crop)
                frame->CropTransparentBorder();
        }
        if (frame->Empty()) {
            // Nothing changed: the frame is dropped and its time goes to the one before.
            TGIFGraphicControlExtension& before = *pending->GraphicControl();
            before.Delay = static_cast<uint16_t>(std::min(0xFFFF, before.Delay + delay));
            return;
        }
        if (pending)
            writer.WriteFrame(*pending);
        pending = std::move(frame);
    }

    void Finish()
    {
        writer.WriteFrame(*pending);
        writer.WriteTrailer();
    }

private:
    // The current frame with the pixels equal to the previous frame's made transparent.
    void Mask(const TIndexedFrames& frames, uint8_t* out) const
    {
        const uint8_t t = static_cast<uint8_t>(transparentIndex);
        const int width = frames.Width();
        for (int y = 0; y < frames.Height(); ++y, out += width) {
            if (!frames.RowChanged(y)) {
                std::memset(out, t, size_t(width));
                continue;
            }
            const uint8_t* now = frames.CurrentRow(y);
            const uint8_t* before = frames.PreviousRow(y);
            for (int x = 0; x < width; ++x)
                out[x] = now[x] == before[x] ? t : now[x];
        }
    }

    TGIFImage shell;  // the logical screen and the global table
    TGIFStreamWriter writer;
    const TGifOptions& options;
    int transparentIndex = -1;
    std::unique_ptr<TGIFSubImage> pending;
};

}  // namespace

TExportResult ExportGif(const TProject& project, const QString& path, const TGifOptions& options,
                        const TExportProgress& progress)
{
    CheckHasFrames(project);
    CheckGifOptions(options);
    TGifFrameRenderer renderer(project, options.Shrink);
    const int width = renderer.Width();
    const int height = renderer.Height();
    CheckGifSize(width, height);
    const int frameCount = project.FrameCount();
    // Without the global table the frames are written as they are rendered, in one walk.
    const int walks = options.Palette ? 2 : 1;
    const int steps = walks * frameCount;

    TIndexedFrames frames(width, height);
    std::vector<TGIFColor> table;
    std::array<uint8_t, 256> indexOfCube{};
    bool transparency = false;
    if (options.Palette) {
        TWebPaletteCounter counter(options.Merge);
        for (int i = 0; i < frameCount; ++i) {
            frames.Next(renderer.Render(i), [](const uint32_t* pixels, uint8_t* indices, int count) {
                MapRowToCube(pixels, indices, count, IdentityIndices());
            });
            counter.Count(frames, i);
            if (!Continue(progress, i, steps))
                return TExportResult::Cancelled;
        }
        table = counter.Table(indexOfCube);
        transparency = counter.MergesAny();
        renderer.Restart();
        frames.Restart();
    }
    if (!options.Palette)
        indexOfCube = IdentityIndices();
    const TIndexedFrames::TRowMapper mapRow = [&](const uint32_t* pixels, uint8_t* indices, int count) {
        MapRowToCube(pixels, indices, count, indexOfCube);
    };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    TGifFrameWriter writer(file, width, height, options, table, transparency);
    for (int i = 0; i < frameCount; ++i) {
        frames.Next(renderer.Render(i), mapRow);
        writer.Add(frames, GifFrameDelay(project.FrameRepeats[static_cast<size_t>(i)], options.Delay));
        if (!Continue(progress, (walks - 1) * frameCount + i, steps))
            return TExportResult::Cancelled;
    }
    writer.Finish();
    if (!file.commit())
        throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return TExportResult::Written;
}
