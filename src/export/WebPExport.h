#pragma once

#include "export/Export.h"

#include <QString>

class TProject;

// Animated WebP through libwebp's animation encoder: every stored frame with its own playing
// time (repeat count x playback interval), looping forever; lossless unless asked otherwise.
// libwebp stores only the changed part of each frame, and a frame equal to the one before it
// lengthens that one instead of being stored again.

struct TWebPOptions {
    static constexpr int MinQuality = 0;
    static constexpr int MaxQuality = 100;
    static constexpr int DefaultQuality = 90;
    // The largest side libwebp accepts.
    static constexpr int MaxSide = 16383;

    bool Lossy = false;
    int Quality = DefaultQuality;  // of lossy frames, 0 (smallest) .. 100 (best)
    TExportLook Look;
};

// Throws KeltoError when Quality lies outside its range.
void CheckWebPOptions(const TWebPOptions& options);

// Writes the animation to `path` (the full file name), whole or not at all; a cancel or an
// error leaves no file and keeps an existing one. Throws KeltoError.
TExportResult ExportWebP(const TProject& project, const QString& path, const TWebPOptions& options,
                         const TExportProgress& progress = {});
