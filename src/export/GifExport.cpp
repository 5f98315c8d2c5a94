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
#include "export/GifQuantizer.h"

#include "core/FileIO.h"
#include "gif/GIFColorReduction.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"
#include "gif/GIFWriter.h"
#include "project/Project.h"


#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int GifMaxCoordinate = 0xFFFF;

// The same refusal as a frame too large for the format's 16-bit fields when it is assigned.
void CheckGifSize(int width, int height)
{
    if (width > GifMaxCoordinate || height > GifMaxCoordinate)
        throw GIFException(QStringLiteral("Image too large for GIF"));
}

// The indices of `count` RGB32 pixels, each colour looked up by `indexOf`. Line art is mostly
// runs of one colour, so a pixel like its left neighbour takes the neighbour's index without a
// new lookup.
template <typename TLookup>
void MapRowByRuns(const uint32_t* pixels, uint8_t* indices, int count, TLookup indexOf)
{
    uint32_t lastColor = 0;
    uint8_t lastIndex = 0;
    for (int x = 0; x < count; ++x) {
        const uint32_t color = pixels[x] & 0xFFFFFF;
        if (x == 0 || color != lastColor) {
            lastColor = color;
            lastIndex = indexOf(color);
        }
        indices[x] = lastIndex;
    }
}

