/*
 * Reduces a GIF image in place by merging its colour tables into one sorted global table, turning
 * pixels that repeat the previous frame into transparent ones, and trimming transparent borders.
 * TColorMapOptimizer works in three steps. CollectHistograms and Feed count pixel uses per table.
 * BuildTable merges equal colours and ranks them by use. RemapPixels rewrites every frame's pixels
 * to the new indices. These steps share the histograms, entries, newTable, UseTransparency,
 * TransparentIndex and FinalCount members, so they must run in that order. ApplyFrameOptimizations
 * first masks unchanged pixels, then crops.
 */
#include "gif/GIFOptimizer.h"

#include "gif/ByteRuns.h"
#include "gif/GIFException.h"
#include "gif/GIFImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Red goes in the low byte, blue in bits 16 to 23, so (1, 2, 3) gives 0x030201; equal numbers mean
// exactly equal colours, and ColorOf reverses the packing.
uint32_t ColorValue(TGIFColor c)
{
    return uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16;
}

TGIFColor ColorOf(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16)};
}

// Sum of the absolute channel differences (0 ... 765).
int ColorDistance(uint32_t a, uint32_t b)
{
    // Black against white gives 255 * 3 = 765, the largest possible result.
    int distance = 0;
    for (int shift = 0; shift < 24; shift += 8)
        distance += std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
    return distance;
}

} // namespace

// ---- Colour table unification ----

void TColorMapOptimizer::Optimize()
{
    // BuildTable reads the histograms gathered here, and RemapPixels needs the NewIndex and
    // TransparentIndex values BuildTable sets.
    CollectHistograms();
    BuildTable();
    // Every local table goes; the global table becomes the new one.
    for (int i = 0; i < image.FrameCount(); ++i)
        image.Frame(i).ColorMap.Clear();
    // The local tables were cleared just above, so after remapping every frame indexes this table.
    image.GlobalColorMap().Assign(newTable);
    image.GlobalColorMap().Sorted = true;
    RemapPixels();
}

void TColorMapOptimizer::CollectHistograms()
{
    // Reset because Feed only ORs into it.
    UseTransparency = false;
    auto makeHistogram = [](TGIFColorMap& map) {
        auto histogram = std::make_unique<THistogram>();
        histogram->Map = &map;
        histogram->Entries.resize(static_cast<size_t>(map.ColorCount()));
        for (int i = 0; i < map.ColorCount(); ++i) {
            histogram->Entries[size_t(i)].OldIndex = i;
            histogram->Entries[size_t(i)].Color = ColorValue(map.Color(i));
        }
        return histogram;
    };
    // Frames without their own table draw on the global one; that histogram is kept only if at
    // least one frame fed it, so an unused global table contributes no colours.
    if (!image.GlobalColorMap().Empty()) {
        auto global = makeHistogram(image.GlobalColorMap());
        for (int i = 0; i < image.FrameCount(); ++i) {
            TGIFSubImage& frame = image.Frame(i);
            if (!frame.Empty() && frame.ColorMap.Empty())
                Feed(*global, frame);
        }
        if (!global->Frames.empty())
            histograms.push_back(std::move(global));
    }
    for (int i = 0; i < image.FrameCount(); ++i) {
        TGIFSubImage& frame = image.Frame(i);
        if (frame.Empty() || frame.ColorMap.Empty())
            continue;
        // Each local table gets its own histogram with exactly one frame.
        auto local = makeHistogram(frame.ColorMap);
        Feed(*local, frame);
        histograms.push_back(std::move(local));
    }
}

