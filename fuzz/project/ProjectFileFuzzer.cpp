// Feeds uncompressed project data (version 4, 3 or 2 by its first byte) to the project reader.
// Whatever is accepted must save and load again to the same bytes.
#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::unique_ptr<TProject> project;
    try {
        project = LoadProjectFromData(input, 50);
    } catch (const KeltoError&) {
        return 0;
    }
    const QByteArray saved = ProjectData(*project);
    try {
        if (ProjectData(*LoadProjectFromData(saved, 50)) != saved)
            std::abort();
    } catch (const KeltoError&) {
        std::abort();  // what we write we must be able to read
    }
    return 0;
}
