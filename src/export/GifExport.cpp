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
#include <tuple>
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

// The index of a colour in the web palette's cube.
uint8_t CubeIndexOf(uint32_t color)
{
    return static_cast<uint8_t>(CubeLevel(int(color >> 16)) * 36 + CubeLevel(int(color >> 8 & 0xFF)) * 6 +
                                CubeLevel(int(color & 0xFF)));
}

// The frames of the export as colour indices, one after the other, and the number of pixels of
// each index in the frame held now. Only the pixels that differ from the previous frame's are
// looked at again, which in an animation is a small part of each frame.
class TIndexedFrames {
public:
    TIndexedFrames(int width, int height)
        : width(width), height(height), pixels(size_t(width) * size_t(height)), current(pixels.size()),
          previous(pixels.size()), spans(size_t(height))
    {
    }

    // The next frame (an RGB32 bitmap of the export's size), each colour's index given by
    // `indexOf(0xRRGGBB)`, the same for the same colour.
    template <typename TIndexOf>
    void Next(const QImage& bitmap, TIndexOf indexOf)
    {
        StartFrame();
        for (int y = 0; y < height; ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(bitmap.constScanLine(y));
            uint32_t* seen = pixels.data() + size_t(y) * size_t(width);
            uint8_t* indices = Row(current, y);
            // Line art is mostly runs of one colour: a colour like the one before takes its index
            // without a new lookup.
            uint32_t lastColor = NoColor;
            uint8_t lastIndex = 0;
            auto lookUp = [&](uint32_t pixel) {
                const uint32_t color = pixel & 0xFFFFFF;
                if (color != lastColor) {
                    lastColor = color;
                    lastIndex = indexOf(color);
                }
                return lastIndex;
            };
            if (first) {
                std::memcpy(seen, source, size_t(width) * sizeof(uint32_t));
                for (int x = 0; x < width; ++x)
                    indices[x] = lookUp(source[x]);
                spans[size_t(y)] = {0, width};
                if (counting)
                    CountRow(indices, width);
                continue;
            }
            const auto [left, right] = FindSpan(y, source, seen);
            // A pixel of a colour seen there before keeps its index.
            for (int x = left; x < right; ++x) {
                // Unchanged pixels are skipped two at a time.
                while (x + 2 <= right && SamePair(source + x, seen + x))
                    x += 2;
                if (x == right)
                    break;
                if (source[x] == seen[x])
                    continue;
                seen[x] = source[x];
                const uint8_t index = lookUp(source[x]);
                if (counting) {
                    --counts[indices[x]];
                    ++counts[index];
                }
                indices[x] = index;
            }
        }
    }

    // The next frame with the indices `given` for the whole frame (a palette reduced with
    // dithering, where equal colours may get different indices). The indices change only
    // inside the part of each row whose pixels changed; the counts are not kept.
    void NextWithIndices(const QImage& bitmap, const uint8_t* given)
    {
        StartFrame();
        for (int y = 0; y < height; ++y) {
            const auto* source = reinterpret_cast<const uint32_t*>(bitmap.constScanLine(y));
            uint32_t* seen = pixels.data() + size_t(y) * size_t(width);
            const uint8_t* row = given + size_t(y) * size_t(width);
            if (first) {
                std::memcpy(seen, source, size_t(width) * sizeof(uint32_t));
                std::memcpy(Row(current, y), row, size_t(width));
                spans[size_t(y)] = {0, width};
                continue;
            }
            const auto [left, right] = FindSpan(y, source, seen);
            std::memcpy(seen + left, source + left, size_t(right - left) * sizeof(uint32_t));
            std::memcpy(Row(current, y) + left, row + left, size_t(right - left));
        }
    }

    // Back to before the first frame; `count` tells whether Counts are kept.
    void Restart(bool count)
    {
        started = false;
        counting = count;
    }

    int Width() const { return width; }
    int Height() const { return height; }
    bool First() const { return first; }
    // The columns [first, second) of row y between its first and its last changed pixel;
    // outside them the indices are the previous frame's.
    std::pair<int, int> ChangedSpan(int y) const { return spans[size_t(y)]; }
    const uint8_t* CurrentRow(int y) const { return Row(current, y); }
    // The previous frame's indices of row y, valid inside ChangedSpan(y) only.
    const uint8_t* PreviousRow(int y) const { return Row(previous, y); }
    const std::vector<uint8_t>& Current() const { return current; }
    // The number of pixels of each index in the current frame (from a mapping by colour, while
    // counting).
    const std::array<int64_t, 256>& Counts() const { return counts; }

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
    static constexpr uint32_t NoColor = 0xFFFFFFFFu;  // never a 24-bit colour

    void StartFrame()
    {
        first = !started;
        started = true;
        if (first)
            counts.fill(0);
    }

    static bool SamePair(const uint32_t* a, const uint32_t* b)
    {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x == y;
    }

