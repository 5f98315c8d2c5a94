#pragma once

#include <QWidget>

class TEditor;

// The content of the timeline's scroll box: one widget that draws the thumbnails of the stored
// frames where the editor places them (ThumbnailRect) and tells which one a click hit. Only the
// thumbnails in the part being painted are drawn, so a strip of many thousands of frames costs
// what the visible few cost; after a paint the thumbnails within one visible width on either
// side are made while the program is idle, so that scrolling finds them ready.
// A left click on a thumbnail edits that frame; its context menu offers Insert and Delete; its
// hint is "Frame" followed by its number.
class TTimelineStrip : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineStrip(TEditor& editor, QWidget* parent = nullptr);

    // The stored frame whose thumbnail covers `p` (strip coordinates), or -1.
    int FrameAt(QPoint p) const;
    // The hint shown over `p`: "Frame" + the number of the frame there, or empty.
    QString HintAt(QPoint p) const;

signals:
    void Clicked(int frame);
    void PopupRequested(int frame, QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // First and last frame whose thumbnail meets the columns `left` .. `right`; first > last when none.
    std::pair<int, int> FramesBetween(int left, int right) const;
    void MakeMargin();

    TEditor& editor;
    int pressedFrame = -1;
    bool marginPending = false;
};
