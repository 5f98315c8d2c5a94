/*
 * Two settings change how the figures look. Smooth lines are switched as a recorded step with a
 * full redraw. The view scale changes outside the history and redraws only when smooth lines make
 * the picture depend on it.
 */
#include "editor/Editor.h"

#include "project/ProjectChanges.h"

void TEditor::SetSmoothLines(bool on)
{
    if (on == project.SmoothLines)
        return;
    StopIfPlaying();
    FinishDrag();
    TStep step(*this, QStringLiteral("Smooth Lines"));
    auto change = std::make_unique<TSmoothChanged>();
    TChangeEffects effects;
    change->Apply(project, effects);
    NoteChange(std::move(change));
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    RebuildAllThumbnails();
    DrawGhostEdit();
    DrawFigures();
}

void TEditor::SetViewScale(double scale)
{
    if (scale == canvas.ViewScale())
        return;
    canvas.SetViewScale(scale);
    // With smooth lines off, the scale changes only the view, so no resize or redraw follows. With
    // them on, the canvas is resized at the new scale and the ghost and figures are drawn again.
    if (!project.SmoothLines)
        return;
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    DrawGhostEdit();
    DrawFigures();
}