    // The span of row y between its first and its last pixel that differ from what `seen`
    // holds (empty when none does); the previous indices inside it are kept aside.
    std::pair<int, int> FindSpan(int y, const uint32_t* source, const uint32_t* seen)
    {
        std::pair<int, int> span{0, 0};
        if (std::memcmp(source, seen, size_t(width) * sizeof(uint32_t)) != 0) {
            int left = 0;
            while (source[left] == seen[left])
                ++left;
            int right = width;
            while (source[right - 1] == seen[right - 1])
                --right;
            std::memcpy(Row(previous, y) + left, Row(current, y) + left, size_t(right - left));
            span = {left, right};
        }
        spans[size_t(y)] = span;
        return span;
    }

    // Adds a row's indices to the counts, by runs: line art is long runs of one index.
    void CountRow(const uint8_t* p, int count)
    {
        const uint8_t* end = p + count;
        while (p != end) {
            const uint8_t value = *p;
            const uint8_t* run = p;
            while (p != end && *p == value)
                ++p;
            counts[value] += p - run;
        }
    }

    uint8_t* Row(std::vector<uint8_t>& indices, int y) { return indices.data() + size_t(y) * size_t(width); }
    const uint8_t* Row(const std::vector<uint8_t>& indices, int y) const
    {
        return indices.data() + size_t(y) * size_t(width);
    }

    int width;
    int height;
    bool started = false;
    bool first = true;
    bool counting = true;
    std::vector<uint32_t> pixels;  // the pixels the indices were made from
    std::vector<uint8_t> current;
    std::vector<uint8_t> previous;
    std::vector<std::pair<int, int>> spans;
    std::array<int64_t, 256> counts{};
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
        const std::array<int64_t, 256>& counts = frames.Counts();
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

