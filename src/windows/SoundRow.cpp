/*
 * Draws the sound clips under the timeline strip and lets the user drag one to a new starting
 * frame. XOfSample and SampleAtX map between mix samples and strip columns, using each frame's
 * start time and thumbnail. paintEvent draws the clips from their peaks, and ClipAt hit-tests in
 * the same columns. A press records a TDrag, each move snaps it to a frame start, and the release
 * emits MoveRequested for the owner to apply.
 */
#include "windows/SoundRow.h"

#include "editor/Editor.h"
#include "project/SoundClips.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Clips take these colours in turn by index, so clip 5 gets the second one.
const QColor ClipColors[] = {QColor(40, 110, 190), QColor(200, 110, 30), QColor(50, 150, 70), QColor(150, 60, 160)};

}  // namespace

TSoundRow::TSoundRow(TEditor& editor, QWidget* parent) : QWidget(parent), editor(editor)
{
    setToolTip(QStringLiteral("sounds: drag a sound to move it; right-click for its menu"));
}

void TSoundRow::SetOffset(int x)
{
    offset = x;
    update();
}

// The number of columns one frame spans: its thumbnail plus 3 more.
int TSoundRow::Pitch() const { return editor.ThumbWidth() + 3; }

// Frame k spans the columns from its thumbnail's left edge to the next one's; the time within
// it is spread evenly over them. Past the last frame the last frame's scale goes on.
double TSoundRow::XOfSample(int64_t sample) const
{
    const TProject& project = editor.Project();
    const int count = project.FrameCount();
    // With no frames, every sample sits at column 3, the same left margin that SampleAtX and
    // FrameNearestX subtract.
    if (count == 0)
        return 3;
    int frame = FrameAtSample(project, sample);
    if (frame < 0)
        frame = count - 1;
    const int64_t start = MsToSample(FrameStartMs(project, frame));
    // The length is at least one sample, so a zero-length frame does not cause a division by zero.
    // Example: a thumbnail at column 3, a pitch of 63 and a frame of 4800 samples put a sample
    // 2400 into the frame at column 34.5.
    const int64_t length = std::max<int64_t>(MsToSample(FrameStartMs(project, frame + 1)) - start, 1);
    return editor.ThumbnailRect(frame).left() + double(sample - start) * Pitch() / double(length);
}

int64_t TSoundRow::SampleAtX(double x) const
{
    const TProject& project = editor.Project();
    const int count = project.FrameCount();
    if (count == 0)
        return 0;
    // The frame is picked by column. With a pitch of 63, column 100 gives floor(97 / 63), which is
    // frame 1. The result is clamped to existing frames, so columns past the end keep the last
    // frame's scale.
    const int frame = std::clamp(static_cast<int>(std::floor((x - 3) / Pitch())), 0, count - 1);
    const int64_t start = MsToSample(FrameStartMs(project, frame));
    const int64_t length = MsToSample(FrameStartMs(project, frame + 1)) - start;
    const double within = (x - editor.ThumbnailRect(frame).left()) / Pitch();
    return std::max<int64_t>(start + std::llround(within * double(length)), 0);
}

int TSoundRow::FrameNearestX(double x) const
{
    const int count = editor.FrameCount();
    // This rounds where SampleAtX floors. With a pitch of 63, column 43 gives 0.63 and so frame 1,
    // whose start is nearer.
    return std::clamp(static_cast<int>(std::lround((x - 3) / Pitch())), 0, std::max(count - 1, 0));
}

int TSoundRow::ClipAt(QPoint p) const
{
    const TProject& project = editor.Project();
    const double x = p.x() + offset;
    // Clips are searched from the last one down, because later clips are painted over earlier
    // ones. The end column counts as part of the clip.
    for (int i = int(project.Sounds.size()) - 1; i >= 0; --i) {
        const TSoundClip& clip = project.Sounds[size_t(i)];
        const int64_t start = MsToSample(FrameStartMs(project, clip.StartFrame));
        if (x >= XOfSample(start) && x < XOfSample(start + clip.Samples) + 1)
            return i;
    }
    return -1;
}

void TSoundRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A pale ground, not the canvas's white, so the row reads as part of the timeline.
    painter.fillRect(rect(), QColor(238, 238, 242));
    const TProject& project = editor.Project();
    if (project.Sounds.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(6, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("File › Load Sound..."));
        return;
    }
    const int left = event->rect().left();
    const int right = event->rect().right();
    for (int i = 0; i < int(project.Sounds.size()); ++i) {
        const TSoundClip& clip = project.Sounds[size_t(i)];
        const bool dragged = drag && drag->Clip == i;
        // A clip being dragged is drawn at the frame it would land on. Its stored start stays
        // unchanged until the release.
        const int frame = dragged ? drag->Frame : clip.StartFrame;
        PaintClip(painter, i, MsToSample(FrameStartMs(project, frame)), left, right);
    }
}

void TSoundRow::PaintClip(QPainter& painter, int index, int64_t startSample, int left, int right)
{
    const TSoundClip& clip = editor.Project().Sounds[size_t(index)];
    const QColor color = clip.Muted ? QColor(150, 150, 150) : ClipColors[size_t(index) % std::size(ClipColors)];
    const double startX = XOfSample(startSample) - offset;
    const double endX = XOfSample(startSample + clip.Samples) - offset;
    const int first = std::max(left, static_cast<int>(std::floor(startX)));
    const int last = std::min(right, static_cast<int>(std::ceil(endX)));
    const int64_t clipStart = startSample;
    const int middle = height() / 2;
    QColor fill = color;
    fill.setAlpha(170);
    painter.setPen(fill);
    for (int x = first; x <= last; ++x) {
        // The loudest peak under this column of the strip.
        const int64_t from = SampleAtX(x + offset) - clipStart;
        const int64_t to = std::max(SampleAtX(x + 1 + offset) - clipStart, from + 1);
        const int64_t p0 = std::clamp<int64_t>(from / SoundPeakSamples, 0, clip.Peaks.size());
        // Each peak covers SoundPeakSamples samples. The column's sample range is widened to whole
        // peaks, with floor at the start and ceiling at the end, and clamped to the clip.
        const int64_t p1 = std::clamp<int64_t>((to + SoundPeakSamples - 1) / SoundPeakSamples, 0, clip.Peaks.size());
        int peak = 0;
        for (int64_t p = p0; p < p1; ++p)
            peak = std::max(peak, int(uint8_t(clip.Peaks[qsizetype(p)])));
        // Peaks run from 0 to 255. With a height of 22, middle is 11, so a full peak draws from
        // row 2 to row 20, and silence still draws a 3-row line.
        const int half = std::max(1, peak * (middle - 2) / 255);
        painter.drawLine(x, middle - half, x, middle + half);
    }
    painter.setPen(color.darker(150));
    painter.drawLine(QPointF(startX, 0), QPointF(startX, height()));
    painter.drawText(QRectF(startX + 3, 0, std::max(endX - startX - 3, 0.0), height()), Qt::AlignVCenter,
                     clip.Muted ? clip.Name + QStringLiteral(" (muted)") : clip.Name);
}

void TSoundRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int clip = ClipAt(event->position().toPoint());
    if (clip < 0)
        return;
    const TProject& project = editor.Project();
    const double startX = XOfSample(MsToSample(FrameStartMs(project, project.Sounds[size_t(clip)].StartFrame)));
    // GrabOffset keeps the spot where the clip was grabbed under the pointer for the whole drag.
    drag = TDrag{clip, event->position().x() + offset - startX, project.Sounds[size_t(clip)].StartFrame};
}

void TSoundRow::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag)
        return;
    // The clip's start column (pointer minus grab offset) snaps to the nearest frame start. The
    // row repaints only when that frame changes.
    const int frame = FrameNearestX(event->position().x() + offset - drag->GrabOffset);
    if (frame != drag->Frame) {
        drag->Frame = frame;
        update();
    }
}

void TSoundRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag || event->button() != Qt::LeftButton)
        return;
    const TDrag done = *drag;
    // The drag ends and the row repaints before the signal, so the clip shows its stored start
    // whatever the owner does with the request. Nothing is sent if the clip lands where it began.
    drag.reset();
    update();
    if (done.Frame != editor.Project().Sounds[size_t(done.Clip)].StartFrame)
        emit MoveRequested(done.Clip, done.Frame);
}

void TSoundRow::contextMenuEvent(QContextMenuEvent* event)
{
    const int clip = ClipAt(event->pos());
    if (clip >= 0)
        emit PopupRequested(clip, event->globalPos());
}
