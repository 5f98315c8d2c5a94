/*
 * Any type that loads is saved, loaded from its own output and saved again, and differing bytes
 * abort the run. The type is then added to a TFigureTypeList, and a figure of it is moved, drawn
 * on a 64×64 canvas in several ways, given handles, flipped and drawn again.
 */
#include "figure/Figure.h"
#include "figure/FigureTypeList.h"
#include "core/KeltoError.h"

#include <QImage>
#include <QPainter>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads a ".stk" file (version 1, or 2 with sections); whatever loads must also write, read back
// identically, pose and draw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    auto type = std::make_unique<TFigureType>();
    try {
        type->LoadFromFileData(input);
    } catch (const KeltoError&) {
        return 0;
    }

    const QByteArray saved = type->ToFileData();
    TFigureType again;
    // This load is outside the try, so a KeltoError from reading the fuzzer's own output escapes
    // and ends the run.
    again.LoadFromFileData(saved);
    if (again.ToFileData() != saved)
        std::abort();

    TFigureTypeList types;
    const int slot = types.Add(std::move(type), QStringLiteral("fuzzed"));
    TFigure figure;
    // Add returns the slot number, narrowed to the uint8_t that SetFigureType takes.
    figure.SetFigureType(types, static_cast<uint8_t>(slot));
    figure.MoveBy(FloatPoint(32, 32));
    QImage canvas(64, 64, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    figure.Draw(painter, types, false, TPoint{}, 1);
    figure.Draw(painter, types, true, TPoint{3, -2}, 0.5f);
    figure.DrawHandles(painter, types, 0x0000FF, 0x0088FF);
    figure.Flip(types);
    figure.Draw(painter, types, false, TPoint{}, 1);
    return 0;
}
