/*
 * Draws the timeline's thumbnails and turns mouse input into frame signals. All placement comes
 * from the editor's thumbnail width plus a 3-pixel gap (the pitch), so columns map to frame
 * indexes by division rather than by walking every frame. A left press on a thumbnail starts a
 * Press gesture, which a plain move past the drag distance turns into a Drag; the middle button or
 * Alt+left starts a Scrub. A release reads the gesture state before EndGesture clears it, then
 * emits the matching signal. During a drag or scrub a repeating timer keeps scrolling the
 * enclosing scroll area while the pointer rests near an edge. Each paint queues one idle pass that
 * makes the thumbnails just outside the visible part.
 */
#include "windows/TimelineStrip.h"

#include "editor/Editor.h"
#include "windows/CameraOverlay.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

// How near an end of the visible part the pointer scrolls the strip during a drag or a scrub.
constexpr int EdgeZone = 24;

}  // namespace

TTimelineStrip::TTimelineStrip(TEditor& editor, QWidget* parent) : QWidget(parent), editor(editor)
{
    // A click gives the strip the focus: the frame keys (copy, paste, delete, ...) then act on
    // the selected frames rather than on the canvas's figure.
    setFocusPolicy(Qt::ClickFocus);
    // Repeats the edge scroll while the pointer stays still near an end, since no mouse move
    // arrives then; it stops itself once ScrollNearEdge no longer scrolls.
    edgeScroll = new QTimer(this);
    edgeScroll->setInterval(40);
    connect(edgeScroll, &QTimer::timeout, this, [this] {
        if (!ScrollNearEdge())
            edgeScroll->stop();
    });
}

std::pair<int, int> TTimelineStrip::FramesBetween(int left, int right) const
{
    // With no frames, or an empty or reversed column range, the result is the empty pair {0, -1},
    // so callers' loops run zero times.
    const int count = editor.FrameCount();
    if (count == 0 || right < left)
        return {0, -1};
    // Example with ThumbWidth 60 and pitch 63: for column 100, first = max(97 / 63 - 1, 0) = 0 and
    // last = min(97 / 63, count - 1) = 1; thumbnail 1 covers columns 66 to 125, so it is in the
    // range.
    const int pitch = editor.ThumbWidth() + 3;
    // Thumbnail i covers the columns from 3 + i * pitch on; one more on the left is harmless,
    // callers test each rectangle.
    const int first = std::max((left - 3) / pitch - 1, 0);
    // Clamping to count - 1 keeps columns past the last thumbnail from naming frames that do not
    // exist.
    const int last = std::min((right - 3) / pitch, count - 1);
    return {first, last};
}

int TTimelineStrip::FrameAt(QPoint p) const
{
    // The range for one column holds at most two frames, and the exact rectangle test decides; a
    // point in a gap or below a thumbnail gives -1.
    const auto [first, last] = FramesBetween(p.x(), p.x());
    for (int i = first; i <= last; ++i)
        if (editor.ThumbnailRect(i).contains(p))
            return i;
    return -1;
}

int TTimelineStrip::PlaceAt(int x) const
{
    const int pitch = editor.ThumbWidth() + 3;
    // The left half of a thumbnail is before it, the right half after it.
    const int place = (x - 3 + pitch / 2) / pitch;
    // Columns left of the first thumbnail give 0, and the clamp caps the gap at FrameCount(), the
    // gap after the last frame.
    return std::clamp(x < 3 ? 0 : place, 0, editor.FrameCount());
}

int TTimelineStrip::NearestFrame(int x) const
{
    const int count = editor.FrameCount();
    if (count == 0)
        return -1;
    const int pitch = editor.ThumbWidth() + 3;
    // Unlike FrameAt, a gap or the space past either end still names a frame: the one to its left,
    // or the first or last frame. This keeps scrubbing continuous.
    return std::clamp(x < 3 ? 0 : (x - 3) / pitch, 0, count - 1);
}

QString TTimelineStrip::HintAt(QPoint p) const
{
    const int frame = FrameAt(p);
    return frame < 0 ? QString() : QStringLiteral("Frame") + QString::number(frame + 1);
}

bool TTimelineStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The tip is shown only over a thumbnail. Passing the thumbnail's rectangle lets Qt hide
        // it once the pointer leaves that rectangle; returning true keeps the base class from
        // handling the event again.
        const int frame = FrameAt(help->pos());
        if (frame < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), HintAt(help->pos()), this, editor.ThumbnailRect(frame));
        return true;
    }
    return QWidget::event(event);
}

