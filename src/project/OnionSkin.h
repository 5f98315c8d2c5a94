#pragma once

#include "core/Geometry.h"

#include <QImage>

#include <vector>

class TFigures;
class TProject;

// The onion skin: ghosts of the frames around the edited one, drawn once into the edit
// canvas's background picture. The nearest previous frame is drawn as the single ghost always
// was (light grey); older frames are fainter, and the next frame is tinted blue so that it can
// be told from them.
struct TOnionSkin {
    static constexpr int MaxPreviousFrames = 5;
    int PreviousFrames = 1;  // 0..MaxPreviousFrames
    bool ShowNextFrame = false;
    friend bool operator==(const TOnionSkin&, const TOnionSkin&) = default;
};

// The colour ghost lines take for the previous frame `distance` frames back (1 = the frame
// just before, drawn in GhostColor) and for the next frame. Sprite ghosts are shaded alike.
TColor PreviousGhostTint(int distance);
inline constexpr TColor NextGhostTint = 0xF5BE96;  // light blue

// One ghost: a frame and the colour its lines take.
struct TGhostLayer {
    const TFigures* Frame = nullptr;
    TColor Tint = 0;
};

// Draws `layer.Frame` in ghost form onto `canvas` (RGB32), its light grey turned into the
// layer's tint. A layer in GhostColor is drawn exactly as the ghost of figure drawing.
void DrawGhostLayer(QImage& canvas, const TProject& project, const TGhostLayer& layer);
// In smooth lines at `scale`, the ghost's lines drawn straight in the tint.
void DrawSmoothGhostLayer(QImage& canvas, const TProject& project, const TGhostLayer& layer, double scale);
