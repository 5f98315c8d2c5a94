#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

class TEditor;

// The edit canvas control: shows the editor's canvas bitmap and hands mouse presses, moves
// and releases to the editor in canvas pixels. Moves arrive with or without a button held.
class TCanvasView : public QWidget {
    Q_OBJECT
public:
    TCanvasView(TEditor& editor, QWidget* parent = nullptr);

    // Called after each mouse event the editor handled, so the window can show the result.
    void SetAfterMouse(std::function<void()> callback) { afterMouse = std::move(callback); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TEditor& editor;
    std::function<void()> afterMouse;
};

// One thumbnail of the timeline: shows the picture of stored frame `Index`, hint "FrameN".
// A left click edits that frame; the context menu offers Insert and Delete.
class TThumbnailView : public QWidget {
    Q_OBJECT
public:
    TThumbnailView(const TEditor& editor, int index, QWidget* parent = nullptr);

    int Index() const { return index; }

signals:
    void Clicked(int index);
    void PopupRequested(int index, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    const TEditor& editor;
    int index;
    bool pressed = false;
};