// The indices of `count` RGB32 pixels in the web palette: their cube indices, renumbered by
// `indexOfCube`.
void MapRowToCube(const uint32_t* pixels, uint8_t* indices, int count, const std::array<uint8_t, 256>& indexOfCube)
{
    MapRowByRuns(pixels, indices, count, [&indexOfCube](uint32_t color) {
        const int cube = CubeLevel(int(color >> 16)) * 36 + CubeLevel(int(color >> 8 & 0xFF)) * 6 + CubeLevel(int(color & 0xFF));
        return indexOfCube[size_t(cube)];
    });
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
    // Maps `count` pixels starting at (x, y).
    using TRowMapper = std::function<void(int x, int y, const uint32_t* pixels, uint8_t* indices, int count)>;

    TIndexedFrames(int width, int height)
        : width(width), height(height), pixels(size_t(width) * size_t(height)), current(pixels.size()),
          previous(pixels.size()), changed(size_t(height)), spans(size_t(height))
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
                mapRow(left, y, source + left, Row(current, y) + left, right - left);
                spans[size_t(y)] = {left, right};
            } else if (rowChanged) {
                std::memcpy(seen, source, size_t(width) * sizeof(uint32_t));
                mapRow(0, y, source, Row(current, y), width);
                spans[size_t(y)] = {0, width};
            } else {
                std::memcpy(Row(current, y), Row(previous, y), size_t(width));
                spans[size_t(y)] = {0, 0};
            }
        }
    }

    // Back to before the first frame.
    void Restart() { started = false; }

    int Width() const { return width; }
    int Height() const { return height; }
    bool First() const { return first; }
    bool RowChanged(int y) const { return changed[size_t(y)]; }
    // The columns [first, second) of row y that were mapped again; outside them the indices
    // are the previous frame's.
    std::pair<int, int> ChangedSpan(int y) const { return spans[size_t(y)]; }
    const uint8_t* CurrentRow(int y) const { return Row(current, y); }
    const uint8_t* PreviousRow(int y) const { return Row(previous, y); }
    const std::vector<uint8_t>& Current() const { return current; }

    // Whether some pixel of the current frame has the index the previous frame has there.
    bool AnyEqual() const
    {
        if (first)
            return false;
        for (int y = 0; y < height; ++y) {
            const auto [left, right] = ChangedSpan(y);
            if (right - left < width)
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
    std::vector<std::pair<int, int>> spans;
};

// The number of pixels of each index in the frame `frames` holds now, from the numbers of the
// frame before: only the changed rows are counted again.
void UpdateCounts(const TIndexedFrames& frames, std::array<int64_t, 256>& counts)
{
    // By runs: line art is long runs of one index, and one addition per run is much faster than
    // one dependent increment per pixel.
    auto add = [&counts](const uint8_t* p, const uint8_t* end, int sign) {
        while (p != end) {
            const uint8_t value = *p;
            const uint8_t* run = p;
            while (p != end && *p == value)
                ++p;
            counts[value] += sign * (p - run);
        }
    };
    for (int y = 0; y < frames.Height(); ++y) {
        const auto [left, right] = frames.ChangedSpan(y);
        if (!frames.First())
            add(frames.PreviousRow(y) + left, frames.PreviousRow(y) + right, -1);
        add(frames.CurrentRow(y) + left, frames.CurrentRow(y) + right, 1);
    }
}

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
        UpdateCounts(frames, counts);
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

// A map from at most a few hundred colours (0xRRGGBB) to indices: a direct-mapped cache in
// front of a hash map, since the same few colours are looked up again and again.
class TColorIndexMap {
public:
    TColorIndexMap() { keys.fill(NoColor); }

    const uint8_t* Find(uint32_t color)
    {
        const size_t slot = Slot(color);
        if (keys[slot] == color)
            return &values[slot];
        const auto found = map.find(color);
        if (found == map.end())
            return nullptr;
        keys[slot] = color;
        values[slot] = found->second;
        return &values[slot];
    }
    void Insert(uint32_t color, uint8_t index) { map.emplace(color, index); }
    void Clear()
    {
        map.clear();
        keys.fill(NoColor);
    }

private:
    static constexpr uint32_t NoColor = 0xFFFFFFFFu;  // never a 24-bit colour
    static constexpr int SlotBits = 10;
    static size_t Slot(uint32_t color) { return (color * 2654435761u) >> (32 - SlotBits); }

    std::unordered_map<uint32_t, uint8_t> map;
    std::array<uint32_t, size_t(1) << SlotBits> keys{};
    std::array<uint8_t, size_t(1) << SlotBits> values{};
};

// The colours of an exact-colour animation. As long as the animation shows at most 256
// colours, each gets an index in the order it is first seen and the pixels are counted; past
// that, the colours seen so far and every further frame go to libimagequant instead.
class TExactPaletteCounter {
public:
    TExactPaletteCounter(bool merge, int frameCount) : merge(merge), frameCount(frameCount) {}

    // Maps a run of pixels to the indices of their colours.
    void MapRow(const uint32_t* pixels, uint8_t* indices, int count)
    {
        MapRowByRuns(pixels, indices, count, [this](uint32_t color) { return IndexOf(color); });
    }

    void Count(const TIndexedFrames& frames, const QImage& bitmap)
    {
        if (quantizer) {
            quantizer->AddFrame(bitmap);
            return;
        }
        if (colors.size() > 256) {
            // This frame brought the 257th colour: from here on libimagequant counts.
            StartQuantizer(merge && frameCount > 1 ? 255 : 256);
            quantizer->AddFrame(bitmap);
            return;
        }
        UpdateCounts(frames, counts);
        for (size_t i = 0; i < colors.size(); ++i)
            totals[i] += counts[i];
        mergesAny = mergesAny || (merge && frames.AnyEqual());
    }

    // Whether merged pixels need a transparent entry.
    bool Transparency() const
    {
        // With reduced colours two equal pixels may only show the same index by chance, so
        // the entry is kept whenever merging could use it.
        return quantizer ? merge && frameCount > 1 : mergesAny;
    }

    // The table, most used colour first. Past 256 colours, or past 255 with a transparent
    // entry, the table comes from libimagequant and `exact` is false.
    std::vector<TGIFColor> Table(bool dither, bool& exact)
    {
        const size_t limit = Transparency() ? 255 : 256;
        if (!quantizer && colors.size() > limit)
            StartQuantizer(int(limit));
        exact = !quantizer;
        if (!exact)
            return quantizer->Palette(dither);
        std::vector<size_t> order(colors.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return totals[a] > totals[b]; });
        std::vector<TGIFColor> table;
        finalIndex.Clear();
        for (size_t i : order) {
            finalIndex.Insert(colors[i], static_cast<uint8_t>(table.size()));
            table.push_back(ColorOf(colors[i]));
        }
        return table;
    }

    // After Table: the table index of an exact colour, and the quantizer of a reduced table.
    uint8_t FinalIndex(uint32_t color)
    {
        const uint8_t* found = finalIndex.Find(color);
        return found ? *found : 0;
    }
    TGifQuantizer* Quantizer() const { return quantizer.get(); }

private:
    static TGIFColor ColorOf(uint32_t color)
    {
        return {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color)};
    }

    uint8_t IndexOf(uint32_t color)
    {
        if (const uint8_t* found = indexOf.Find(color))
            return *found;
        // One colour beyond 256 is remembered, so Count sees that the table overflowed.
        if (colors.size() > 256)
            return 0;
        const auto index = static_cast<uint8_t>(std::min<size_t>(colors.size(), 255));
        if (colors.size() < 256)
            indexOf.Insert(color, index);
        colors.push_back(color);
        return index;
    }

    void StartQuantizer(int maxColors)
    {
        quantizer = std::make_unique<TGifQuantizer>(maxColors);
        std::vector<TGIFColor> seen;
        for (size_t i = 0; i < std::min<size_t>(colors.size(), 256); ++i)
            seen.push_back(ColorOf(colors[i]));
        quantizer->AddColors(seen, std::vector<int64_t>(totals.begin(), totals.begin() + ptrdiff_t(seen.size())));
    }

    bool merge;
    int frameCount;
    bool mergesAny = false;
    std::vector<uint32_t> colors;  // in the order first seen (0xRRGGBB)
    TColorIndexMap indexOf;
    std::array<int64_t, 256> counts{};  // of the frame last counted
    std::array<int64_t, 256> totals{};  // over the frames counted
    TColorIndexMap finalIndex;
    std::unique_ptr<TGifQuantizer> quantizer;
};

