#include "windows/TimelineStrip.h"

#include "editor/Editor.h"
#include "windows/CameraOverlay.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

TTimelineStrip::TTimelineStrip(TEditor& editor, QWidget* parent) : QWidget(parent), editor(editor) {}

std::pair<int, int> TTimelineStrip::FramesBetween(int left, int right) const
{
    const int count = editor.FrameCount();
    if (count == 0 || right < left)
        return {0, -1};
    const int pitch = editor.ThumbWidth() + 3;
    // Thumbnail i covers the columns from 3 + i * pitch on; one more on the left is harmless,
    // callers test each rectangle.
    const int first = std::max((left - 3) / pitch - 1, 0);
    const int last = std::min((right - 3) / pitch, count - 1);
    return {first, last};
}

int TTimelineStrip::FrameAt(QPoint p) const
{
    const auto [first, last] = FramesBetween(p.x(), p.x());
    for (int i = first; i <= last; ++i)
        if (editor.ThumbnailRect(i).contains(p))
            return i;
    return -1;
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
        const int frame = FrameAt(help->pos());
        if (frame < 0)
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), HintAt(help->pos()), this, editor.ThumbnailRect(frame));
        return true;
    }
    return QWidget::event(event);
}

void TTimelineStrip::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    const auto [first, last] = FramesBetween(area.left(), area.right());
    for (int i = first; i <= last; ++i) {
        const QRect place = editor.ThumbnailRect(i);
        if (!place.intersects(area))
            continue;
        painter.fillRect(place, Qt::white);
        const QImage thumbnail = editor.Thumbnail(i);
        painter.drawImage(place.topLeft(), thumbnail);
        // The thumbnail shows the whole canvas; the camera's frame shows what an export keeps.
        const TProject& project = editor.Project();
        PaintCameraOnThumbnail(painter, project.Frames[static_cast<size_t>(i)].Camera,
                               QSize(project.AnimationWidth, project.AnimationHeight),
                               QRectF(place.topLeft(), thumbnail.size()));
    }
    if (!marginPending && last >= first) {
        marginPending = true;
        QTimer::singleShot(0, this, &TTimelineStrip::MakeMargin);
    }
}

void TTimelineStrip::MakeMargin()
{
    marginPending = false;
    const QRect visible = visibleRegion().boundingRect();
    if (visible.isEmpty())
        return;
    const auto [first, last] = FramesBetween(visible.left() - visible.width(), visible.right() + visible.width());
    for (int i = first; i <= last; ++i)
        if (!editor.Thumbnails().Holds(i))
            editor.Thumbnail(i);
}

void TTimelineStrip::mousePressEvent(QMouseEvent* event)
{
    pressedFrame = event->button() == Qt::LeftButton ? FrameAt(event->position().toPoint()) : -1;
}

void TTimelineStrip::mouseReleaseEvent(QMouseEvent* event)
{
    const int frame = event->button() == Qt::LeftButton ? FrameAt(event->position().toPoint()) : -1;
    const bool click = frame >= 0 && frame == pressedFrame;
    pressedFrame = -1;
    if (click)
        emit Clicked(frame);
}

void TTimelineStrip::contextMenuEvent(QContextMenuEvent* event)
{
    const int frame = FrameAt(event->pos());
    if (frame >= 0)
        emit PopupRequested(frame, event->globalPos());
}
