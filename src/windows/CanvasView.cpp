#include "windows/CanvasView.h"

#include "editor/Editor.h"
#include "windows/CameraOverlay.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

TCanvasView::TCanvasView(TEditor& editor, QWidget* parent) : QWidget(parent), editor(editor)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

namespace {

constexpr double ZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
// Zooms closer than this are taken as equal (a fitted zoom may lie just off a step).
constexpr double ZoomTolerance = 1e-6;

int Scaled(int value, double zoom) { return static_cast<int>(std::floor(value * zoom)); }

// The zoom as a whole factor above 1 (200, 300, 400 ... %), or 0 when it is none.
int WholeFactor(double zoom)
{
    const double factor = std::round(zoom);
    return factor >= 2.0 && factor == zoom ? static_cast<int>(factor) : 0;
}

// Writes `width` control pixels of a canvas row enlarged `factor` times, starting at control
// column `left`: every canvas pixel becomes `factor` equal pixels.
void EnlargeRow(const uint32_t* canvasRow, int left, int width, int factor, uint32_t* out)
{
    int x = left / factor;
    int run = factor - left % factor;  // the area's left edge may cut the first square
    for (int done = 0; done < width; ++x) {
        const int count = std::min(run, width - done);
        std::fill_n(out + done, count, canvasRow[x]);
        done += count;
        run = factor;
    }
}

// Draws `area` (control pixels inside the enlarged canvas) with every canvas pixel a solid
// `factor` x `factor` square. The enlarged rows are written into a band small enough to stay in
// the cache, each row of a square after its first copied from the row above, and the band is
// drawn unscaled, which the painter does by copying rows.
void PaintEnlarged(QPainter& painter, const QImage& canvas, const QRect& area, int factor)
{
    constexpr int BandPixels = 16 * 1024;
    const int width = area.width();
    const int bandRows = std::clamp(BandPixels / width, 1, area.height());
    QImage band(width, bandRows, QImage::Format_RGB32);
    const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
    for (int top = area.top(); top <= area.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, area.bottom() + 1 - top);
        for (int row = 0; row < rows; ++row) {
            const int y = top + row;
            auto* out = reinterpret_cast<uint32_t*>(band.scanLine(row));
            if (row > 0 && y % factor != 0)
                std::memcpy(out, band.constScanLine(row - 1), rowBytes);
            else
                EnlargeRow(reinterpret_cast<const uint32_t*>(canvas.constScanLine(y / factor)), area.left(), width,
                           factor, out);
        }
        painter.drawImage(QPoint(area.left(), top), band, QRect(0, 0, width, rows));
    }
}

}  // namespace

void TCanvasView::SetZoom(double value)
{
    zoom = std::clamp(value, MinZoom, MaxZoom);
    SyncViewScale();
    SyncSize();
    update();
}

bool TCanvasView::SyncViewScale()
{
    const double scale = zoom * devicePixelRatioF();
    if (scale == editor.Canvas().ViewScale())
        return false;
    editor.SetViewScale(scale);
    return true;
}

double TCanvasView::ImageZoom() const { return zoom / editor.Canvas().Scale(); }

void TCanvasView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (SyncViewScale())
        update();
}

double TCanvasView::ZoomInFrom(double value)
{
    for (const double step : ZoomSteps)
        if (step > value + ZoomTolerance)
            return step;
    return MaxZoom;
}

double TCanvasView::ZoomOutFrom(double value)
{
    double lower = MinZoom;
    for (const double step : ZoomSteps)
        if (step < value - ZoomTolerance)
            lower = step;
    return lower;
}

double TCanvasView::FitZoom(QSize room) const
{
    const TEditCanvas& canvas = editor.Canvas();
    if (room.isEmpty())
        return 1.0;
    const double fit = std::min(static_cast<double>(room.width()) / canvas.Width(),
                                static_cast<double>(room.height()) / canvas.Height());
    return std::clamp(fit, MinZoom, MaxZoom);
}

QRect TCanvasView::CanvasRect() const
{
    const TEditCanvas& canvas = editor.Canvas();
    return QRect(origin, QSize(std::max(Scaled(canvas.Width(), zoom), 1), std::max(Scaled(canvas.Height(), zoom), 1)));
}

bool TCanvasView::SyncSize()
{
    const QRect canvas(QPoint(0, 0), CanvasRect().size());
    QRect reach = canvas;
    if (editor.CameraDragging()) {
        // The room stays as it is during a drag, so the canvas does not move under the pointer.
        reach = QRect(-origin, size()).united(canvas);
    } else if (cameraShown && !preview) {
        const QSize canvasSize(editor.Project().AnimationWidth, editor.Project().AnimationHeight);
        // At most three canvases of room on each side: a camera far off is taken back by Reset.
        const QRect most = canvas.adjusted(-3 * canvas.width(), -3 * canvas.height(), 3 * canvas.width(),
                                           3 * canvas.height());
        reach |= CameraFrameReach(editor.Camera(), canvasSize, zoom).toAlignedRect().intersected(most);
    }
    const QPoint newOrigin = -reach.topLeft();
    if (size() == reach.size() && origin == newOrigin)
        return false;
    origin = newOrigin;
    resize(reach.size());
    update();
    return true;
}

