/*
 * Draws a frame's background and figures onto a QPainter in one of two looks chosen by TFrameLook.
 * The pixel rules turn antialiasing off, draw at a float zoom and stretch pictures without the
 * smooth flag. The smooth look (DrawSmoothFrame) uses a double scale and stretches pictures
 * smoothly. RenderFrame and RenderSeenFrame make a white RGB32 canvas of ScaledCanvasSize and draw
 * into it. DrawSeenFrame adds the camera: a smooth frame with a non-default camera is drawn
 * straight through the camera transform, and every other frame is drawn flat and then handed to
 * TCameraView. A white brush is left on the painter because figure drawing fills circle segments
 * with it.
 */
#include "project/FrameDrawing.h"

#include "core/Geometry.h"
#include "figure/FigureDrawing.h"
#include "project/Project.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace {

void FillWhite(QPainter& canvas, const QRect& area)
{
    canvas.fillRect(area, QColor(255, 255, 255));
}

// This is the pixel-rule stretch area at a float zoom. Unlike ScaledCanvasSize it has no floor of
// 1 pixel.
QSize ZoomedCanvasSize(const TProject& project, float zoom)
{
    return QSize(Round(static_cast<double>(project.AnimationWidth) * zoom),
                 Round(static_cast<double>(project.AnimationHeight) * zoom));
}

const TImageGeneral* BackgroundPicture(const TProject& project, int index)
{
    // Index 0 and any index outside the list mean no picture, so the frame is drawn over white
    // instead of reading past the list.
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
        // At scale 1 the picture is drawn at its own size. Otherwise its own size is multiplied by
        // the scale, so an 800-pixel-wide picture at 0.5 is drawn 400 wide whatever the canvas
        // size.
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
    // With no picture, white covers exactly the canvas at its natural size.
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
    // The floor of 1 keeps the image from being empty: a width of 10 at scale 0.01 rounds to 0 and
    // becomes 1.
    return QSize(std::max(RoundForDrawing(project.AnimationWidth * factor), 1),
                 std::max(RoundForDrawing(project.AnimationHeight * factor), 1));
}

void DrawFigures(QPainter& canvas, const TProject& project, const TFigures& frame, bool ghost,
                 const TFrameLook& look)
{
    // The pixel rules need antialiasing off and a white brush before drawing, because circle
    // segments are filled with the brush. The scale is narrowed to float for TFigures::Draw.
    if (!look.Smooth) {
        canvas.setRenderHint(QPainter::Antialiasing, false);
        canvas.setBrush(QColor(255, 255, 255));
        frame.Draw(canvas, project.FigureTypes, ghost, static_cast<float>(look.Scale));
        return;
    }
    // Smooth figures are drawn one at a time at the double scale.
    for (const TFigure& figure : frame.Items)
        figure.DrawSmooth(canvas, project.FigureTypes, ghost, look.Scale);
}

void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, float zoom)
{
    DrawFrame(canvas, project, frame, FrameLookOf(project, zoom));
}

void DrawFrame(QPainter& canvas, const TProject& project, const TFigures& frame, const TFrameLook& look)
{
    // The smooth path sets its own mode, background and scale, so none of the pixel-rule setup
    // below applies to it.
    if (look.Smooth) {
        DrawSmoothFrame(canvas, project, frame, look.Scale);
        return;
    }
    const float zoom = static_cast<float>(look.Scale);
    canvas.setCompositionMode(QPainter::CompositionMode_SourceOver);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    // This is an exact float comparison. At zoom 1, DrawBackground also sets the brush; at any
    // other zoom the brush is set by hand so that circles fill the same way.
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
    // RGB32 has no alpha, so the white fill is the final backdrop under anything drawn.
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
    // Both looks size the canvas the same way, so a render has the same dimensions whichever look
    // is used.
    const QSize size = ScaledCanvasSize(project, look.Scale);
    QImage canvas = NewCanvas(size.width(), size.height());
    QPainter painter(&canvas);
    DrawFrame(painter, project, frame, look);
    return canvas;
}

