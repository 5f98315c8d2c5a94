#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

// Cosines and sines of recently used angles. Loading an animation poses every figure of every
// frame, and from one frame to the next most limbs keep their angle; looking an angle up here
// gives exactly the values std::cos and std::sin give it (they were computed from the same
// bits), at a fraction of their cost. Direct-mapped: a new angle replaces the one in its entry.
class TAngleCache {
public:
    struct TCosSin {
        double Cos;
        double Sin;
    };

    TCosSin Of(double angle)
    {
        const uint64_t bits = std::bit_cast<uint64_t>(angle);
        TEntry& entry = table[(bits * 0x9E3779B97F4A7C15ull) >> (64 - IndexBits)];
        if (entry.Bits != bits)
            entry = TEntry{bits, std::cos(angle), std::sin(angle)};
        return TCosSin{entry.Cos, entry.Sin};
    }

private:
    static constexpr int IndexBits = 11;
    // An empty entry holds angle +0.0, whose cosine and sine it holds too.
    struct TEntry {
        uint64_t Bits = 0;
        double Cos = 1;
        double Sin = 0;
    };
    std::array<TEntry, size_t(1) << IndexBits> table{};
};
