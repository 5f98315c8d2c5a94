#pragma once

#include "gif/GIFColorMap.h"

#include <cstdint>
#include <memory>
#include <vector>

class TGIFImage;
class TGIFSubImage;

// One colour of one table, with its use count and its place in the unified table.
struct THistogramEntry {
    int64_t Count = 0;
    int OldIndex = 0;
    int NewIndex = 256;
    uint32_t Color = 0; // red + green * 256 + blue * 65536
    THistogramEntry* Head = nullptr; // the entry this one duplicates, if any
    int Order = 0; // position in the combined list before sorting; breaks ties of equal counts
};

// The use of one colour table by the frames that refer to it.
struct THistogram {
    TGIFColorMap* Map = nullptr;
    std::vector<TGIFSubImage*> Frames;
    std::vector<THistogramEntry> Entries; // one per table entry, in table order
    std::vector<THistogramEntry*> Used; // entries with a count, most used first
};

// Replaces the frames' colour tables by one global table holding only the colours used,
// most used first (equal counts keep the order in which the tables list them, so the same
// input always gives the same table).
class TColorMapOptimizer {
public:
    explicit TColorMapOptimizer(TGIFImage& image) : image(image) {}
    void Optimize();

private:
    void CollectHistograms();
    void Feed(THistogram& histogram, TGIFSubImage& frame);
    void BuildTable();
    void RemapPixels();

    TGIFImage& image;
    std::vector<std::unique_ptr<THistogram>> histograms;
    std::vector<THistogramEntry*> entries;
    bool UseTransparency = false;
    std::vector<TGIFColor> newTable;
    int FinalCount = 0;
    int TransparentIndex = 0;
};
