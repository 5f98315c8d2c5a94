// Feeds bytes to the sound decoder as a sound file would reach File › Load Sound: opened,
// decoded for at most a few seconds, sought back and forth. Failures must be KeltoError.
#include "core/KeltoError.h"
#include "sound/SoundDecoder.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        TSoundDecoder decoder(input, QStringLiteral("fuzz"));
        std::vector<float> block(2 * 4096);
        for (int i = 0; i < 48 && decoder.Read(block.data(), 4096) > 0; ++i) {
        }
        decoder.SeekTo(1000);
        decoder.Read(block.data(), 16);
        decoder.SeekTo(0);
        decoder.Read(block.data(), 16);
    } catch (const KeltoError&) {
    }
    return 0;
}
