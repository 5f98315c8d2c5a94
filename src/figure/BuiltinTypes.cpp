#include "figure/BuiltinTypes.h"

#include "figure/FigureType.h"

#include <bit>
#include <cstdint>

namespace {

double AngleFromBits(uint64_t bits) { return std::bit_cast<double>(bits); }

struct StickmanSegment {
    uint8_t start;
    TSegmentKind kind;
    float length;
    uint64_t angleBits;
};

// Segments 1..9 in the order AddSegment numbers their end handles 2..10.
constexpr StickmanSegment LimbsAndHead[] = {
    {1, skCircle, 36, 0x4012D97C7F3321D2},  // head
    {1, skLine, 40, 0x4002D97C7F3321D2},    // upper arm, left
    {1, skLine, 40, 0x3FE921FB54442D18},    // upper arm, right
    {3, skLine, 40, 0x4000C152382D7366},    // forearm, left
    {4, skLine, 40, 0x3FF0C152382D7366},    // forearm, right
    {0, skLine, 50, 0x3FFF6A7A2955385E},    // thigh, left
    {0, skLine, 50, 0x3FF2D97C7F3321D2},    // thigh, right
    {7, skLine, 50, 0x3FFF6A7A2955385E},    // shin, left
    {8, skLine, 50, 0x3FF2D97C7F3321D2},    // shin, right
};

}  // namespace

void CreateOldStickmanType(TFigureType& type)
{
    constexpr float thickness = 7;
    type.SetSegmentCount(1);
    TSegmentStruct& torso = type.Segments[0];
    torso.StartHandle = 0;
    torso.EndHandle = 1;
    torso.Length = 60;
    torso.Angle = AngleFromBits(0x4012D97C7F3321D2);
    torso.Thickness = thickness;
    torso.Kind = skLine;
    torso.Static = 0;
    type.RebuildHandles();
    for (const StickmanSegment& s : LimbsAndHead)
        type.AddSegment(s.start, s.kind, s.length, thickness, AngleFromBits(s.angleBits), false, 0);
}
