#include "project/FrameDrawing.h"

#include "core/Geometry.h"
#include "figure/FigureDrawing.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>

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

void DrawSmoothFrame(QPainter& canvas, const TProject& project, const TFigures& frame, double scale)
{
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The picture keeps its place and size relative to the figures at every scale, over white
    // where it does not reach.
    FillWhite(canvas, QRect(QPoint(0, 0), ScaledCanvasSize(project, scale)));
    if (const TImageGeneral* picture = BackgroundPicture(project, frame.BackgroundIndex)) {
        if (scale == 1.0)
            picture->DrawAtOrigin(canvas);
        else
            picture->DrawStretched(canvas,
                                   QRect(0, 0, RoundForDrawing(picture->PictureWidth() * scale),
                                         RoundForDrawing(picture->PictureHeight() * scale)),
                                   true);
    }
    DrawFigures(canvas, project, frame, false, TFrameLook{true, scale});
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

TFrameLook FrameLookOf(const TProject& project, double scale) { return TFrameLook{project.SmoothLines, scale}; }

QSize ScaledCanvasSize(const TProject& project, double scale)
{
    // The zoom of the pixel rules is a float; both looks give the same size.
    const double factor = static_cast<float>(scale);
    return QSize(std::max(RoundForDrawing(project.AnimationWidth * factor), 1),
                 std::max(RoundForDrawing(project.AnimationHeight * factor), 1));
}

void DrawFigures(QPainter& canvas, const TProject& project, const TFigures& frame, bool ghost,
                 const TFrameLook& look)
{
    if (!look.Smooth) {
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setBrush(QColor(255, 255, 255));
        frame.Draw(canvas, project.FigureTypes, ghost, static_cast<float>(look.Scale));
        return;
    }
    for (const TFigure& figure : frame.Items)
        figure.DrawSmooth(canvas, project.FigureTypes, ghost, look.Scale);
}

void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, float zoom)
{
    DrawFrame(canvas, project, frame, FrameLookOf(project, zoom));
}

void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, const TFrameLook& look)
{
    if (look.Smooth) {
        DrawSmoothFrame(canvas, project, frame, look.Scale);
        return;
    }
    const float zoom = static_cast<float>(look.Scale);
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
    return RenderFrame(project, frame, FrameLookOf(project, zoom));
}

QImage RenderFrame(const TProject& project, const TFigures& frame, const TFrameLook& look)
{
    const QSize size = ScaledCanvasSize(project, look.Scale);
    QImage canvas = NewCanvas(size.width(), size.height());
    QPainter painter(&canvas);
    DrawFrame(painter, project, frame, look);
    return canvas;
}