// --- Painting ----------------------------------------------------------------------------------

void TTimelineStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // The marks reach into the gaps around a thumbnail.
    const auto [first, last] = FramesBetween(area.left() - 3, area.right() + 3);
    for (int i = first; i <= last; ++i)
        if (editor.ThumbnailRect(i).adjusted(-3, -3, 3, 3).intersects(area))
            PaintThumbnail(painter, i);
    if (DropPlace() >= 0) {
        const int pitch = editor.ThumbWidth() + 3;
        // Gap k begins at column k * pitch and is 3 pixels wide, so the marker fills exactly the
        // gap the dragged frames would land in.
        painter.fillRect(QRect(DropPlace() * pitch, 0, 3, height()), palette().color(QPalette::Highlight).darker(150));
    }
    // marginPending lets at most one MakeMargin be queued at a time, however many paints come
    // first. A zero-delay single shot runs it after the pending events, not during the paint.
    if (!marginPending && last >= first) {
        marginPending = true;
        QTimer::singleShot(0, this, &TTimelineStrip::MakeMargin);
    }
}

void TTimelineStrip::PaintThumbnail(QPainter& painter, int frame)
{
    const QRect place = editor.ThumbnailRect(frame);
    // A band in the gap around the thumbnail: the selection, or the frame playing now.
    const QRect band = place.adjusted(-1, -3, 1, 3);
    if (editor.PlayingFrame() == frame)
        painter.fillRect(band, QColor(PlayingMark));
    else if (editor.Selection().Contains(frame))
        painter.fillRect(band, palette().color(QPalette::Highlight));
    // The white ground shows wherever the image does not cover the thumbnail's rectangle.
    painter.fillRect(place, Qt::white);
    const QImage thumbnail = editor.Thumbnail(frame);
    painter.drawImage(place.topLeft(), thumbnail);
    // The thumbnail shows the whole canvas; the camera's frame shows what an export keeps.
    const TProject& project = editor.Project();
    // The camera frame is scaled into the rectangle the image actually covers, which is not
    // necessarily the full thumbnail rectangle.
    PaintCameraOnThumbnail(painter, project.Frames[static_cast<size_t>(frame)].Camera,
                           QSize(project.AnimationWidth, project.AnimationHeight), QRectF(place.topLeft(), thumbnail.size()));

    // The frame number, small, in the lower left corner.
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    const QString number = QString::number(frame + 1);
    const QFontMetrics metrics(small);
    // The label's width is the number's advance plus 3 pixels of padding, and its bottom edge sits
    // on the thumbnail's bottom edge.
    const QRect label(place.left(), place.bottom() - metrics.height() + 1, metrics.horizontalAdvance(number) + 3,
                      metrics.height());
    // Alpha 190 lets the picture show faintly behind the number.
    painter.fillRect(label, QColor(255, 255, 255, 190));
    painter.setPen(QColor(64, 64, 64));
    painter.drawText(label, Qt::AlignCenter, number);
}

void TTimelineStrip::MakeMargin()
{
    marginPending = false;
    // Painting can run after the strip has been hidden or scrolled away; an empty visible region
    // means there is nothing to prepare.
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    // One visible width is added on each side. Only thumbnails the store does not hold are
    // requested, and the returned image is discarded: the call is made only so the thumbnail
    // exists.
    const auto [first, last] = FramesBetween(visible.left() - visible.width(), visible.right() + visible.width());
    for (int i = first; i <= last; ++i)
        if (!editor.Thumbnails().Holds(i))
            editor.Thumbnail(i);
}

// --- The mouse ---------------------------------------------------------------------------------

void TTimelineStrip::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // A press that arrives during a scrub, such as a second button, ends the scrub first, so the
    // window always receives ScrubEnded before any new gesture starts.
    if (gesture == TGesture::Scrub)
        emit ScrubEnded();
    EndGesture();
    const bool scrub = event->button() == Qt::MiddleButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::AltModifier));
    if (scrub) {
        gesture = TGesture::Scrub;
        pointer = p;
        const int frame = NearestFrame(p.x());
        // A scrub shows a frame as soon as it starts, before any move; with no frames,
        // NearestFrame returns -1 and nothing is emitted.
        if (frame >= 0)
            emit ScrubbedTo(frame);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    pressedFrame = FrameAt(p);
    pressPos = p;
    pressModifiers = event->modifiers();
    // A press outside every thumbnail starts no gesture, so a later move or release there does
    // nothing.
    gesture = pressedFrame >= 0 ? TGesture::Press : TGesture::None;
}

