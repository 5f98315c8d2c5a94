#pragma once

#include <QImage>

// Fills `dest` (already at its final size) from `source` by box filtering: every destination
// pixel is the truncated mean of the block of source pixels it covers, blocks being
// Trunc(x * factor) .. Trunc((x + 1) * factor) - 1 in each direction. Both images must have the
// same 24-bit or 32-bit format; every byte of a pixel is averaged on its own.
// A block that would be empty (factor below 1) or reach past the source takes the nearest
// source pixel instead, so no pixel is left undefined and nothing outside the source is read.
void ShrinkBitmap(const QImage& source, QImage& dest, double factor);
