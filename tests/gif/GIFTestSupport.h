#pragma once

#include "gif/GIFImage.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <vector>

// Small helpers shared by the GIF tests.

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

// A frame of `image` with the given size, pixels and (optional) local table.
inline TGIFSubImage& AddFrame(TGIFImage& image, int width, int height, const std::vector<uint8_t>& pixels,
                              std::vector<TGIFColor> localColors = {}, int left = 0, int top = 0)
{
    auto frame = std::make_unique<TGIFSubImage>(&image);
    frame->SetBounds(left, top, width, height);
    std::copy(pixels.begin(), pixels.end(), frame->Pixels());
    frame->ColorMap.Assign(std::move(localColors));
    TGIFSubImage& added = *frame;
    image.AppendFrame(std::move(frame));
    return added;
}

// Collects the warnings an image reports.
struct WarningLog {
    QStringList texts;
    void Attach(TGIFImage& image)
    {
        image.OnWarning = [this](const QString& text) { texts.append(text); };
    }
};

// Reads LZW codes from GIF data sub-blocks the way a decoder sees them, to check the
// encoder's choices of code width and clear codes.
struct CodeTrace {
    std::vector<int> codes;
    std::vector<int> widths;
};

inline CodeTrace TraceCodes(const QByteArray& data, qsizetype start)
{
    // start points at the minimum code size byte.
    const int minCodeSize = static_cast<uint8_t>(data[start]);
    QByteArray joined;
    qsizetype pos = start + 1;
    while (true) {
        const int length = static_cast<uint8_t>(data[pos++]);
        if (length == 0)
            break;
        joined.append(data.mid(pos, length));
        pos += length;
    }
    CodeTrace trace;
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int freeCode = clear + 2;
    bool first = true;
    uint64_t bits = 0;
    int count = 0;
    qsizetype in = 0;
    while (true) {
        while (count < width && in < joined.size()) {
            bits |= uint64_t(static_cast<uint8_t>(joined[in++])) << count;
            count += 8;
        }
        if (count < width)
            break;
        const int code = static_cast<int>(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        trace.codes.push_back(code);
        trace.widths.push_back(width);
        if (code == clear) {
            width = minCodeSize + 1;
            freeCode = clear + 2;
            first = true;
            continue;
        }
        if (code == clear + 1)
            break;
        if (first) {
            first = false;
            continue;
        }
        if (freeCode < 4096) {
            ++freeCode;
            if (freeCode == (1 << width) && width < 12)
                ++width;
        }
    }
    return trace;
}
