#pragma once

#include "export/ExportLook.h"
#include "project/Camera.h"

#include <QImage>

#include <cstdint>

class TProject;

// The stored frames of a project, one at a time, as playback shows them: each is drawn in the
// export's look (by default the project's own at scale 1) onto one canvas of the scaled size that is reused, not cleared, from frame to
// frame (the editor's canvas behaves the same), and lasts its repeat count times the playback
// interval. Only the current frame is held, so an export that reads the frames through this
// class needs the same memory for ten frames as for ten thousand.
//
// Typical use:
//   TFrameSource frames(project);
//   while (frames.Next())
//       encoder.Add(frames.Image(), frames.StartMs(), frames.DurationMs());
class TFrameSource {
public:
    // Throws KeltoError (NoFramesMessage) for a project without stored frames, for a scale out
    // of range, and when the canvas cannot be allocated.
    explicit TFrameSource(const TProject& project, const TExportLook& look = {});
    TFrameSource(const TFrameSource&) = delete;
    TFrameSource& operator=(const TFrameSource&) = delete;

    int FrameCount() const;
    // The playback interval: milliseconds per repeat, the rate control's position (1..100).
    int IntervalMs() const { return intervalMs; }
    // How long stored frame `index` stays.
    int64_t DurationOfMs(int index) const;
    // The playing time of all stored frames together.
    int64_t TotalMs() const { return totalMs; }

    // Draws the next stored frame; false once every frame has been drawn.
    bool Next();

    // The stored frame now on the canvas (0-based), -1 before the first Next.
    int Index() const { return index; }
    // What the current frame's camera sees of the canvas (the canvas itself for the default
    // camera): QImage::Format_RGB32, the animation's size times the scale.
    const QImage& Image() const { return *seen; }
    // When the current frame starts and how long it stays, in milliseconds.
    int64_t StartMs() const { return startMs; }
    int64_t DurationMs() const { return durationMs; }
    int64_t EndMs() const { return startMs + durationMs; }

private:
    const TProject& project;
    TFrameLook look;
    QImage canvas;
    TCameraView camera;
    const QImage* seen = &canvas;
    int intervalMs = 1;
    int64_t totalMs = 0;
    int index = -1;
    int64_t startMs = 0;
    int64_t durationMs = 0;
};
