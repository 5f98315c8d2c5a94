#include "project/OnionSkin.h"

#include "figure/FigureDrawing.h"
#include "project/Figures.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

// Each frame further back keeps three quarters of the contrast of the one after it.
constexpr uint8_t PreviousGhostGreys[TOnionSkin::MaxPreviousFrames] = {0xC0, 0xD0, 0xDC, 0xE4, 0xEB};

// The ghost form is drawn in greys only (lines $C0C0C0, white circle insides, greyed sprites),
// so a pure green marks the pixels no ghost covers.
constexpr QRgb LayerKey = 0xFF00FF00u;

QRect FrameArea(const TFigures& frame, const TFigureTypeList& types, const QRect& canvas)
{
    QRect area;
    for (const TFigure& figure : frame.Items) {
        const TRect b = figure.PoseOf(types).Bounds;
        if (b.Right > b.Left && b.Bottom > b.Top)
            area = area.united(QRect(QPoint(b.Left, b.Top), QPoint(b.Right - 1, b.Bottom - 1)));
    }
    return area.intersected(canvas);
}

// Grey g of the plain ghost becomes the tint at the ghost grey and stays white at white, in
// proportion between them; darker sprite greys go past the tint, down to black.
int TintedChannel(int grey, int tintChannel)
{
    const int range = 255 - (GhostColor & 0xFF);
    const int value = 255 - ((255 - tintChannel) * (255 - grey) + range / 2) / range;
    return std::clamp(value, 0, 255);
}

QRgb Tinted(QRgb ghostPixel, TColor tint)
{
    const int grey = qGreen(ghostPixel);
    return qRgb(TintedChannel(grey, tint & 0xFF), TintedChannel(grey, (tint >> 8) & 0xFF),
                TintedChannel(grey, (tint >> 16) & 0xFF));
}

void DrawPlainGhost(QPainter& painter, const TProject& project, const TFigures& frame)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(QColor(255, 255, 255));
    frame.Draw(painter, project.FigureTypes, true, 1.0f);
}

}  // namespace

TColor PreviousGhostTint(int distance)
{
    const uint8_t grey = PreviousGhostGreys[std::clamp(distance, 1, TOnionSkin::MaxPreviousFrames) - 1];
    return static_cast<TColor>(grey) * 0x010101u;
}

void DrawGhostLayer(QImage& canvas, const TProject& project, const TGhostLayer& layer)
{
    if (layer.Frame == nullptr)
        return;
    if (layer.Tint == GhostColor) {
        QPainter painter(&canvas);
        DrawPlainGhost(painter, project, *layer.Frame);
        return;
    }
    // Drawn plainly on a layer of its own over the frame's figures, then copied with the tint.
    const QRect area = FrameArea(*layer.Frame, project.FigureTypes, canvas.rect());
    if (area.isEmpty())
        return;
    QImage ghost(area.size(), QImage::Format_RGB32);
    ghost.fill(LayerKey);
    {
        QPainter painter(&ghost);
        painter.translate(-area.left(), -area.top());
        DrawPlainGhost(painter, project, *layer.Frame);
    }
    for (int y = 0; y < area.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(ghost.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(canvas.scanLine(area.top() + y)) + area.left();
        for (int x = 0; x < area.width(); ++x)
            if (src[x] != LayerKey)
                dst[x] = Tinted(src[x], layer.Tint);
    }
}

void DrawSmoothGhostLayer(QImage& canvas, const TProject& project, const TGhostLayer& layer, double scale)
{
    if (layer.Frame == nullptr)
        return;
    QPainter painter(&canvas);
    for (const TFigure& figure : layer.Frame->Items)
        figure.DrawSmooth(painter, project.FigureTypes, true, scale, layer.Tint);
}
