/*
 * Two Qt widgets for the editor. The canvas view paints the editor's canvas image and passes mouse
 * presses, moves and releases to the editor in widget pixels, calling the afterMouse callback
 * after each one. The thumbnail view paints one stored frame's thumbnail and emits Clicked for a
 * left click, or PopupRequested for the context menu.
 */
#include "editor/CanvasView.h"

#include "editor/Editor.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

TCanvasView::TCanvasView(TEditor& editor, QWidget* parent) : QWidget(parent), editor(editor)
{
    // Moves are reported even with no button held.
    setMouseTracking(true);
    // Qt skips clearing the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TCanvasView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    // Only the damaged rectangle is copied, to the same place, so image pixels map one to one onto
    // widget pixels.
    painter.drawImage(area.topLeft(), editor.Canvas().Image(), area);
}

namespace {

TPoint CanvasPoint(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return TPoint{p.x(), p.y()};
}

}  // namespace

void TCanvasView::mousePressEvent(QMouseEvent* event)
{
    editor.MouseDown(CanvasPoint(event));
    if (afterMouse)
        afterMouse();
}

void TCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    editor.MouseMove(CanvasPoint(event));
    if (afterMouse)
        afterMouse();
}

void TCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    editor.MouseUp();
    if (afterMouse)
        afterMouse();
}

TThumbnailView::TThumbnailView(const TEditor& editor, int index, QWidget* parent)
    : QWidget(parent), editor(editor), index(index)
{
    // The tooltip is 1-based with no space, so index 0 shows "Frame1".
    setToolTip(QStringLiteral("Frame") + QString::number(index + 1));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const auto& thumbnails = editor.Thumbnails();
    // An index beyond the thumbnail list leaves the widget plain white.
    if (index < static_cast<int>(thumbnails.size()))
        painter.drawImage(0, 0, thumbnails[static_cast<size_t>(index)]);
}

void TThumbnailView::mousePressEvent(QMouseEvent* event) { pressed = event->button() == Qt::LeftButton; }

void TThumbnailView::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only if the left button was pressed here and is released inside the widget,
    // so dragging out cancels it.
    const bool click = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed = false;
    if (click)
        emit Clicked(index);
}

void TThumbnailView::contextMenuEvent(QContextMenuEvent* event) { emit PopupRequested(index, event->globalPos()); }
