#pragma once

#include "images/ImageGeneral.h"

#include <QImage>

#include <memory>

// A 40 x 20 picture, its left half red and its right half blue: where a background lands, and
// how it is resampled, shows at the seam.
inline std::unique_ptr<TImageGeneral> TwoColourPicture()
{
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, x < 20 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(image);
    return picture;
}
