#pragma once

#include "core/Geometry.h"

#include <QColor>

// TColor is laid out $00BBGGRR: red in the lowest byte.
inline QColor QColorFromTColor(TColor c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

inline TColor TColorFromQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | (static_cast<TColor>(c.green()) << 8) |
           (static_cast<TColor>(c.blue()) << 16);
}

// The 32-bit pixel value of a QImage::Format_RGB32 canvas for a TColor.
inline uint32_t PixelFromTColor(TColor c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
