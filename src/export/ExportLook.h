#pragma once

#include "project/FrameDrawing.h"

#include <optional>

class TProject;

// How an export draws its frames: at a scale of the canvas size, and smooth or by the pixel
// rules (the project's own setting unless one is chosen for this export alone). The output is
// Round(AnimationWidth x Scale) x Round(AnimationHeight x Scale); figures are drawn from their
// geometry at that size, pictures resampled to it.
struct TExportLook {
    static constexpr double MinScale = 0.25;
    static constexpr double MaxScale = 8.0;

    double Scale = 1.0;
    std::optional<bool> Smooth;  // the project's "Smooth lines" when empty
};

// Throws KeltoError when Scale lies outside MinScale..MaxScale (or is not a number), or when
// the scaled frame would be larger than a picture may be.
void CheckExportLook(const TProject& project, const TExportLook& look);

// The frame look the export draws with.
TFrameLook FrameLookFor(const TProject& project, const TExportLook& look);
