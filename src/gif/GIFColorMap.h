#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct TGIFColor {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;

    friend bool operator==(const TGIFColor&, const TGIFColor&) = default;
};

// A GIF colour table of at most 256 entries. A table without entries counts as absent.
class TGIFColorMap {
public:
    static constexpr int MaxColors = 256;

    int ColorCount() const { return static_cast<int>(colors.size()); }
    bool Empty() const { return colors.empty(); }

    // The colour of an entry; entries beyond the table read as black, as they are written.
    TGIFColor Color(int index) const
    {
        return index >= 0 && index < ColorCount() ? colors[static_cast<size_t>(index)] : TGIFColor{};
    }
    void SetColor(int index, TGIFColor color);
    const std::vector<TGIFColor>& Colors() const { return colors; }

    // Appends without looking for an equal entry; clears Sorted. Throws "Color table overflow".
    int AddColor(TGIFColor color);
    // Replaces every entry; more than 256 colours throw "Color table overflow".
    void Assign(std::vector<TGIFColor> newColors);
    void Clear();

    // 0 for an empty table, else the smallest b >= 1 with 2^b >= ColorCount.
    int BitsPerPixel() const;

    // Written as the table's sort flag.
    bool Sorted = false;

private:
    std::vector<TGIFColor> colors;
};

class TGIFGlobalColorMap : public TGIFColorMap {};
class TGIFLocalColorMap : public TGIFColorMap {};
