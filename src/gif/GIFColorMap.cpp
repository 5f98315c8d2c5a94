/*
 * Guards a GIF colour table's limit of 256 entries. Out-of-range indices and overflow throw
 * GIFException. AddColor and Clear reset Sorted; Assign and SetColor leave it unchanged.
 */
#include "gif/GIFColorMap.h"

#include "gif/GIFException.h"

#include <utility>

void TGIFColorMap::SetColor(int index, TGIFColor color)
{
    if (index < 0 || index >= ColorCount())
        throw GIFException(GIFMessage::InvalidColorIndex);
    colors[static_cast<size_t>(index)] = color;
}

int TGIFColorMap::AddColor(TGIFColor color)
{
    if (ColorCount() >= MaxColors)
        throw GIFException(GIFMessage::ColorTableOverflow);
    colors.push_back(color);
    Sorted = false;
    return ColorCount() - 1;
}

void TGIFColorMap::Assign(std::vector<TGIFColor> newColors)
{
    if (newColors.size() > MaxColors)
        throw GIFException(GIFMessage::ColorTableOverflow);
    colors = std::move(newColors);
}

void TGIFColorMap::Clear()
{
    colors.clear();
    Sorted = false;
}

int TGIFColorMap::BitsPerPixel() const
{
    if (colors.empty())
        return 0;
    int bits = 1;
    // 5 colours give 3 bits, because 2^2 = 4 < 5; a single colour still gets 1 bit.
    while ((1 << bits) < ColorCount())
        ++bits;
    return bits;
}