void DrawSmoothThroughCamera(QPainter& painter, QSize picture, const TProject& project, const TFigures& frame)
{
    const int width = project.AnimationWidth;
    const int height = project.AnimationHeight;
    const QRectF whole(QPointF(0, 0), QSizeF(picture));
    // The two ratios come from the picture size over the canvas size, one per axis. A 640 x 480
    // project in a 1280 x 960 picture gives 2 and 2.
    const QTransform transform =
        CameraTransform(frame.Camera, width, height, picture.width() / double(width), picture.height() / double(height));
    // save and restore keep the transform, composition mode and render hints set here from leaking
    // into the caller's painter.
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(whole, QColor(255, 255, 255));
    painter.setTransform(transform);
    if (const TImageGeneral* image = BackgroundPicture(project, frame.BackgroundIndex))
        image->DrawStretched(painter, QRect(0, 0, image->PictureWidth(), image->PictureHeight()), true);
    // The figures at scale 1 in canvas coordinates: the transform brings them to the camera's
    // zoom, so lines are as wide and as sharp as in the canvas drawn at that zoom.
    DrawFigures(painter, project, frame, false, TFrameLook{true, 1.0});
    // What lies past the canvas is white, the picture and the figures reaching there too. A
    // pixel is past it when its centre is, as in the resampled pixel frame.
    const QPolygonF canvas = transform.map(QPolygonF(QRectF(0, 0, width, height)));
    // These are the pixel centres of the picture's four corner pixels.
    const QPointF cornerCentres[] = {{0.5, 0.5},
                                     {picture.width() - 0.5, 0.5},
                                     {picture.width() - 0.5, picture.height() - 0.5},
                                     {0.5, picture.height() - 0.5}};
    // When all four corner centres lie inside the mapped canvas, the view is taken to see nothing
    // past the canvas, and the white masking is skipped.
    const bool covered = std::all_of(std::begin(cornerCentres), std::end(cornerCentres),
                                     [&](QPointF p) { return canvas.containsPoint(p, Qt::OddEvenFill); });
    if (!covered) {
        QPainterPath outside;
        outside.addRect(whole);
        QPainterPath inside;
        inside.addPolygon(canvas);
        // The transform is reset so the mask is in picture pixels. Antialiasing is off so that
        // each pixel is either whited out or kept, decided by its centre.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(outside.subtracted(inside), QColor(255, 255, 255));
    }
    painter.restore();
}

const QImage& DrawSeenFrame(QImage& canvas, const TProject& project, const TFigures& frame, const TFrameLook& look,
                            TCameraView& view)
{
    QPainter painter(&canvas);
    // Only a smooth frame with a moved camera is drawn through the transform. Every other case
    // draws flat and leaves the camera to TCameraView.
    if (look.Smooth && !frame.Camera.IsDefault()) {
        DrawSmoothThroughCamera(painter, canvas.size(), project, frame);
        return canvas;
    }
    DrawFrame(painter, project, frame, look);
    // The painter is ended before the view reads the canvas, so all drawing has reached the image.
    painter.end();
    // The reference returned here points into `view`, so it is valid only while `view` lives.
    return view.Of(canvas, frame.Camera, project.AnimationWidth, project.AnimationHeight);
}

QImage RenderSeenFrame(const TProject& project, const TFigures& frame, const TFrameLook& look)
{
    const QSize size = ScaledCanvasSize(project, look.Scale);
    QImage canvas = NewCanvas(size.width(), size.height());
    TCameraView view;
    const QImage& seen = DrawSeenFrame(canvas, project, frame, look, view);
    // The addresses are compared to tell which image DrawSeenFrame returned. The view's picture is
    // copied into the result before `view` is destroyed.
    return &seen == &canvas ? canvas : view.Picture();
}