// The colour table the frames are written with.
struct TGifTable {
    std::vector<TGIFColor> Colors;  // without the transparent entry
    bool Transparency = false;      // merged pixels get an entry after the colours
    bool Local = false;             // every frame carries the table, instead of one global table
    bool Sorted = false;            // written as the table's sort flag
    // Unchanged pixels inside a frame's changed area may keep their colour where that makes
    // longer runs for the encoder (exact colours; the web palette keeps its bytes).
    bool RunsOverTransparency = false;
};

// Writes the frames one by one: merges each with the one before (unchanged pixels become
// transparent), crops transparent borders and drops empty frames, whose time goes to the frame
// before them. A frame is written once the next one shows whether its time grows.
class TGifFrameWriter {
public:
    TGifFrameWriter(QIODevice& device, int width, int height, const TGifOptions& options, const TGifTable& table)
        : writer(device), options(options), table(table)
    {
        shell.Header.Width = width;
        shell.Header.Height = height;
        std::vector<TGIFColor> colors = table.Colors;
        if (table.Transparency) {
            transparentIndex = static_cast<int>(colors.size());
            colors.push_back(TGIFColor{});
        }
        TGIFColorMap& map = table.Local ? localTable : shell.GlobalColorMap();
        map.Assign(std::move(colors));
        map.Sorted = table.Sorted;
        writer.WriteHeader(shell, true, map.BitsPerPixel());
    }

