#pragma once

#include "export/Export.h"
#include "project/Camera.h"

#include <QImage>

class TProject;

// Pieces the export formats share; not part of the export's interface.

// Throws NoFramesMessage for a project without stored frames.
void CheckHasFrames(const TProject& project);

// A white canvas for export frames; one that cannot be allocated is reported, not drawn on.
QImage NewExportCanvas(int width, int height);

// A white canvas of the animation's size at the look's scale.
QImage NewExportCanvas(const TProject& project, const TFrameLook& look);

// Whether the export goes on after a step (an empty progress function never cancels).
inline bool Continue(const TExportProgress& progress, int step, int stepCount)
{
    return !progress || progress(step, stepCount);
}

// The stored frames in order as the GIF export shows them: drawn onto one canvas of the
// animation's size (times the look's scale) that is reused, not cleared, from frame to frame, seen
// through each frame's camera, and reduced by the shrink factor when it is 2 or more. Restart goes back to a white canvas, so a second walk over the
// frames renders exactly what the first did.
class TGifFrameRenderer {
public:
    // Throws KeltoError when the shrunk size would be empty or a canvas cannot be allocated.
    TGifFrameRenderer(const TProject& project, int shrink, const TExportLook& look = {});

    int Width() const { return output().width(); }
    int Height() const { return output().height(); }

    // The bitmap of stored frame `index` (RGB32), valid until the next call. Frames must be
    // rendered in order from 0 after construction or Restart.
    const QImage& Render(int index);
    void Restart();

private:
    const QImage& output() const { return shrink >= 2 ? reduced : full; }

    const TProject& project;
    TFrameLook look;
    int shrink;
    QImage full;
    QImage reduced;
    TCameraView camera;
};
