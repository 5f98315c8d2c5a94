#pragma once

#include "figure/KeltoError.h"

#include <QString>

// Failures of the GIF codec. They carry the codec's fixed texts ("Invalid GIF signature",
// "Color not in color table", ...) and derive from KeltoError, so a window that catches
// KeltoError at its command boundary also reports GIF failures.
class GIFException : public KeltoError {
public:
    explicit GIFException(const QString& message) : KeltoError(message) {}
};