    // Adds the frame `frames` holds now.
    void Add(const TIndexedFrames& frames, uint16_t delay)
    {
        auto frame = std::make_unique<TGIFSubImage>(&shell);
        frame->SetBounds(0, 0, shell.Header.Width, shell.Header.Height);
        if (table.Local) {
            frame->ColorMap.Assign(localTable.Colors());
            frame->ColorMap.Sorted = localTable.Sorted;
        }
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
            if (table.RunsOverTransparency)
                ChooseRuns(frames, *frame);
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
            const auto [left, right] = frames.ChangedSpan(y);
            std::memset(out, t, size_t(width));
            const uint8_t* now = frames.CurrentRow(y);
            const uint8_t* before = frames.PreviousRow(y);
            for (int x = left; x < right; ++x)
                out[x] = now[x] == before[x] ? t : now[x];
        }
    }

    // Chooses how the unchanged pixels inside the changed area are written: each given its
    // colour back where that continues the colour written before it, or all of them given their
    // colours. The one with fewer runs (fewer changes of index along the rows) wins; the encoder
    // turns long runs into few codes. Line art usually keeps its colours, a picture background
    // stays transparent between figures far apart.
    void ChooseRuns(const TIndexedFrames& frames, TGIFSubImage& frame) const
    {
        const uint8_t t = static_cast<uint8_t>(transparentIndex);
        int64_t maskedRuns = 0;
        int64_t opaqueRuns = 0;
        for (int y = 0; y < frame.Height(); ++y) {
            uint8_t* out = frame.ScanLine(y);
            const uint8_t* shown = frames.CurrentRow(frame.Top() + y) + frame.Left();
            int last = -1;
            for (int x = 0; x < frame.Width(); ++x) {
                if (out[x] == t && shown[x] == last)
                    out[x] = shown[x];
                maskedRuns += out[x] != last;
                last = out[x];
                opaqueRuns += x == 0 || shown[x] != shown[x - 1];
            }
        }
        if (opaqueRuns > maskedRuns)
            return;
        for (int y = 0; y < frame.Height(); ++y)
            std::memcpy(frame.ScanLine(y), frames.CurrentRow(frame.Top() + y) + frame.Left(), size_t(frame.Width()));
    }

    TGIFImage shell;  // the logical screen and the global table
    TGIFStreamWriter writer;
    const TGifOptions& options;
    TGifTable table;
    TGIFColorMap localTable;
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
    const bool exactColors = options.Colors == TGifColors::Exact;
    // Web colours without the global table are written as they are rendered, in one walk.
    const int walks = options.Palette || exactColors ? 2 : 1;
    const int steps = walks * frameCount;
    TIndexedFrames frames(width, height);

    // The first walk: the colours and whether merging makes anything transparent.
    TGifTable table;
    std::array<uint8_t, 256> indexOfCube = IdentityIndices();
    std::unique_ptr<TExactPaletteCounter> exact;
    bool keepsColors = true;
    if (exactColors) {
        exact = std::make_unique<TExactPaletteCounter>(options.Merge, frameCount);
        for (int i = 0; i < frameCount; ++i) {
            const QImage& bitmap = renderer.Render(i);
            frames.Next(bitmap, [&](int, int, const uint32_t* pixels, uint8_t* indices, int count) {
                exact->MapRow(pixels, indices, count);
            });
            exact->Count(frames, bitmap);
            if (!Continue(progress, i, steps))
                return TExportResult::Cancelled;
        }
        table.Colors = exact->Table(options.Dither, keepsColors);
        table.Transparency = exact->Transparency();
        table.Local = !options.Palette;
        table.RunsOverTransparency = true;
    } else if (options.Palette) {
        TWebPaletteCounter counter(options.Merge);
        for (int i = 0; i < frameCount; ++i) {
            frames.Next(renderer.Render(i), [](int, int, const uint32_t* pixels, uint8_t* indices, int count) {
                MapRowToCube(pixels, indices, count, IdentityIndices());
            });
            counter.Count(frames, i);
            if (!Continue(progress, i, steps))
                return TExportResult::Cancelled;
        }
        table.Colors = counter.Table(indexOfCube);
        table.Transparency = counter.MergesAny();
        // The table is sorted by use unless the transparent entry was appended to it.
        table.Sorted = !table.Transparency;
    } else {
        table.Colors = CubePalette256();
        table.Local = true;
    }
    renderer.Restart();
    frames.Restart();

    // The second walk maps, merges, crops and writes.
    std::vector<uint8_t> reduced;  // a frame remapped to a reduced palette
    TIndexedFrames::TRowMapper mapRow;
    if (!exactColors) {
        mapRow = [&](int, int, const uint32_t* pixels, uint8_t* indices, int count) {
            MapRowToCube(pixels, indices, count, indexOfCube);
        };
    } else if (keepsColors) {
        mapRow = [&](int, int, const uint32_t* pixels, uint8_t* indices, int count) {
            MapRowByRuns(pixels, indices, count, [&](uint32_t color) { return exact->FinalIndex(color); });
        };
    } else {
        reduced.resize(size_t(width) * size_t(height));
        mapRow = [&](int x, int y, const uint32_t*, uint8_t* indices, int count) {
            std::memcpy(indices, reduced.data() + size_t(y) * size_t(width) + size_t(x), size_t(count));
        };
    }

    TAtomicFile file(path);
    file.Open();
    TGifFrameWriter writer(file, width, height, options, table);
    for (int i = 0; i < frameCount; ++i) {
        const QImage& bitmap = renderer.Render(i);
        if (!reduced.empty())
            exact->Quantizer()->Remap(bitmap, reduced.data());
        frames.Next(bitmap, mapRow);
        writer.Add(frames, GifFrameDelay(project.FrameRepeats[static_cast<size_t>(i)], options.Delay));
        if (!Continue(progress, (walks - 1) * frameCount + i, steps))
            return TExportResult::Cancelled;
    }
    writer.Finish();
    file.Commit();
    return TExportResult::Written;
}
