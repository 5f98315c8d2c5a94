#include "core/ByteStream.h"
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Poses read from a file must stay far inside the integer range of the bounding rectangle and
// of the drawing code, whatever the type's lengths and the zoom; real poses are a few thousand
// pixels at most.
constexpr double MaxCoordinate = 1e7;

bool Plausible(double value) { return std::isfinite(value) && std::fabs(value) <= MaxCoordinate; }

// Everything the bounds and the drawing code turn into integers: lengths, pen widths and sprite
// heights at the figure's scale, and the handle positions. No handle lies further from the root
// than the sum of the segment lengths, so a root that far inside the range clears every handle
// without the forward pass (the margin covers the rounding of the handles to float); a figure
// that fails this quick test is posed and its handles checked one by one.
bool ScaledTypeIsPlausible(const TFigureType& type, double scale, double& reach)
{
    reach = 0;
    for (const TSegmentStruct& seg : type.Segments) {
        if (!Plausible(seg.Length * scale) || !Plausible(seg.Thickness * scale))
            return false;
        reach += std::fabs(seg.Length * scale);
    }
    for (const auto& image : type.Images)
        if (!Plausible((image->ImageHeight + 1.0) * scale))
            return false;
    return true;
}

bool WithinReach(TFloatPoint root, const char* angles, size_t count, double reach)
{
    const double limit = MaxCoordinate * 0.99 - reach;
    bool anglesFinite = true;
    for (size_t i = 0; i < count; ++i) {
        double angle;
        std::memcpy(&angle, angles + i * sizeof(double), sizeof angle);
        anglesFinite = anglesFinite && std::isfinite(angle);
    }
    return anglesFinite && std::fabs(root.X) <= limit && std::fabs(root.Y) <= limit;
}

bool HandlesArePlausible(const TFigure& figure, const TFigureTypeList& types)
{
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
    TRecordChecks checks;
    LoadFromStream(in, types, checks);
}

void TFigure::LoadFromStream(ByteReader& in, const TFigureTypeList& types, TRecordChecks& checks)
{
    // Everything is read and checked before this figure changes.
    const uint8_t typeIndex = in.U8();
    // Slot 0 (the builder's working type) is never saved; the type must exist and have segments.
    in.Require(typeIndex >= TFigureTypeList::StickmanSlot && typeIndex < types.Count());
    const TFigureType& type = types.Type(typeIndex);
    in.Require(type.SegmentCount > 0);

    const float scale = in.F32();
    if (checks.TypeIndex != typeIndex || std::bit_cast<uint32_t>(checks.Scale) != std::bit_cast<uint32_t>(scale)) {
        double reach = 0;
        in.Require(std::isfinite(scale) && ScaledTypeIsPlausible(type, scale, reach));
        checks = TRecordChecks{typeIndex, scale, type.IsSpriteType(), reach};
    }
    const double reach = checks.Reach;
    const TColor color = in.U32();
    const bool flipped = checks.Sprite && in.U8() != 0;
    // The angles are one block of doubles, copied straight from the data (Skip checks the length).
    const size_t segments = type.SegmentCount;
    const char* angles = in.Data().constData() + in.Position();
    in.Skip(static_cast<qsizetype>(segments * sizeof(double)));
    const float rootX = in.F32();
    const float rootY = in.F32();

    const TFloatPoint storedRoot{rootX, rootY};
    if (!WithinReach(storedRoot, angles, segments, reach)) {
        TFigure probe;
        probe.TypeIndex = typeIndex;
        probe.Scale = scale;
        probe.Flipped = flipped;
        probe.Angles.AssignBytes(angles, segments);
        probe.root = storedRoot;
        in.Require(HandlesArePlausible(probe, types));
    }

    Angles.AssignBytes(angles, segments);  // the one step that can fail (a long list on the heap): first
    TypeIndex = typeIndex;
    Scale = scale;
    Color = color;
    Flipped = flipped;
    root = storedRoot;
    pose.reset();
}
