#pragma once

#include <QByteArray>

#include <cstdint>

// One sprite image of a sprite figure type, with its transparent colour.
// Pixels are kept column by column, as 8-bit palette indices or as 24-bit blue-green-red triples.
class TImageArray {
public:
    static constexpr uint8_t Format8 = 3;
    static constexpr uint8_t Format24 = 6;

    int16_t ImageWidth = 0;
    int16_t ImageHeight = 0;
    uint8_t StoreFormat = Format24;
    uint32_t TransparentColor = 0;

    void Assign(const TImageArray& source);

private:
    QByteArray pixels;  // filled in by the sprite image code
};
