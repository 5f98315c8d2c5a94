#pragma once

#include "core/Geometry.h"
#include "core/Sections.h"

#include <cstdint>
#include <vector>

class ByteReader;
class ByteWriter;
class TFigureType;

// How the inside of a circle segment is painted.
enum class TCircleInside : uint8_t {
    White = 0,  // as circles have always been
    Empty = 1,  // the outline alone
    Own = 2,    // the segment's own colour
    Other = 3,  // InsideColor
};

// The look of one segment beyond its shape. The default is the look every segment had before
// styles: the figure's colour, opaque, a white inside.
struct TSegmentStyle {
    static constexpr uint8_t MaxOpacity = 100;

    bool HasColor = false;  // otherwise the figure's colour, which the Colour command sets
    TColor Color = 0;
    uint8_t Opacity = MaxOpacity;  // percent
    TCircleInside Inside = TCircleInside::White;
    TColor InsideColor = 0xFFFFFF;

    bool IsDefault() const { return *this == TSegmentStyle{}; }
    bool operator==(const TSegmentStyle&) const = default;
};

// A closed shape through three or more handles of the type, in order, painted behind the
// segments; it moves with the pose.
struct TFill {
    static constexpr int MinHandles = 3;

    std::vector<uint8_t> Handles;
    TColor Color = 0;
    uint8_t Opacity = TSegmentStyle::MaxOpacity;

    bool operator==(const TFill&) const = default;
};

// The styles of a figure type: none at all for an unstyled type (saved as before, byte for
// byte), otherwise one style per segment and the fills.
struct TFigureStyles {
    std::vector<TSegmentStyle> Segments;  // empty, or one per segment
    std::vector<TFill> Fills;

    bool IsStyled() const;
    // The style of segment `index`; the default one when the type has none.
    const TSegmentStyle& Of(int index) const;
    // The style of segment `index` to change, every segment getting one first.
    TSegmentStyle& Edit(int index, int segmentCount);
    // Keeps the styles in step with the segments: resized with them, and after segment
    // `segment` whose end handle `removed` was deleted and handle `last` renumbered to it.
    void Resize(int segmentCount);
    void SegmentDeleted(int segment, uint8_t removed, uint8_t last);

    bool operator==(const TFigureStyles&) const = default;
};

// The styles' bytes, the content of the "STYL" section of a figure type file and of each entry
// of the project's "TSTY" section (layout beside the code). Reading refuses, with the reader's
// message, a style count other than 0 or the type's segment count, an opacity above 100, an
// unknown inside, a fill of fewer than three handles or naming a handle the type lacks.
void WriteStyles(ByteWriter& out, const TFigureStyles& styles);
void ReadStyles(ByteReader& in, TFigureStyles& styles, int segmentCount);

// The figure type file's section of styles, written only for a styled type.
TSectionHandler<TFigureType> StyleSection();
