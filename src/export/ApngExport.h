#pragma once

#include "export/Export.h"

#include <QString>

class TProject;

// Animated PNG through FFmpeg's APNG encoder and muxer: every stored frame once, lossless,
// with its own playing time (repeat count x playback interval), looping forever.

struct TApngOptions {
    // Each row tries every PNG filter and keeps the best: a smaller file, slower to write.
    bool BestCompression = false;
    TExportLook Look;
};

// Writes the animation to `path` (the full file name) beside it first, then renames it over
// the target; a cancel or an error leaves no file and keeps an existing one. Throws KeltoError.
TExportResult ExportApng(const TProject& project, const QString& path, const TApngOptions& options,
                         const TExportProgress& progress = {});
