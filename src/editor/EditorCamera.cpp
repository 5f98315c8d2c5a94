// The camera of the edited frame: set, reset and dragged by its handles on the canvas.
#include "editor/Editor.h"

void TEditor::SetCamera(const TCamera& camera, const QString& stepName)
{
    StopIfPlaying();
    TStep step(*this, stepName);
    editedFigures.Camera = camera.Limited();
}

void TEditor::ResetCamera() { SetCamera(TCamera{}, QStringLiteral("Reset Camera")); }

const TCamera& TEditor::ShownCamera() const
{
    if (Playing() && playedFrame >= 0 && playedFrame < FrameCount())
        return project.Frames[static_cast<size_t>(playedFrame)].Camera;
    return editedFigures.Camera;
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
    cameraDrag = TCameraDrag{handle, p, editedFigures.Camera, history.CanvasNow()};
    return true;
}

void TEditor::CameraMouseMove(QPointF p)
{
    if (!cameraDrag)
        return;
    editedFigures.Camera = DragCamera(cameraDrag->Start, cameraDrag->Handle, project.AnimationWidth,
                                      project.AnimationHeight, cameraDrag->From, p);
}

void TEditor::CameraMouseUp()
{
    if (!cameraDrag)
        return;
    TCameraDrag drag = std::move(*cameraDrag);
    cameraDrag.reset();
    history.Push(QLatin1String(CameraStepName(drag.Handle)), std::move(drag.Before), {});
}
