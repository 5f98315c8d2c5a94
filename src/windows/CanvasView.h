#pragma once

#include <QImage>
#include <QRegion>
#include <QTransform>
#include <QWidget>

#include <functional>

class TEditor;

// The edit canvas control: shows the editor's canvas bitmap at a zoom and hands mouse
// presses, moves and releases to the editor in canvas pixels. Moves arrive with or without a
// button held.
//
// With the camera shown, the control reaches past the canvas as far as the camera's frame and
// its handles do (Origin() is where the canvas starts), so a handle can be seen and taken
// wherever it lies; the room around the canvas shows the window's colour.
//
// Zoomed in, every canvas pixel of a pixel project is shown as a solid square (no smoothing),
// so figures, handle marks and their hit areas grow alike and a handle is taken wherever its
// mark is seen; at 100 % the control shows the canvas pixel for pixel. A smooth project's
// canvas is drawn by the editor at the zoom times the screen's pixel ratio and shown one image
// pixel per screen pixel, so it stays sharp at any zoom and on any screen.
class TCanvasView : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinZoom = 0.25;
    static constexpr double MaxZoom = 8.0;

    TCanvasView(TEditor& editor, QWidget* parent = nullptr);

    // Called after each mouse event the editor handled, so the window can show the result.
    void SetAfterMouse(std::function<void()> callback) { afterMouse = std::move(callback); }

    double Zoom() const { return zoom; }
    // Sets the zoom, brought into MinZoom..MaxZoom, and resizes the control to match.
    void SetZoom(double value);
    // The next zoom step above or below `value`: 25, 50, 75, 100, 150, 200, 300, 400, 600, 800 %.
    static double ZoomInFrom(double value);
    static double ZoomOutFrom(double value);
    // The largest zoom at which the whole canvas fits into `room`.
    double FitZoom(QSize room) const;

    // Brings the control's size to the canvas size at the zoom, with the room the camera's
    // frame takes around it (kept as it is while the camera is being dragged); true when the
    // size or the origin changed.
    bool SyncSize();
    // Where the canvas's top left corner lies in the control.
    QPoint Origin() const { return origin; }
    // Repaints the part of the control that shows `canvasArea` (canvas pixels).
    void UpdateCanvasArea(const QRegion& canvasArea);
    // The canvas pixel under a point of the control (through the camera while previewing).
    QPoint CanvasPixelAt(QPointF position) const;

    // View › "Camera": the edited frame's camera drawn over the canvas with its handles, which
    // take presses on them before the figures do. The owner calls SyncSize after a change of
    // these two or of the camera, so that the control makes room for the frame.
    bool CameraShown() const { return cameraShown; }
    void SetCameraShown(bool shown);
    // View › "Preview Through Camera": the control shows what the shown frame's camera sees,
    // during playback and while editing.
    bool PreviewThroughCamera() const { return preview; }
    void SetPreviewThroughCamera(bool on);
    // Whether the picture depends on the camera, so that every change repaints all of it.
    bool ShowsCamera() const { return cameraShown || preview; }

    // The control pixels that show `canvasArea` at `zoom`.
    static QRect ViewArea(const QRect& canvasArea, double zoom);
    static QRegion ViewArea(const QRegion& canvasArea, double zoom);
    // Draws the part `area` (control pixels) of `canvas` shown at `zoom`. A region is drawn
    // rectangle by rectangle, so two changed places far apart cost no more than their own size.
    static void PaintCanvas(QPainter& painter, const QImage& canvas, const QRect& area, double zoom);
    static void PaintCanvas(QPainter& painter, const QImage& canvas, const QRegion& area, double zoom);

    // Tells the editor the scale the canvas is seen at; true when it changed.
    bool SyncViewScale();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Control pixels per pixel of the editor's canvas image.
    double ImageZoom() const;
    // The editor's canvas image (or the camera's view of it) in the control: enlarged pixels in
    // the pixel look, one image pixel per device pixel in the smooth one.
    void PaintImage(QPainter& painter, const QImage& image, const QRegion& area);
    QTransform PreviewTransform() const;
    // The canvas point under a point of the control, without the camera.
    QPointF CanvasPoint(QPointF position) const { return (position - QPointF(origin)) / zoom; }
    // The part of the control that shows the canvas.
    QRect CanvasRect() const;

    TEditor& editor;
    std::function<void()> afterMouse;
    double zoom = 1.0;
    bool cameraShown = false;
    bool preview = false;
    QPoint origin;
};
