#pragma once

#include "core/KeltoError.h"

#include <QString>

// Failures of the GIF codec. They carry the codec's fixed texts ("Invalid GIF signature",
// "Color not in color table", ...) and derive from KeltoError, so a window that catches
// KeltoError at its command boundary also reports GIF failures.
class GIFException : public KeltoError {
public:
    explicit GIFException(const QString& message) : KeltoError(message) {}
};

// The codec's texts used in more than one place.
namespace GIFMessage {
inline const QString InvalidData = QStringLiteral("Invalid GIF data");
inline const QString ExceedsScreen = QStringLiteral("Image exceeds Logical Screen size");
inline const QString ImageTooLarge = QStringLiteral("GIF image too large");
inline const QString AllocationFailed = QStringLiteral("Failed to allocate memory for GIF DIB");
inline const QString ColorTableOverflow = QStringLiteral("Color table overflow");
inline const QString InvalidColorIndex = QStringLiteral("Invalid color index");
inline const QString ColorNotInTable = QStringLiteral("Color not in color table");
}  // namespace GIFMessage
