/*
 * Walks a project's stored frames in order, drawing each onto one reused canvas. Each frame's
 * start and length in milliseconds follow from its repeat count times the clamped playback
 * interval.
 */
#include "export/FrameSource.h"

#include "core/KeltoError.h"
#include "export/Export.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <algorithm>

// The interval is FrameRate clamped to 1..100, so 0 gives 1 and 250 gives 100. With repeats 2 and
// 3 at an interval of 40, totalMs is 200.
TFrameSource::TFrameSource(const TProject& project, const TExportLook& exportLook)
    : project(project), look(FrameLookFor(project, exportLook)), intervalMs(std::clamp(project.FrameRate, 1, 100))
{
    if (project.FrameCount() == 0)
        throw KeltoError(NoFramesMessage);
    CheckExportLook(project, exportLook);
    for (const uint16_t repeat : project.FrameRepeats)
        totalMs += int64_t(repeat) * intervalMs;
    const QSize size = ScaledCanvasSize(project, look.Scale);
    canvas = NewCanvas(size.width(), size.height());
    if (canvas.isNull())
        throw KeltoError(
            QStringLiteral("there is not enough memory for a %1 x %2 frame").arg(size.width()).arg(size.height()));
}

int TFrameSource::FrameCount() const { return project.FrameCount(); }

int64_t TFrameSource::DurationOfMs(int frame) const
{
    return int64_t(project.FrameRepeats[static_cast<size_t>(frame)]) * intervalMs;
}

bool TFrameSource::Next()
{
    // index starts at -1 and durationMs at 0, so the first call gives frame 0 starting at 0.
    if (index + 1 >= FrameCount())
        return false;
    startMs += durationMs;
    ++index;
    durationMs = DurationOfMs(index);
    seen = &DrawSeenFrame(canvas, project, project.Frames[static_cast<size_t>(index)], look, camera);
    return true;
}
