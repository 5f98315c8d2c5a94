#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// JPEG through libjpeg-turbo. libjpeg's errors never end the process: each call throws
// KeltoError("that JPEG picture is damaged") (or a size message) instead.

// The picture size from the JPEG header alone; pictures larger than the limits of
// TImageGeneral are refused.
QSize JpegSize(const QByteArray& jpeg);

// The full-size picture as Format_RGB32.
QImage DecodeJpeg(const QByteArray& jpeg);

// A baseline colour JPEG of the picture at the given quality.
QByteArray EncodeJpeg(const QImage& picture, int quality);