QRect TCanvasView::ViewArea(const QRect& canvasArea, double zoom)
{
    if (zoom == 1.0)
        return canvasArea;
    if (const int factor = WholeFactor(zoom))
        return QRect(canvasArea.topLeft() * factor, canvasArea.size() * factor);
    // Whole control pixels around the zoomed area, one more on each side for rounding.
    const int left = Scaled(canvasArea.left(), zoom) - 1;
    const int top = Scaled(canvasArea.top(), zoom) - 1;
    const int right = static_cast<int>(std::ceil((canvasArea.right() + 1) * zoom)) + 1;
    const int bottom = static_cast<int>(std::ceil((canvasArea.bottom() + 1) * zoom)) + 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRegion TCanvasView::ViewArea(const QRegion& canvasArea, double zoom)
{
    if (zoom == 1.0)
        return canvasArea;
    QRegion area;
    for (const QRect& rect : canvasArea)
        area += ViewArea(rect, zoom);
    return area;
}

void TCanvasView::UpdateCanvasArea(const QRegion& canvasArea)
{
    update(ViewArea(canvasArea, ImageZoom()).translated(origin));
}

QPoint TCanvasView::CanvasPixelAt(QPointF position) const
{
    const QPointF p = preview ? PreviewTransform().inverted().map(position - QPointF(origin)) : CanvasPoint(position);
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}

QTransform TCanvasView::PreviewTransform() const
{
    const TProject& project = editor.Project();
    return CameraTransform(editor.ShownCamera(), project.AnimationWidth, project.AnimationHeight, zoom, zoom);
}

void TCanvasView::SetCameraShown(bool shown)
{
    cameraShown = shown;
    update();
}

void TCanvasView::SetPreviewThroughCamera(bool on)
{
    preview = on;
    update();
}

void TCanvasView::PaintCanvas(QPainter& painter, const QImage& canvas, const QRect& area, double zoom)
{
    if (zoom == 1.0) {
        painter.drawImage(area.topLeft(), canvas, area);
        return;
    }
    const int factor = WholeFactor(zoom);
    if (factor && canvas.format() == QImage::Format_RGB32) {
        const QRect shown = area.intersected(QRect(QPoint(0, 0), canvas.size() * factor));
        if (!shown.isEmpty())
            PaintEnlarged(painter, canvas, shown, factor);
        return;
    }
    // The canvas pixels that reach into the area, drawn as squares of zoom x zoom.
    const int left = static_cast<int>(std::floor(area.left() / zoom));
    const int top = static_cast<int>(std::floor(area.top() / zoom));
    const int right = static_cast<int>(std::ceil((area.right() + 1) / zoom));
    const int bottom = static_cast<int>(std::ceil((area.bottom() + 1) / zoom));
    const QRect source = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)).intersected(canvas.rect());
    if (source.isEmpty())
        return;
    const QRectF target(source.left() * zoom, source.top() * zoom, source.width() * zoom, source.height() * zoom);
    painter.save();
    painter.setClipRect(area);
    // Enlarged pixels stay sharp; a reduced canvas is averaged so thin lines do not vanish.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1.0);
    painter.drawImage(target, canvas, source);
    painter.restore();
}

void TCanvasView::PaintCanvas(QPainter& painter, const QImage& canvas, const QRegion& area, double zoom)
{
    for (const QRect& rect : area)
        PaintCanvas(painter, canvas, rect, zoom);
}

void TCanvasView::paintEvent(QPaintEvent* event)
{
    if (SyncViewScale())
        update();
    QPainter painter(this);
    // The room around the canvas, then everything else from the canvas's corner.
    const QRegion room = event->region() - CanvasRect();
    for (const QRect& rect : room)
        painter.fillRect(rect, palette().window());
    painter.translate(origin);
    const QRegion area = (event->region() & CanvasRect()).translated(-origin);
    const QImage& canvas = editor.Canvas().Image();
    if (preview) {
        // Through the camera: what an export shows, scaled to the canvas control.
        PaintImage(painter, editor.CameraView(), area);
        return;
    }
    painter.save();
    PaintImage(painter, canvas, area);
    painter.restore();
    if (cameraShown && !editor.Playing())
        PaintCameraFrame(painter, editor.Camera(), QSize(editor.Project().AnimationWidth, editor.Project().AnimationHeight), zoom);
}

void TCanvasView::PaintImage(QPainter& painter, const QImage& image, const QRegion& area)
{
    if (!editor.Canvas().Smooth()) {
        PaintCanvas(painter, image, area, zoom);
        return;
    }
    // Drawn at the screen's own resolution: one image pixel per device pixel.
    QImage shown = image;
    shown.setDevicePixelRatio(1 / ImageZoom());
    painter.setClipRegion(area);
    painter.drawImage(QPoint(0, 0), shown);
}

namespace {

TPoint ToTPoint(QPoint p) { return TPoint{p.x(), p.y()}; }

}  // namespace

void TCanvasView::mousePressEvent(QMouseEvent* event)
{
    const bool cameraTaken = cameraShown && !preview &&
                             editor.CameraMouseDown(CanvasPoint(event->position()), CameraHandleScreenSize / zoom);
    if (!cameraTaken)
        editor.MouseDown(ToTPoint(CanvasPixelAt(event->position())));
    if (afterMouse)
        afterMouse();
}

void TCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    if (editor.CameraDragging())
        editor.CameraMouseMove(CanvasPoint(event->position()));
    else
        editor.MouseMove(ToTPoint(CanvasPixelAt(event->position())));
    if (afterMouse)
        afterMouse();
}

void TCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (editor.CameraDragging())
        editor.CameraMouseUp();
    else
        editor.MouseUp();
    if (afterMouse)
        afterMouse();
}
