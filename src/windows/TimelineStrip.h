#pragma once

#include <QWidget>

class QScrollBar;
class QTimer;
class TEditor;

// The content of the timeline's scroll box: one widget that draws the thumbnails of the stored
// frames where the editor places them (ThumbnailRect) and tells which one a click hit. Only the
// thumbnails in the part being painted are drawn, so a strip of many thousands of frames costs
// what the visible few cost; after a paint the thumbnails within one visible width on either
// side are made while the program is idle, so that scrolling finds them ready.
//
// Each thumbnail carries its frame number in a corner; selected thumbnails have a band in the
// highlight colour around them, the frame playing now a green one. The mouse:
//   - a left click edits the frame (Clicked), with Shift extends the selection to it, with Ctrl
//     adds or removes it;
//   - a left drag moves the selected frames: a marker shows the gap they go to, and the strip
//     scrolls while the pointer is near either end of the visible part;
//   - the middle button, or the left one with Alt, scrubs: frame after frame is shown while
//     the pointer moves, and nothing is stored;
//   - the context menu is the window's frame menu; the hint is "Frame" followed by the number.
class TTimelineStrip : public QWidget {
    Q_OBJECT
public:
    explicit TTimelineStrip(TEditor& editor, QWidget* parent = nullptr);

    // The stored frame whose thumbnail covers `p` (strip coordinates), or -1.
    int FrameAt(QPoint p) const;
    // The gap nearest to column `x`: 0 before the first thumbnail .. FrameCount() after the last.
    int PlaceAt(int x) const;
    // The hint shown over `p`: "Frame" + the number of the frame there, or empty.
    QString HintAt(QPoint p) const;
    // Where a drag in progress would put the frames, or -1 when no drag is in progress.
    int DropPlace() const { return gesture == TGesture::Drag ? dropPlace : -1; }

    static constexpr QRgb PlayingMark = qRgb(0, 160, 0);

signals:
    void Clicked(int frame);
    void ShiftClicked(int frame);
    void CtrlClicked(int frame);
    // A left drag began on `frame`: the selected frames follow it (the window selects the
    // frame first when it is not selected).
    void DragStarted(int frame);
    void Dropped(int place);
    void ScrubbedTo(int frame);
    void ScrubEnded();
    void PopupRequested(int frame, QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class TGesture { None, Press, Drag, Scrub };

    // First and last frame whose thumbnail meets the columns `left` .. `right`; first > last when none.
    std::pair<int, int> FramesBetween(int left, int right) const;
    void MakeMargin();
    void PaintThumbnail(QPainter& painter, int frame);
    // The stored frame under or nearest to column `x`, for scrubbing through gaps; -1 with none.
    int NearestFrame(int x) const;
    void FollowPointer(QPoint p);
    // Scrolls the box the strip is in when `pointer` is near an end of the visible part;
    // true when it scrolled.
    bool ScrollNearEdge();
    QScrollBar* HorizontalBar() const;
    void EndGesture();

    TEditor& editor;
    TGesture gesture = TGesture::None;
    int pressedFrame = -1;
    QPoint pressPos;
    Qt::KeyboardModifiers pressModifiers;
    int dropPlace = -1;
    QPoint pointer;
    QTimer* edgeScroll = nullptr;
    bool marginPending = false;
};
