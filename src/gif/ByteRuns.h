#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The number of bytes equal to `value` at the start of `bytes` (at most `count`), compared
// eight at a time.
inline size_t RunLength(const uint8_t* bytes, size_t count, uint8_t value)
{
    const uint64_t pattern = 0x0101010101010101ull * value;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word != pattern)
            break;
    }
    while (i < count && bytes[i] == value)
        ++i;
    return i;
}
