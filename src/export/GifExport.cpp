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

// The colour table of the web palette over all frames: the cube colours in use, most used first;
// equal counts keep the order of first use (earlier frame first, within a frame the more used
// colour first, then the lower cube index). Counting also finds whether merging will make any
// pixel transparent: a pixel with the same colour as the pixel below it in the previous frame.
class TWebPaletteCounter {
public:
    TWebPaletteCounter(int width, int height, bool merge)
        : merge(merge), current(size_t(width) * size_t(height)), previous(current.size())
    {
    }

    void Count(const QImage& bitmap, int frame)
    {
        QuantizeToCube(bitmap, current.data(), bitmap.width());
        std::array<int64_t, 256> counts{};
        for (uint8_t index : current)
            ++counts[index];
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
        if (merge && frame > 0 && !mergesAny)
            mergesAny = AnyEqual(current, previous);
        current.swap(previous);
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

    static bool AnyEqual(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] == b[i])
                return true;
        return false;
    }

private:
    struct TColorUse {
        int64_t Count = 0;
        int64_t FirstUse = 0;  // frame * 256 + rank in that frame's table
    };

    bool merge;
    bool mergesAny = false;
    std::array<TColorUse, CubeColorCount> uses{};
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;
};

// Writes the frames one by one: maps them to the table, merges each with the one before
// (unchanged pixels become transparent), crops transparent borders and drops empty frames,
// whose time goes to the frame before them. A frame is written once the next one shows
// whether its time grows.
class TGifFrameWriter {
public:
    TGifFrameWriter(QIODevice& device, int width, int height, const TGifOptions& options, const std::vector<TGIFColor>& table,
                    bool transparency)
        : writer(device), options(options), current(size_t(width) * size_t(height)), previous(current.size())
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

    // The table indices of the next frame; fill them, then call Add.
    uint8_t* Indices() { return current.data(); }

    void Add(uint16_t delay)
    {
        auto frame = std::make_unique<TGIFSubImage>(&shell);
        frame->SetBounds(0, 0, shell.Header.Width, shell.Header.Height);
        if (!options.Palette)
            frame->ColorMap.Assign(CubePalette256());
        if (first)
            frame->AddLoopExtension(0);
        TGIFGraphicControlExtension& control = frame->AddGraphicControl();
        control.Delay = delay;
        if (first || transparentIndex < 0 || !Mask(frame->Pixels())) {
            std::memcpy(frame->Pixels(), current.data(), current.size());
        } else {
            control.SetTransparentFlag(true);
            control.SetTransparentIndex(static_cast<uint8_t>(transparentIndex));
            if (options.Crop)
                frame->CropTransparentBorder();
        }
        first = false;
        current.swap(previous);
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
    // Writes the current frame into `out` with the pixels equal to the previous frame's made
    // transparent; false (and `out` untouched) when no pixel is equal.
    bool Mask(uint8_t* out) const
    {
        if (!TWebPaletteCounter::AnyEqual(current, previous))
            return false;
        const uint8_t t = static_cast<uint8_t>(transparentIndex);
        for (size_t i = 0; i < current.size(); ++i)
            out[i] = current[i] == previous[i] ? t : current[i];
        return true;
    }

    TGIFImage shell;  // the logical screen and the global table
    TGIFStreamWriter writer;
    const TGifOptions& options;
    int transparentIndex = -1;
    bool first = true;
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;  // the previous frame before merging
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

    std::vector<TGIFColor> table;
    std::array<uint8_t, 256> indexOfCube{};
    bool transparency = false;
    if (options.Palette) {
        TWebPaletteCounter counter(width, height, options.Merge);
        for (int i = 0; i < frameCount; ++i) {
            counter.Count(renderer.Render(i), i);
            if (!Continue(progress, i, steps))
                return TExportResult::Cancelled;
        }
        table = counter.Table(indexOfCube);
        transparency = counter.MergesAny();
        renderer.Restart();
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    TGifFrameWriter writer(file, width, height, options, table, transparency);
    for (int i = 0; i < frameCount; ++i) {
        uint8_t* indices = writer.Indices();
        QuantizeToCube(renderer.Render(i), indices, width);
        if (options.Palette)
            for (size_t p = 0; p < size_t(width) * size_t(height); ++p)
                indices[p] = indexOfCube[indices[p]];
        writer.Add(GifFrameDelay(project.FrameRepeats[static_cast<size_t>(i)], options.Delay));
        if (!Continue(progress, (walks - 1) * frameCount + i, steps))
            return TExportResult::Cancelled;
    }
    writer.Finish();
    if (!file.commit())
        throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return TExportResult::Written;
}