void TColorMapOptimizer::Feed(THistogram& histogram, TGIFSubImage& frame)
{
    // Recorded so RemapPixels rewrites this frame with this histogram's mapping.
    histogram.Frames.push_back(&frame);
    const bool transparent = frame.Transparent();
    const int transparentIndex = transparent ? frame.TransparentIndex() : -1;
    const int colorCount = histogram.Map->ColorCount();
    uint8_t* pixels = frame.Pixels();
    const size_t n = frame.PixelCount();
    // Four interleaved tallies, so runs of one colour do not wait on the same counter.
    uint32_t tallies[4][256] = {};
    uint64_t counts[256] = {};
    // Chunks of 2^30 pixels keep each 32-bit tally below 2^30 before it is flushed into the 64-bit
    // counts.
    for (size_t start = 0; start < n; start += size_t(1) << 30) {
        const size_t end = std::min(n, start + (size_t(1) << 30));
        size_t i = start;
        for (; i + 4 <= end; i += 4) {
            ++tallies[0][pixels[i]];
            ++tallies[1][pixels[i + 1]];
            ++tallies[2][pixels[i + 2]];
            ++tallies[3][pixels[i + 3]];
        }
        for (; i < end; ++i)
            ++tallies[0][pixels[i]];
        for (int v = 0; v < 256; ++v) {
            counts[v] += uint64_t(tallies[0][v]) + tallies[1][v] + tallies[2][v] + tallies[3][v];
            tallies[0][v] = tallies[1][v] = tallies[2][v] = tallies[3][v] = 0;
        }
    }

    bool usedTransparency = false;
    // Transparent pixels are not a colour use. With index 5 transparent on 100 pixels,
    // usedTransparency becomes true and counts[5] becomes 0.
    if (transparentIndex >= 0 && counts[transparentIndex] > 0) {
        usedTransparency = true;
        counts[transparentIndex] = 0;
    }
    bool outside = false;
    // Looks for any value at or past the table size other than the transparent index.
    for (int value = colorCount; value < 256; ++value)
        outside = outside || (counts[value] > 0 && value != transparentIndex);
    if (outside) {
        // Pixels that point outside their table are repaired to entry 0.
        image.Warning(GIFMessage::ColorNotInTable);
        // Each repaired pixel moves one count to entry 0, so counts keeps matching the pixels.
        for (size_t i = 0; i < n; ++i)
            if (pixels[i] >= colorCount && pixels[i] != transparentIndex) {
                ++counts[0];
                --counts[pixels[i]];
                pixels[i] = 0;
            }
    }
    // Adds with +=, so a shared global histogram accumulates over all its frames.
    for (int value = 0; value < colorCount; ++value)
        histogram.Entries[size_t(value)].Count += static_cast<int64_t>(counts[value]);

    // A transparent flag that no pixel uses is dropped, so this frame does not reserve the
    // transparent slot.
    if (transparent && !usedTransparency) {
        TGIFGraphicControlExtension* control = frame.GraphicControl();
        control->SetTransparentFlag(false);
        control->SetTransparentIndex(0);
    }
    UseTransparency = UseTransparency || usedTransparency;
}

