// Feeds recovery file content (the data inside the compression) to the recovery file reader.
// Whatever is accepted must write and read again to the same content.
#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/RecoveryFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TRecovered recovered;
    try {
        recovered = ReadRecoveryFile(RecoveryFileBytes(input), 50);
    } catch (const KeltoError&) {
        return 0;
    }
    const QByteArray written = RecoveryData(*recovered.Project, recovered.Edit);
    try {
        const TRecovered again = ReadRecoveryFile(RecoveryFileBytes(written), 50);
        if (RecoveryData(*again.Project, again.Edit) != written)
            std::abort();
    } catch (const KeltoError&) {
        std::abort();  // what we write we must be able to read
    }
    return 0;
}
