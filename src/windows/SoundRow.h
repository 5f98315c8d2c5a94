#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class TEditor;

// The sound row under the timeline's thumbnails: each clip's waveform from where it starts,
// aligned with the frames' times (a frame's span of time covers its thumbnail's span of the
// strip, so a frame that lasts longer shows its sound squeezed). It scrolls with the strip. A
// clip is dragged to another start, snapping to frame starts; its context menu is the window's.
// The waveform comes from the peaks each clip keeps; nothing is decoded to draw it.
class TSoundRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int RowHeight = 22;

    explicit TSoundRow(TEditor& editor, QWidget* parent = nullptr);

    // The strip's horizontal scroll position.
    void SetOffset(int x);

    // Strip columns to mix samples and back, and the clip drawn at a point (topmost), or -1.
    int64_t SampleAtX(double x) const;
    double XOfSample(int64_t sample) const;
    int ClipAt(QPoint p) const;
    // The frame whose start lies nearest to strip column `x`.
    int FrameNearestX(double x) const;

signals:
    void MoveRequested(int clip, int frame);
    void PopupRequested(int clip, QPoint globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct TDrag {
        int Clip = -1;
        double GrabOffset = 0;  // from the clip's start to the pointer, in columns
        int Frame = 0;          // where it would start now
    };
    void PaintClip(QPainter& painter, int index, int64_t startSample, int left, int right);
    int Pitch() const;

    TEditor& editor;
    int offset = 0;
    std::optional<TDrag> drag;
};
