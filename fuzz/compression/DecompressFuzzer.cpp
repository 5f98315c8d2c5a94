/*
 * Feeds arbitrary bytes to DecompressStream with a limit argument of 1 << 24 (16,777,216); a
 * KeltoError is an accepted failure.
 */
#include "core/Compression.h"
#include "core/KeltoError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QByteArray out;
    try {
        DecompressStream(input, 0, out, 1 << 24);
    } catch (const KeltoError&) {
    }
    return 0;
}
