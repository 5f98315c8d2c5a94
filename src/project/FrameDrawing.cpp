#include "project/FrameDrawing.h"

#include "core/Geometry.h"
#include "project/Project.h"

#include <QPainter>

namespace {

void FillWhite(QPainter& canvas, const QRect& area)
{
    canvas.fillRect(area, QColor(255, 255, 255));
}

QSize ZoomedCanvasSize(const TProject& project, float zoom)
{
    return QSize(Round(static_cast<double>(project.AnimationWidth) * zoom),
                 Round(static_cast<double>(project.AnimationHeight) * zoom));
}

const TImageGeneral* BackgroundPicture(const TProject& project, int index)
{
    if (index <= 0 || index >= project.BackgroundCount())
        return nullptr;
    return project.Backgrounds[static_cast<size_t>(index)].Image.get();
}

}  // namespace

void DrawBackground(QPainter& canvas, const TProject& project, int backgroundIndex)
{
    if (const TImageGeneral* picture = BackgroundPicture(project, backgroundIndex))
        picture->DrawAtOrigin(canvas);
    else
        FillWhite(canvas, QRect(0, 0, project.AnimationWidth, project.AnimationHeight));
    // Circle segments are filled with the canvas brush: white discs.
    canvas.setBrush(QColor(255, 255, 255));
}

void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, float zoom)
{
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    if (zoom == 1.0f) {
        DrawBackground(canvas, project, frame.BackgroundIndex);
    } else {
        const QRect area(QPoint(0, 0), ZoomedCanvasSize(project, zoom));
        if (const TImageGeneral* picture = BackgroundPicture(project, frame.BackgroundIndex))
            picture->DrawStretched(canvas, area);
        else
            FillWhite(canvas, area);
        canvas.setBrush(QColor(255, 255, 255));
    }
    frame.Draw(canvas, project.FigureTypes, false, zoom);
}

QImage NewCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(qRgb(255, 255, 255));
    return canvas;
}

QImage RenderFrame(const TProject& project, const TFigures& frame, float zoom)
{
    const QSize size = ZoomedCanvasSize(project, zoom);
    QImage canvas = NewCanvas(size.width(), size.height());
    QPainter painter(&canvas);
    DrawFrame(painter, project, frame, zoom);
    return canvas;
}
