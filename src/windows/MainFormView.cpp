// The main window's view of the canvas and its input: zoom, the window's size, the wheel, the
// keys a focused field keeps, and files dropped on the window.
#include "windows/MainForm.h"

#include "editor/Editor.h"
#include "windows/CanvasView.h"
#include "windows/FileCommands.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

// --- Zoom ----------------------------------------------------------------------------------------

QSize TMainForm::CanvasRoom() const
{
    // The pane without scroll bars, less the canvas's margin of 2 pixels on each side.
    return panels->CanvasBox->maximumViewportSize() - QSize(4, 4);
}

void TMainForm::SetCanvasZoom(double zoom, std::optional<QPoint> anchor)
{
    QScrollArea* box = panels->CanvasBox;
    TCanvasView* canvas = panels->Canvas;
    QScrollBar* horizontal = box->horizontalScrollBar();
    QScrollBar* vertical = box->verticalScrollBar();
    const QPoint fixed = anchor.value_or(box->viewport()->rect().center());
    const double oldZoom = canvas->Zoom();
    // The canvas position under the anchor, in canvas pixels.
    const QPointF canvasPoint =
        QPointF(fixed + QPoint(horizontal->value(), vertical->value()) - canvas->pos() - canvas->Origin()) / oldZoom;
    canvas->SetZoom(zoom);
    panels->CanvasPane->resize(canvas->size() + QSize(4, 4));
    const QPointF shown = canvasPoint * canvas->Zoom() + QPointF(canvas->pos() + canvas->Origin()) - QPointF(fixed);
    horizontal->setValue(qRound(shown.x()));
    vertical->setValue(qRound(shown.y()));
    menus->ZoomToFit->setChecked(zoomFollowsWindow);
}

void TMainForm::KeepCanvasInPlace(QPoint originShift)
{
    // Room the camera's frame takes left of or above the canvas moves it within the pane; the
    // view scrolls with it where it can.
    QScrollArea* box = panels->CanvasBox;
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->value() + originShift.x());
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->value() + originShift.y());
}

void TMainForm::ZoomIn()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(TCanvasView::ZoomInFrom(panels->Canvas->Zoom()));
}

void TMainForm::ZoomOut()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(TCanvasView::ZoomOutFrom(panels->Canvas->Zoom()));
}

void TMainForm::ZoomActualSize()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(1.0);
}

void TMainForm::ZoomToFit()
{
    zoomFollowsWindow = true;
    SetCanvasZoom(panels->Canvas->FitZoom(CanvasRoom()));
}

// --- The window's size -------------------------------------------------------------------------

void TMainForm::FormResize()
{
    const int width = panels->Central->width();
    const int height = panels->Central->height();
    // Right and bottom margins of the design: 7 and 6 pixels of the client area.
    const int rightMargin = static_cast<int>(7 * designScale);
    const int bottomMargin = static_cast<int>(6 * designScale);
    QScrollArea* timeline = panels->TimelineBox;
    QScrollArea* canvas = panels->CanvasBox;
    timeline->resize(std::max(width - timeline->x() - rightMargin, 40), timeline->height());
    canvas->resize(std::max(width - canvas->x() - rightMargin, 40), std::max(height - canvas->y() - bottomMargin, 40));
    if (zoomFollowsWindow)
        SetCanvasZoom(panels->Canvas->FitZoom(CanvasRoom()));
    UpdateTimeline();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownBefore) {
        shownBefore = true;
        panels->Canvas->setFocus();
    }
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (panels)
        FormResize();
}

// --- Keys and the wheel ----------------------------------------------------------------------------

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && menus->IsUndoOrRedoKey(static_cast<QKeyEvent*>(event))) {
        // The number fields would take these keys for their own text; in this window they
        // always undo and redo the project.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget() &&
        FocusKeepsKey(static_cast<QKeyEvent*>(event))) {
        // The focus widget gets the key as a key press instead of the window's shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (widget && widget->window() == this) {
            if (!WheelZoom(widget, wheel) && !WheelOverTimeline(widget, wheel))
                WheelFigure(wheel);
            return true;
        }
    }
    if (watched == panels->FigureComboBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int entry = panels->FigureComboBox->currentIndex();
            RunCommand([this, entry] { editor->FigureTypeChosen(entry); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::FocusKeepsKey(const QKeyEvent* key) const
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int code = key->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    const bool frameKey = enter || code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Home ||
                          code == Qt::Key_End || code == Qt::Key_Space;
    QWidget* focus = QApplication::focusWidget();
    if (!frameKey || !focus)
        return false;
    // Enter in the figure type list adds a figure of the chosen type.
    if (focus == panels->FigureComboBox)
        return enter;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

bool TMainForm::WheelZoom(QWidget* widget, const QWheelEvent* wheel)
{
    QScrollArea* box = panels->CanvasBox;
    if (!(wheel->modifiers() & Qt::ControlModifier) || (widget != box && !box->isAncestorOf(widget)))
        return false;
    zoomWheelRemainder += wheel->angleDelta().y();
    const QPoint anchor = box->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
    while (zoomWheelRemainder >= 120 || zoomWheelRemainder <= -120) {
        const bool in = zoomWheelRemainder > 0;
        zoomWheelRemainder += in ? -120 : 120;
        zoomFollowsWindow = false;
        const double zoom = panels->Canvas->Zoom();
        SetCanvasZoom(in ? TCanvasView::ZoomInFrom(zoom) : TCanvasView::ZoomOutFrom(zoom), anchor);
    }
    return true;
}

bool TMainForm::WheelOverTimeline(QWidget* widget, const QWheelEvent* wheel)
{
    QScrollArea* box = panels->TimelineBox;
    if (widget != box && !box->isAncestorOf(widget))
        return false;
    // A wheel step moves the strip by one thumbnail; a horizontal wheel or touchpad moves it too.
    const QPoint delta = wheel->angleDelta();
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = box->horizontalScrollBar();
    bar->setValue(bar->value() - steps * (editor->ThumbWidth() + 3) / 120);
    return true;
}

void TMainForm::WheelFigure(const QWheelEvent* wheel)
{
    // Every other wheel step in the window changes the current figure.
    wheelRemainder += wheel->angleDelta().y();
    while (wheelRemainder >= 120 || wheelRemainder <= -120) {
        const bool up = wheelRemainder > 0;
        wheelRemainder += up ? -120 : 120;
        RunCommand([this, up] { editor->Wheel(up); });
    }
}

// --- Dropped files -------------------------------------------------------------------------------

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!TFileCommands::DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QStringList paths = TFileCommands::DroppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The files are opened once the drop has finished, so the source program is not kept
    // waiting while a question (the save prompt) is open.
    QTimer::singleShot(0, this, [this, paths] { OpenFiles(paths); });
}
