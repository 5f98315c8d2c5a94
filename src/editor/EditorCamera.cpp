// The camera of the edited frame: set, reset and dragged by its handles on the canvas.
#include "editor/Editor.h"

#include "project/FrameDrawing.h"

#include <QPainter>

// The camera is stored only as camera.Limited(), and the step object lives to the end of the
// function, so the change falls inside that step.
void TEditor::SetCamera(const TCamera& camera, const QString& stepName)
{
    StopIfPlaying();
    TStep step(*this, stepName);
    editedFigures.Camera = camera.Limited();
}

void TEditor::ResetCamera() { SetCamera(TCamera{}, QStringLiteral("Reset Camera")); }

// The order is the played frame while playing, then the scrubbed frame, then the edited figures;
// an index of -1 or past the last frame falls through to the next choice.
const TFigures& TEditor::ShownFrame() const
{
    if (Playing() && playedFrame >= 0 && playedFrame < FrameCount())
        return project.Frames[static_cast<size_t>(playedFrame)];
    if (scrubFrame >= 0 && scrubFrame < FrameCount())
        return project.Frames[static_cast<size_t>(scrubFrame)];
    return editedFigures;
}

const QImage& TEditor::CameraView()
{
    const QImage& drawn = canvas.Image();
    const TFigures& frame = ShownFrame();
    if (!canvas.Smooth()) {
        ViewThroughCamera(drawn, frame.Camera, project.AnimationWidth, project.AnimationHeight, cameraView);
        return cameraView;
    }
    // The buffer is rebuilt only when its size or format differ, so repeated calls reuse it.
    if (cameraView.size() != drawn.size() || cameraView.format() != QImage::Format_RGB32)
        cameraView = QImage(drawn.size(), QImage::Format_RGB32);
    QPainter painter(&cameraView);
    DrawSmoothThroughCamera(painter, cameraView.size(), project, frame);
    // The same address means ShownFrame fell back to the edited figures, and only then are handles
    // drawn.
    if (&frame == &editedFigures) {
        // The marks go through the camera with the figures, so a handle is taken where it shows.
        painter.setTransform(CameraTransform(frame.Camera, project.AnimationWidth, project.AnimationHeight,
                                             cameraView.width() / double(project.AnimationWidth),
                                             cameraView.height() / double(project.AnimationHeight)));
        for (int i = 0; i < frame.Count(); ++i) {
            const bool current = i == currentFigure;
            frame[i].DrawHandlesSmooth(painter, project.FigureTypes,
                                       current ? TEditCanvas::CurrentHandleColor : TEditCanvas::OtherHandleColor,
                                       current ? TEditCanvas::SelectedRootColor : TEditCanvas::OtherHandleColor, 1.0);
        }
    }
    return cameraView;
}

bool TEditor::CameraMouseDown(QPointF p, double handleSize)
{
    if (Playing())
        return false;
    FinishDrag();
    const TCameraHandle handle =
        CameraHandleAt(editedFigures.Camera, project.AnimationWidth, project.AnimationHeight, p, handleSize);
    if (handle == TCameraHandle::None)
        return false;
    EndDrag();
    // The press point, the camera and the history's current canvas are kept; moves are computed
    // from them, and the snapshot becomes the undo state on release.
    cameraDrag = TCameraDrag{handle, p, editedFigures.Camera, history.CanvasNow()};
    return true;
}

void TEditor::CameraMouseMove(QPointF p)
{
    if (!cameraDrag)
        return;
    // Each move is computed afresh from the state saved at mouse down, not from the previous move.
    editedFigures.Camera = DragCamera(cameraDrag->Start, cameraDrag->Handle, project.AnimationWidth,
                                      project.AnimationHeight, cameraDrag->From, p);
}

void TEditor::CameraMouseUp()
{
    if (!cameraDrag)
        return;
    // The drag is taken out and cleared before Push, so one history entry, named by the handle,
    // records the whole drag.
    TCameraDrag drag = std::move(*cameraDrag);
    cameraDrag.reset();
    history.Push(QLatin1String(CameraStepName(drag.Handle)), std::move(drag.Before), {});
}