    // The index of a colour in the order the colours are first seen. Past 256 colours the
    // indices no longer matter: libimagequant makes the table.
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
        const std::array<int64_t, 256>& counts = frames.Counts();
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
        if (table.Local) {
            frame->ColorMap.Assign(localTable.Colors());
            frame->ColorMap.Sorted = localTable.Sorted;
        }
        if (frames.First())
            frame->AddLoopExtension(0);
        TGIFGraphicControlExtension& control = frame->AddGraphicControl();
        control.Delay = delay;
        if (transparentIndex < 0 || !frames.AnyEqual()) {
            frame->SetBounds(0, 0, frames.Width(), frames.Height());
            std::memcpy(frame->Pixels(), frames.Current().data(), frames.Current().size());
        } else {
            control.SetTransparentFlag(true);
            control.SetTransparentIndex(static_cast<uint8_t>(transparentIndex));
            Mask(frames, *frame);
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
    // The current frame with the pixels equal to the previous frame's made transparent, cropped
    // to the pixels that are not when cropping is on (none: an empty frame).
    void Mask(const TIndexedFrames& frames, TGIFSubImage& frame) const
    {
        int x0 = 0;
        int y0 = 0;
        int x1 = frames.Width();
        int y1 = frames.Height();
        if (options.Crop) {
            std::tie(x0, y0, x1, y1) = ChangedBox(frames);
            if (x0 >= x1)
                return;
        }
        frame.SetBounds(x0, y0, x1 - x0, y1 - y0);
        const uint8_t t = static_cast<uint8_t>(transparentIndex);
        int64_t maskedRuns = 0;
        int64_t opaqueRuns = 0;
        for (int y = y0; y < y1; ++y) {
            uint8_t* out = frame.ScanLine(y - y0);
            const uint8_t* now = frames.CurrentRow(y);
            const uint8_t* before = frames.PreviousRow(y);
            const auto [left, right] = frames.ChangedSpan(y);
            if (!table.RunsOverTransparency) {
                std::memset(out, t, size_t(x1 - x0));
                for (int x = std::max(left, x0); x < std::min(right, x1); ++x)
                    out[x - x0] = now[x] == before[x] ? t : now[x];
                continue;
            }
            maskedRuns += MaskKeepingRuns(now + x0, before + x0, out, x1 - x0, left - x0, right - x0);
            int64_t changes = 0;
            for (int x = x0 + 1; x < x1; ++x)
                changes += now[x] != now[x - 1];
            opaqueRuns += 1 + changes;
        }
        if (table.RunsOverTransparency)
            ChooseRuns(frames, frame, maskedRuns, opaqueRuns);
    }

    // Writes `count` pixels of a row: the pixels that changed (inside [left, right), where
    // `now` differs from `before`) get their index, an unchanged one gets its index where that
    // continues the index written before it in the row, else the transparent index. Returns
    // the number of runs written (changes of index along the row, the first pixel included).
    int64_t MaskKeepingRuns(const uint8_t* now, const uint8_t* before, uint8_t* out, int count, int left, int right) const
    {
        const uint8_t t = static_cast<uint8_t>(transparentIndex);
        int64_t runs = 0;
        int last = -1;  // no index: the first pixel starts a run
        auto put = [&](int x, uint8_t value) {
            out[x] = value;
            runs += value != last;
            last = value;
        };
        left = std::clamp(left, 0, count);
        right = std::clamp(right, left, count);
        // Before the changed part everything is unchanged: transparent, as no index was
        // written before the first pixel (and no pixel has the transparent index).
        if (left > 0) {
            std::memset(out, t, size_t(left));
            runs = 1;
            last = t;
        }
        int x = left;
        while (x < right) {
            // Eight unchanged pixels that all continue the last index, or that follow a
            // transparent one (and so stay transparent), are written at once.
            if (x + 8 <= right && last >= 0) {
                uint64_t a;
                uint64_t b;
                std::memcpy(&a, now + x, 8);
                std::memcpy(&b, before + x, 8);
                const uint64_t pattern = 0x0101010101010101ull * uint8_t(last);
                if (a == b && (a == pattern || last == t)) {
                    std::memcpy(out + x, &pattern, 8);
                    x += 8;
                    continue;
                }
            }
            const bool changed = now[x] != before[x];
            put(x, changed || now[x] == last ? now[x] : t);
            ++x;
        }
        // After it everything is unchanged again.
        for (; x < count && now[x] == last; ++x)
            out[x] = now[x];
        if (x < count) {
            std::memset(out + x, t, size_t(count - x));
            runs += last != t;
        }
        return runs;
    }

    // The box [x0, x1) x [y0, y1) around the pixels whose index changed (x0 >= x1 for none).
    static std::tuple<int, int, int, int> ChangedBox(const TIndexedFrames& frames)
    {
        int x0 = frames.Width();
        int x1 = 0;
        int y0 = frames.Height();
        int y1 = 0;
        for (int y = 0; y < frames.Height(); ++y) {
            auto [left, right] = frames.ChangedSpan(y);
            const uint8_t* now = frames.CurrentRow(y);
            const uint8_t* before = frames.PreviousRow(y);
            while (left < right && now[left] == before[left])
                ++left;
            while (left < right && now[right - 1] == before[right - 1])
                --right;
            if (left == right)
                continue;
            x0 = std::min(x0, left);
            x1 = std::max(x1, right);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        return {x0, y0, x1, y1};
    }

    // Chooses how the unchanged pixels inside the frame are written: each given its colour back
    // where that continues the colour written before it (as Mask wrote them), or all of them
    // given their colours. The one with fewer runs (fewer changes of index along the rows, as
    // counted by Mask) wins; the encoder turns long runs into few codes. Line art usually keeps
    // its colours, a picture background stays transparent between figures far apart.
    static void ChooseRuns(const TIndexedFrames& frames, TGIFSubImage& frame, int64_t maskedRuns, int64_t opaqueRuns)
    {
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
    TGifFrameRenderer renderer(project, options.Shrink, options.Look);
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
    std::array<uint8_t, 256> indexOfCube{};  // the table index of each cube colour
    for (size_t i = 0; i < indexOfCube.size(); ++i)
        indexOfCube[i] = static_cast<uint8_t>(i);
    std::unique_ptr<TExactPaletteCounter> exact;
    bool keepsColors = true;
    if (exactColors) {
        exact = std::make_unique<TExactPaletteCounter>(options.Merge, frameCount);
        for (int i = 0; i < frameCount; ++i) {
            const QImage& bitmap = renderer.Render(i);
            frames.Next(bitmap, [&](uint32_t color) { return exact->IndexOf(color); });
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
            frames.Next(renderer.Render(i), CubeIndexOf);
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
    frames.Restart(false);

    // The second walk maps, merges, crops and writes.
    TAtomicFile file(path);
    file.Open();
    TGifFrameWriter writer(file, width, height, options, table);
    // Walks the frames, `next(bitmap)` giving each its indices in the table.
    auto write = [&](auto next) {
        for (int i = 0; i < frameCount; ++i) {
            next(renderer.Render(i));
            writer.Add(frames, GifFrameDelay(project.FrameRepeats[static_cast<size_t>(i)], options.Delay));
            if (!Continue(progress, (walks - 1) * frameCount + i, steps))
                return false;
        }
        return true;
    };
    bool written;
    if (!exactColors) {
        written = write([&](const QImage& bitmap) {
            frames.Next(bitmap, [&](uint32_t color) { return indexOfCube[CubeIndexOf(color)]; });
        });
    } else if (keepsColors) {
        written = write([&](const QImage& bitmap) {
            frames.Next(bitmap, [&](uint32_t color) { return exact->FinalIndex(color); });
        });
    } else {
        std::vector<uint8_t> reduced(size_t(width) * size_t(height));  // a frame remapped to the reduced palette
        written = write([&](const QImage& bitmap) {
            exact->Quantizer()->Remap(bitmap, reduced.data());
            frames.NextWithIndices(bitmap, reduced.data());
        });
    }
    if (!written)
        return TExportResult::Cancelled;
    writer.Finish();
    file.Commit();
    return TExportResult::Written;
}
