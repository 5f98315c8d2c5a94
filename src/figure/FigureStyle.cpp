/*
 * Keeps the per-segment looks and the fills of a figure type, and turns them into bytes and back.
 * TFigureStyles is either empty or holds one entry per segment. Of answers with a shared default
 * when it is empty, Edit gives every segment a style first, and Resize and SegmentDeleted keep the
 * vector in step as the type's segments change. WriteStyles and ReadStyles follow the layout
 * above, and ReadStyles builds a fresh TFigureStyles that it assigns only after every field has
 * been read and checked. StyleSection wires both into the figure type file and gives no section
 * for an unstyled type.
 */
#include "figure/FigureStyle.h"

#include "core/ByteStream.h"
#include "figure/FigureType.h"

#include <algorithm>

// Layout of the styles (all little-endian):
//   u8   S: the number of segment styles, 0 or the type's segment count
//   S x  u8 flags (bit 0: own colour), u32 colour ($00BBGGRR), u8 opacity (0..100),
//        u8 circle inside (0 white, 1 empty, 2 own colour, 3 other colour), u32 inside colour
//   u8   F: the number of fills
//   F x  u8 handle count H (>= 3), H x u8 handle, u32 colour, u8 opacity (0..100)

namespace {

// Shared default that Of returns for an unstyled type or an index out of range; with static
// storage, the returned reference stays valid.
const TSegmentStyle DefaultStyle;

// Masks to 24 bits, so any written colour passes ReadColor's check; e.g. 0x12345678 is written as
// 0x345678.
void WriteColor(ByteWriter& out, TColor color) { out.U32(color & 0xFFFFFF); }

TColor ReadColor(ByteReader& in)
{
    const uint32_t value = in.U32();
    // Values above 0xFFFFFF are refused, matching the $00BBGGRR layout whose top byte is zero.
    in.Require(value <= 0xFFFFFF);
    return value;
}

uint8_t ReadOpacity(ByteReader& in)
{
    const uint8_t value = in.U8();
    in.Require(value <= TSegmentStyle::MaxOpacity);
    return value;
}

}  // namespace

bool TFigureStyles::IsStyled() const
{
    // A vector of all-default styles counts as unstyled, so such a type writes no section and
    // reloads with an empty vector, which Of shows the same way.
    return !Fills.empty() || std::any_of(Segments.begin(), Segments.end(),
                                         [](const TSegmentStyle& style) { return !style.IsDefault(); });
}

const TSegmentStyle& TFigureStyles::Of(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < Segments.size() ? Segments[static_cast<size_t>(index)]
                                                                        : DefaultStyle;
}

TSegmentStyle& TFigureStyles::Edit(int index, int segmentCount)
{
    // An empty vector grows to one default per segment, so a type never holds styles for only some
    // segments; at() throws std::out_of_range for an index at or past segmentCount.
    if (Segments.size() != static_cast<size_t>(segmentCount))
        Segments.resize(static_cast<size_t>(segmentCount));
    return Segments.at(static_cast<size_t>(index));
}

void TFigureStyles::Resize(int segmentCount)
{
    // An unstyled type stays unstyled; a styled one gets default styles for added segments or
    // loses its trailing ones.
    if (!Segments.empty())
        Segments.resize(static_cast<size_t>(segmentCount));
}

void TFigureStyles::SegmentDeleted(int segment, uint8_t removed, uint8_t last)
{
    if (static_cast<size_t>(segment) < Segments.size())
        Segments.erase(Segments.begin() + segment);
    // Erasing before renumbering matters: renaming last to removed first would let the erase drop
    // the renamed handle too. E.g. fill {1, 3, 4} with removed 3 and last 4 becomes {1, 4}, then
    // {1, 3}, and is then dropped for having two handles.
    for (TFill& fill : Fills) {
        std::erase(fill.Handles, removed);
        for (uint8_t& handle : fill.Handles)
            if (handle == last)
                handle = removed;
    }
    std::erase_if(Fills, [](const TFill& fill) { return fill.Handles.size() < size_t(TFill::MinHandles); });
}

void WriteStyles(ByteWriter& out, const TFigureStyles& styles)
{
    // Counts are single bytes; S is 0 when the type is unstyled.
    out.U8(static_cast<uint8_t>(styles.Segments.size()));
    for (const TSegmentStyle& style : styles.Segments) {
        out.U8(style.HasColor ? 1 : 0);
        WriteColor(out, style.Color);
        out.U8(style.Opacity);
        out.U8(static_cast<uint8_t>(style.Inside));
        WriteColor(out, style.InsideColor);
    }
    out.U8(static_cast<uint8_t>(styles.Fills.size()));
    for (const TFill& fill : styles.Fills) {
        out.U8(static_cast<uint8_t>(fill.Handles.size()));
        for (const uint8_t handle : fill.Handles)
            out.U8(handle);
        WriteColor(out, fill.Color);
        out.U8(fill.Opacity);
    }
}

void ReadStyles(ByteReader& in, TFigureStyles& styles, int segmentCount)
{
    TFigureStyles read;
    const int count = in.U8();
    // Zero means unstyled, and any other count must equal the segment count, which the type record
    // supplies because it is read before its sections.
    in.Require(count == 0 || count == segmentCount);
    for (int i = 0; i < count; ++i) {
        TSegmentStyle style;
        const uint8_t flags = in.U8();
        in.Require(flags <= 1);
        style.HasColor = flags == 1;
        style.Color = ReadColor(in);
        style.Opacity = ReadOpacity(in);
        const uint8_t inside = in.U8();
        in.Require(inside <= static_cast<uint8_t>(TCircleInside::Other));
        style.Inside = static_cast<TCircleInside>(inside);
        style.InsideColor = ReadColor(in);
        read.Segments.push_back(style);
    }
    const int fills = in.U8();
    for (int i = 0; i < fills; ++i) {
        TFill fill;
        const int handles = in.U8();
        in.Require(handles >= TFill::MinHandles);
        for (int h = 0; h < handles; ++h) {
            const uint8_t handle = in.U8();
            // Handles run from 0 to segmentCount, one more than the segments, hence <= rather than
            // <.
            in.Require(handle <= segmentCount);
            fill.Handles.push_back(handle);
        }
        fill.Color = ReadColor(in);
        fill.Opacity = ReadOpacity(in);
        read.Fills.push_back(std::move(fill));
    }
    // The only write to styles, reached after every byte was read and checked.
    styles = std::move(read);
}

TSectionHandler<TFigureType> StyleSection()
{
    return {SectionTag("STYL"),
            [](ByteReader& in, TFigureType& type) { ReadStyles(in, type.Styles, type.SegmentCount); },
            [](const TFigureType& type) -> std::optional<QByteArray> {
                // Returning no bytes keeps this section out of an unstyled type's file, so a file
                // with no other sections stays version 1.
                if (!type.Styles.IsStyled())
                    return std::nullopt;
                QByteArray bytes;
                ByteWriter out(bytes);
                WriteStyles(out, type.Styles);
                return bytes;
            }};
}