void TColorMapOptimizer::BuildTable()
{
    // Used holds pointers into Entries, so Entries must not be resized after this point.
    auto moreUsed = [](const THistogramEntry* a, const THistogramEntry* b) { return a->Count > b->Count; };
    // Each table's used colours, most used first, then all tables' in one list.
    for (auto& histogram : histograms) {
        for (THistogramEntry& entry : histogram->Entries)
            if (entry.Count > 0)
                histogram->Used.push_back(&entry);
        std::stable_sort(histogram->Used.begin(), histogram->Used.end(), moreUsed);
        entries.insert(entries.end(), histogram->Used.begin(), histogram->Used.end());
    }
    // Order is the position in that list: table by table, most used first. It later breaks ties.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i]->Order = static_cast<int>(i);

    // Equal colours are merged into the first of them (the head).
    std::stable_sort(entries.begin(), entries.end(),
                     [](const THistogramEntry* a, const THistogramEntry* b) { return a->Color > b->Color; });
    // After the stable sort by colour, equal colours are adjacent with the lowest Order first, so
    // that entry becomes the head.
    THistogramEntry* head = nullptr;
    for (THistogramEntry* entry : entries) {
        if (head && entry->Color == head->Color) {
            // If red is used 10 times in one table and 5 in another, the head counts 15, and the
            // other entry drops to 0 and points to the head.
            head->Count += entry->Count;
            entry->Count = 0;
            entry->Head = head;
        } else {
            head = entry;
        }
    }

    // Order is unique, so this ordering is deterministic even with std::sort.
    std::sort(entries.begin(), entries.end(), [](const THistogramEntry* a, const THistogramEntry* b) {
        return a->Count != b->Count ? a->Count > b->Count : a->Order < b->Order;
    });
    // One slot is held back for the transparent entry.
    const int limit = UseTransparency ? 255 : 256;
    FinalCount = 0;
    // Stops at the first zero count; merged duplicates have 0, so they never take a slot of their
    // own.
    while (FinalCount < static_cast<int>(entries.size()) && FinalCount < limit && entries[size_t(FinalCount)]->Count > 0)
        ++FinalCount;
    newTable.clear();
    for (int i = 0; i < FinalCount; ++i) {
        entries[size_t(i)]->NewIndex = i;
        newTable.push_back(ColorOf(entries[size_t(i)]->Color));
    }
    // Duplicates follow their head; colours beyond the limit take the nearest kept colour
    // (the more used one on ties).
    for (size_t i = size_t(FinalCount); i < entries.size(); ++i) {
        THistogramEntry* entry = entries[i];
        if (entry->Head) {
            // Duplicates have count 0 and sort after every head with uses, so the head's NewIndex
            // is already set here.
            entry->NewIndex = entry->Head->NewIndex;
            continue;
        }
        int best = 0;
        // 766 is above any real distance, so the first kept colour always becomes the initial
        // best. If FinalCount is 0, best stays 0. The strict < keeps the earlier, more used colour
        // on ties.
        int bestDistance = 766;
        for (int k = 0; k < FinalCount; ++k) {
            const int distance = ColorDistance(entry->Color, entries[size_t(k)]->Color);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        entry->NewIndex = best;
    }
    if (UseTransparency) {
        // The transparent entry is black and placed after all kept colours.
        TransparentIndex = FinalCount;
        newTable.push_back(TGIFColor{});
        ++FinalCount;
    }
}

void TColorMapOptimizer::RemapPixels()
{
    for (auto& histogram : histograms) {
        uint8_t map[256] = {};
        // Entries with a NewIndex of 256 or more leave their old index mapped to 0.
        for (const THistogramEntry& entry : histogram->Entries)
            if (entry.NewIndex < 256)
                map[entry.OldIndex] = static_cast<uint8_t>(entry.NewIndex);
        for (TGIFSubImage* frame : histogram->Frames) {
            // Copied per frame, because frames sharing one table can have different transparent
            // indices.
            uint8_t frameMap[256];
            std::memcpy(frameMap, map, sizeof frameMap);
            if (frame->Transparent() && UseTransparency) {
                frameMap[frame->TransparentIndex()] = static_cast<uint8_t>(TransparentIndex);
                // The frame's flag is kept; only its index moves to the shared transparent entry.
                frame->GraphicControl()->SetTransparentIndex(static_cast<uint8_t>(TransparentIndex));
            }
            uint8_t* pixels = frame->Pixels();
            const size_t n = frame->PixelCount();
            for (size_t i = 0; i < n; ++i)
                pixels[i] = frameMap[pixels[i]];
        }
    }
}

void TGIFImage::UnifyColorTables()
{
    // The optimizer lives only for this call and works on this image directly.
    TColorMapOptimizer optimizer(*this);
    optimizer.Optimize();
}

// ---- Frame merge and crop ----

void TGIFImage::ApplyFrameOptimizations(TFrameOptimizations options)
{
    if (frames.empty())
        return;
    if (options & foMerge) {
        // Backwards, so each frame is compared with its predecessor's full content before the
        // predecessor itself is masked. Frames restored to their previous state are skipped.
        for (int i = FrameCount() - 1; i >= 1; --i) {
            // Skips back over frames with disposal 3, since after they are restored the frame
            // before them is what shows. The walk stops at frame 0.
            int j = i - 1;
            while (j > 0 && frames[size_t(j)]->GraphicControl() && frames[size_t(j)]->GraphicControl()->Disposal() == 3)
                --j;
            frames[size_t(i)]->MaskUnchangedPixels(frames[size_t(j)].get());
        }
    }
    if (options & foCrop) {
        // Walking backwards means DeleteFrame(i) only shifts frames already visited.
        for (int i = FrameCount() - 1; i >= 0; --i) {
            TGIFSubImage& frame = *frames[size_t(i)];
            if (frame.Empty() || !frame.Transparent())
                continue;
            // Read before cropping, since the frame may end up empty and be deleted.
            const uint16_t delay = frame.Delay();
            frame.CropTransparentBorder();
            if (!frame.Empty())
                continue;
            // The dropped frame's time goes to the frame before it, so the animation keeps its length.
            if (i > 0 && delay > 0) {
                TGIFSubImage& previous = *frames[size_t(i - 1)];
                TGIFGraphicControlExtension* control = previous.GraphicControl();
                if (!control)
                    control = &previous.AddGraphicControl();
                // The sum is clamped, so 65000 + 1000 gives 65535.
                control->Delay = static_cast<uint16_t>(std::min(0xFFFF, control->Delay + delay));
            }
            DeleteFrame(i);
        }
    }
}

// Black appended to the frame's table, or the transparent entry that frames on the global
// table already share.
int TGIFSubImage::AcquireTransparentIndex()
{
    // With a local table, black is appended there and its new index returned.
    if (!ColorMap.Empty())
        return ColorMap.AddColor(TGIFColor{});
    for (int i = 0; i < owner->FrameCount(); ++i) {
        const TGIFSubImage& other = owner->Frame(i);
        if (&other == this || !other.Transparent() || !other.ColorMap.Empty())
            continue;
        // Shared only when none of this frame's own pixels uses that index for a colour.
        const uint8_t index = other.TransparentIndex();
        // Sharing fails if this frame uses that index as a visible colour.
        if (!std::memchr(pixels.data(), index, pixels.size()))
            return index;
    }
    return owner->GlobalColorMap().AddColor(TGIFColor{});
}

void TGIFSubImage::MaskUnchangedPixels(const TGIFSubImage* previous)
{
    // An empty frame or missing predecessor leaves nothing to compare.
    if (Empty() || !previous || previous->Empty())
        return;
    // Disposal 2 or 3 means the previous frame is not shown under this one, so its pixels prove
    // nothing.
    if (const TGIFGraphicControlExtension* control = previous->GraphicControl())
        if (control->Disposal() == 2 || control->Disposal() == 3)
            return;
    // The overlap in screen coordinates: spans 0..10 and 5..20 give x0 = 5, x1 = 10.
    const int x0 = std::max(left, previous->left);
    const int y0 = std::max(top, previous->top);
    const int x1 = std::min(left + width, previous->left + previous->width);
    const int y1 = std::min(top + height, previous->top + previous->height);
    if (x0 >= x1 || y0 >= y1)
        return;

    const bool wasTransparent = Transparent();
    bool known = wasTransparent;
    int transparentIndex = wasTransparent ? TransparentIndex() : -1;
    if (!wasTransparent) {
        // Without transparency an entry must be added, which needs a non-empty table with room for
        // one more.
        const int count = ActiveColorMap().ColorCount();
        if (count < 1 || count > 255)
            return;
    }
    const int previousTransparent = previous->Transparent() ? previous->TransparentIndex() : -1;

    // Colours as numbers; entries outside a table get values that never match.
    const TGIFColorMap& ownMap = ActiveColorMap();
    const TGIFColorMap& previousMap = previous->ActiveColorMap();
    const bool sameTable = &ownMap == &previousMap;
    uint32_t ownColors[256];
    uint32_t previousColors[256];
    for (int i = 0; i < 256; ++i) {
        // Offsets 0x01000000 and 0x02000000 lie above any 24-bit colour and differ between the two
        // arrays, so entries outside a table never match anything.
        ownColors[i] = i < ownMap.ColorCount() ? ColorValue(ownMap.Color(i)) : 0x01000000u + uint32_t(i);
        previousColors[i] = i < previousMap.ColorCount() ? ColorValue(previousMap.Color(i)) : 0x02000000u + uint32_t(i);
    }

    auto colorsMatch = [&](uint8_t f, uint8_t p) {
        // With one shared table, equal indices match even when the colours are duplicated in it.
        return (sameTable && f == p) || ownColors[f] == previousColors[p];
    };
    auto ownRow = [&](int y) { return ScanLine(y - top) + (x0 - left); };
    auto previousRow = [&](int y) { return previous->ScanLine(y - previous->top) + (x0 - previous->left); };
    const int columns = x1 - x0;

    if (!known) {
        // Nothing changes until the first unchanged pixel is found; only then is an entry spent.
        bool found = false;
        // Pixels that are transparent in the previous frame never count as unchanged.
        for (int y = y0; y < y1 && !found; ++y) {
            const uint8_t* own = ownRow(y);
            const uint8_t* before = previousRow(y);
            for (int x = 0; x < columns && !found; ++x)
                found = before[x] != previousTransparent && colorsMatch(own[x], before[x]);
        }
        if (!found)
            return;
        // Only now may the table grow or a shared index be taken.
        transparentIndex = AcquireTransparentIndex();
        known = true;
    }
    const uint8_t t = static_cast<uint8_t>(transparentIndex);

    // With one shared table whose colours are all different (the transparent entry aside,
    // when the previous frame does not show it as a colour), equal colours mean equal indices
    // and the row loop needs no table lookups.
    bool indicesSuffice = sameTable;
    // The transparent entry is left out of the duplicate check, so its colour may repeat another
    // entry.
    if (indicesSuffice) {
        std::vector<uint32_t> seen;
        for (int i = 0; i < ownMap.ColorCount(); ++i)
            if (i != transparentIndex)
                seen.push_back(ownColors[i]);
        std::sort(seen.begin(), seen.end());
        indicesSuffice = std::adjacent_find(seen.begin(), seen.end()) == seen.end();
    }
    // If the previous frame shows t as a colour, that colour may equal another entry, which only
    // the colour comparison below would catch.
    for (int y = y0; y < y1 && indicesSuffice && t != previousTransparent; ++y)
        indicesSuffice = !std::memchr(previousRow(y), t, size_t(columns));
    for (int y = y0; y < y1; ++y) {
        uint8_t* own = ownRow(y);
        const uint8_t* before = previousRow(y);
        if (indicesSuffice) {
            const int pt = previousTransparent;
            for (int x = 0; x < columns; ++x) {
                const uint8_t f = own[x];
                const uint8_t p = before[x];
                // With t = 7, f = p = 3 gives 7, and f = 3 with p = 4 stays 3.
                own[x] = (f == p && p != pt) ? t : f;
            }
            continue;
        }
        for (int x = 0; x < columns; ++x) {
            const uint8_t f = own[x];
            const uint8_t p = before[x];
            // Pixels already transparent (f == t) stay as they are.
            if (f != t && p != previousTransparent && colorsMatch(f, p))
                own[x] = t;
        }
    }
    // The flag is set only when this call acquired the index.
    if (!wasTransparent && known) {
        TGIFGraphicControlExtension* control = GraphicControl();
        if (!control)
            control = &AddGraphicControl();
        control->SetTransparentFlag(true);
        control->SetTransparentIndex(static_cast<uint8_t>(transparentIndex));
    }
}

void TGIFSubImage::CropTransparentBorder()
{
    if (Empty() || !Transparent())
        return;
    const uint8_t t = TransparentIndex();
    // The bounding box of the pixels that are not transparent.
    int x0 = width;
    int x1 = -1;
    int y0 = height;
    int y1 = -1;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = ScanLine(y);
        // The number of leading transparent pixels is the first visible column.
        const int first = static_cast<int>(RunLength(row, size_t(width), t));
        if (first == width)
            continue;
        int last = width - 1;
        // This always ends inside the row, because a visible pixel exists at column first.
        while (row[last] == t)
            --last;
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
        y0 = std::min(y0, y);
        // Rows go downwards, so the last row seen with a visible pixel is the bottom.
        y1 = y;
    }
    if (x1 < 0) {
        // A fully transparent frame becomes empty; ApplyFrameOptimizations then deletes it.
        Clear();
        return;
    }
    const int newWidth = x1 - x0 + 1;
    const int newHeight = y1 - y0 + 1;
    if (newWidth == width && newHeight == height)
        return;
    std::vector<uint8_t> cropped(static_cast<size_t>(newWidth) * static_cast<size_t>(newHeight));
    for (int y = 0; y < newHeight; ++y)
        std::memcpy(cropped.data() + static_cast<size_t>(y) * size_t(newWidth), ScanLine(y0 + y) + x0, size_t(newWidth));
    pixels = std::move(cropped);
    // Moving the offsets by the crop keeps the remaining pixels at the same screen position.
    left += x0;
    top += y0;
    width = newWidth;
    height = newHeight;
}
