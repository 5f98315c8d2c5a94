#pragma once

// Library code the drawing calls (Qt's raster drawing, most likely) can return with the upper
// halves of the processor's AVX registers still marked in use. Until they are cleared, every
// SSE instruction of ours waits on them: posing the 25,500 figures of 100 in-betweens of a
// crowded frame took three times as long after the editor had drawn. A long pure computation
// clears them once before it starts. Costs one instruction; does nothing without AVX.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

__attribute__((target("avx"))) inline void ZeroUpperVectorHalvesAvx() { _mm256_zeroupper(); }

inline void ClearUpperVectorState()
{
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        ZeroUpperVectorHalvesAvx();
}
#else
inline void ClearUpperVectorState() {}
#endif
