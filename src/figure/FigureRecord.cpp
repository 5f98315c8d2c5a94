#include "core/ByteStream.h"
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <cmath>
#include <cstring>

namespace {

// Poses read from a file must stay far inside the integer range of the bounding rectangle and
// of the drawing code, whatever the type's lengths and the zoom; real poses are a few thousand
// pixels at most.
constexpr double MaxCoordinate = 1e7;

bool Plausible(double value) { return std::isfinite(value) && std::fabs(value) <= MaxCoordinate; }

// Everything the bounds and the drawing code turn into integers: handle positions, and
// lengths, pen widths and sprite heights at the figure's scale. No handle lies further from the
// root than the sum of the segment lengths, so a root that far inside the range clears every
// handle without the forward pass (the margin covers the rounding of the handles to float).
bool PoseIsPlausible(const TFigure& figure, const TFigureType& type, const TFigureTypeList& types)
{
    const double scale = figure.Scale;
    double reach = 0;
    for (const TSegmentStruct& seg : type.Segments) {
        if (!Plausible(seg.Length * scale) || !Plausible(seg.Thickness * scale))
            return false;
        reach += std::fabs(seg.Length * scale);
    }
    for (const auto& image : type.Images)
        if (!Plausible((image->ImageHeight + 1.0) * scale))
            return false;

    const TFloatPoint root = figure.Root();
    const double limit = MaxCoordinate * 0.99 - reach;
    bool anglesFinite = true;
    for (const double angle : figure.Angles)
        anglesFinite = anglesFinite && std::isfinite(angle);
    if (anglesFinite && std::fabs(root.X) <= limit && std::fabs(root.Y) <= limit)
        return true;
    for (const TFloatPoint& p : figure.PoseOf(types).Points)
        if (!Plausible(p.X) || !Plausible(p.Y))
            return false;
    return true;
}

}  // namespace

void TFigure::SaveToStream(ByteWriter& out, const TFigureTypeList& types) const
{
    const TFigureType& type = types.Type(TypeIndex);
    out.U8(TypeIndex);
    out.F32(Scale);
    out.U32(Color);
    if (type.IsSpriteType())
        out.U8(Flipped ? 1 : 0);
    out.Bytes(Angles.data(), static_cast<qsizetype>(Angles.size() * sizeof(double)));
    const TFloatPoint at = Root();
    out.F32(at.X);
    out.F32(at.Y);
}

void TFigure::LoadFromStream(ByteReader& in, const TFigureTypeList& types)
{
    // Read into a new figure and check it against its type before this one changes.
    TFigure figure;
    figure.TypeIndex = in.U8();
    // Slot 0 (the builder's working type) is never saved; the type must exist and have segments.
    in.Require(figure.TypeIndex >= TFigureTypeList::StickmanSlot && figure.TypeIndex < types.Count());
    const TFigureType& type = types.Type(figure.TypeIndex);
    in.Require(type.SegmentCount > 0);

    figure.Scale = in.F32();
    in.Require(std::isfinite(figure.Scale));
    figure.Color = in.U32();
    if (type.IsSpriteType())
        figure.Flipped = in.U8() != 0;

    const size_t segments = type.SegmentCount;
    // The angles are one block of doubles; copied straight from the data (Skip checks the length).
    const char* stored = in.Data().constData() + in.Position();
    in.Skip(static_cast<qsizetype>(segments * sizeof(double)));
    figure.Angles.resize(segments);
    std::memcpy(figure.Angles.data(), stored, segments * sizeof(double));

    const float rootX = in.F32();
    const float rootY = in.F32();
    figure.root = TFloatPoint{rootX, rootY};
    in.Require(PoseIsPlausible(figure, type, types));
    *this = std::move(figure);
}