void TTimelineStrip::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (gesture == TGesture::Press) {
        // Shift and Ctrl make a press a selection click; only a plain press becomes a drag.
        const bool plain = !(pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier));
        // A modified press stays a Press however far it moves, so its release can still count as a
        // click when the pointer comes back over the same frame.
        if (!plain || (p - pressPos).manhattanLength() < QApplication::startDragDistance())
            return;
        gesture = TGesture::Drag;
        emit DragStarted(pressedFrame);
    }
    if (gesture == TGesture::Drag || gesture == TGesture::Scrub) {
        // The edge timer is restarted on each move near an end and is left running otherwise; its
        // own callback stops it.
        FollowPointer(p);
        if (ScrollNearEdge())
            edgeScroll->start();
    }
}

void TTimelineStrip::FollowPointer(QPoint p)
{
    pointer = p;
    if (gesture == TGesture::Scrub) {
        const int frame = NearestFrame(p.x());
        if (frame >= 0)
            emit ScrubbedTo(frame);
    } else if (gesture == TGesture::Drag) {
        const int place = PlaceAt(p.x());
        // The widget is repainted only when the gap changes, not on every pixel of movement.
        if (place != dropPlace) {
            dropPlace = place;
            update();
        }
    }
}

QScrollBar* TTimelineStrip::HorizontalBar() const
{
    // The strip is the content of a scroll area's viewport.
    auto* area = qobject_cast<QAbstractScrollArea*>(parentWidget() ? parentWidget()->parentWidget() : nullptr);
    return area ? area->horizontalScrollBar() : nullptr;
}

bool TTimelineStrip::ScrollNearEdge()
{
    QScrollBar* bar = HorizontalBar();
    if (!bar || (gesture != TGesture::Drag && gesture != TGesture::Scrub))
        return false;
    const int left = bar->value();
    // The visible columns run from the bar's value to that value plus the viewport's width.
    const int right = left + parentWidget()->width();
    // The step is half a pitch but at least 8 pixels. With pitch 63 each tick moves 31 pixels.
    const int step = std::max((editor.ThumbWidth() + 3) / 2, 8);
    int delta = 0;
    if (pointer.x() < left + EdgeZone)
        delta = -step;
    else if (pointer.x() >= right - EdgeZone)
        delta = step;
    const int before = bar->value();
    bar->setValue(before + delta);
    // setValue clamps to the bar's range, so at either end the bar does not move. A result of
    // false then stops the timer.
    const int moved = bar->value() - before;
    if (moved == 0)
        return false;
    // The pointer stays where it is on the screen, so over the strip it moved with the scroll.
    FollowPointer(pointer + QPoint(moved, 0));
    return true;
}

void TTimelineStrip::mouseReleaseEvent(QMouseEvent* event)
{
    const TGesture ended = gesture;
    const int place = dropPlace;
    const int pressed = pressedFrame;
    const Qt::KeyboardModifiers modifiers = pressModifiers;
    // The gesture, gap, frame and modifiers are copied first because EndGesture resets them.
    EndGesture();
    if (ended == TGesture::Scrub) {
        emit ScrubEnded();
    } else if (ended == TGesture::Drag) {
        update();
        // A drop is reported only for a valid gap; a drag that has not moved yet still has a drop
        // place of -1.
        if (place >= 0)
            emit Dropped(place);
    } else if (ended == TGesture::Press && event->button() == Qt::LeftButton &&
               FrameAt(event->position().toPoint()) == pressed) {
        if (modifiers & Qt::ShiftModifier)
            emit ShiftClicked(pressed);
        else if (modifiers & Qt::ControlModifier)
            emit CtrlClicked(pressed);
        else
            emit Clicked(pressed);
    }
}

void TTimelineStrip::EndGesture()
{
    gesture = TGesture::None;
    pressedFrame = -1;
    dropPlace = -1;
    edgeScroll->stop();
}

void TTimelineStrip::contextMenuEvent(QContextMenuEvent* event)
{
    const int frame = FrameAt(event->pos());
    // Right-clicks outside any thumbnail open no menu.
    if (frame >= 0)
        emit PopupRequested(frame, event->globalPos());
}
