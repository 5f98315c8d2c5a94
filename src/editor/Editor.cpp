/*
 * Carries out the editor's project lifecycle, edit-canvas drawing, mouse drags and playback on the
 * state TEditor holds. Commands that would drop the project first stop playback and ask the save
 * question through the interaction, returning on Cancel. Only then do they reset the canvas,
 * thumbnails, selection, history and end-frame bookkeeping together. The edited figures are a
 * working copy compared against their stored frame to tell whether anything is unsaved, and saving
 * writes that copy back before the file. A press captures the canvas before a drag so the drag can
 * become one history step, and ticks draw stored frames without touching the edited copy.
 */
#include "editor/Editor.h"

#include "editor/Interaction.h"
#include "editor/Thumbnails.h"
#include "figure/FigureTypeList.h"
#include "figure/Theme.h"
#include "core/FileIO.h"
#include "core/FileRefusal.h"
#include "project/ProjectFile.h"

#include <QFileInfo>

#include <algorithm>

// The canvas is handed project, which is declared earlier in the class, so project is constructed
// before the canvas.
TEditor::TEditor(TInteraction& interaction)
    : interaction(interaction), themeExtra(ThemeExtraFor(ThemeActive())), canvas(project)
{
    // Nothing is unsaved yet, so the new project asks nothing.
    NewProject();
}

// --- Project lifecycle -----------------------------------------------------------------------

bool TEditor::NewProject()
{
    // Playback is stopped before anything is asked, so the question and the reset never run
    // between timer ticks that draw stored frames.
    StopIfPlaying();
    // The question comes first, while the edited stored frame can still be written back with
    // the project; a failed save throws and leaves the project as it was.
    if (!ProjectSaved() && !SaveProjectAsKlt())
        return false;
    // The canvas keeps the current animation size, taken from the project before
    // project.NewProject replaces the frames.
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    EndDrag();
    scaleValue = 100;
    colorDialogColor = 0;
    // -1 puts the canvas on the end frame.
    editedFrame = -1;
    project.NewProject(editedFigures);
    // No frames are stored, so the thumbnail cache restarts with none.
    thumbnails.Reset(0, TThumbnailCache::TKind::Stored);
    selection.Clear();
    figureTypeSelection = 0;
    bevelFrame = -1;
    scrollRequest = TScroll::ToStart;
    currentFigure = 0;
    SetFigureControls(0);
    ShowEditedFrameNumber();
    DrawGhostEdit();
    DrawFigures();
    // A press captured before New would describe the dropped project, so it goes along with the
    // history.
    dragBefore.reset();
    history.Clear();
    projectFileName.clear();
    MarkEndFrameFresh();
    // Resyncing the saved speed keeps a speed change made before New from counting as unsaved.
    savedFrameRate = project.FrameRate;
    return true;
}

bool TEditor::OpenProject(const QString& path)
{
    StopIfPlaying();
    // Read and check the whole file before anything of the open project is dropped.
    std::unique_ptr<TProject> loaded = ReadNamingTheFile(path, QStringLiteral("a Kelto project"),
                                                         [&] { return LoadProject(path, project.FrameRate); });
    // Only a file that loaded reaches the question; Cancel here discards the loaded project
    // unused.
    if (!ProjectSaved() && !SaveProjectAsKlt())
        return false;
    // The loaded project's contents are moved in; loaded is not used afterwards.
    project.Adopt(std::move(*loaded));
    EndDrag();
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    thumbnails.Reset(FrameCount(), TThumbnailCache::TKind::Rebuilt);
    selection.Clear();
    // LoadEditedFrom also poses the figures and makes figure 0 current.
    LoadEditedFrom(project.EndFrameAfterLoad());
    editedFrame = -1;
    DrawGhost();
    ShowEditedFrameNumber();
    DrawFigures();
    figureTypeSelection = 0;
    bevelFrame = -1;
    // An opened project shows its end frame, so the strip scrolls to the end, whereas New scrolls
    // to the start.
    scrollRequest = TScroll::ToEnd;
    dragBefore.reset();
    history.Clear();
    MarkEndFrameFresh();
    savedFrameRate = project.FrameRate;
    projectFileName = path;
    // The path is remembered and reported only once the project is fully taken over; undecodable
    // sounds are reported last.
    NoteProjectFile(path);
    ReportUndecodableSounds();
    return true;
}

// Yes saves and passes on Save's result, so a cancelled Save As dialog also gives false; No gives
// true without saving; Cancel gives false.
bool TEditor::SaveProjectAsKlt()
{
    switch (interaction.AskYesNoCancel(SaveQuestion, TInteraction::TQuestionKind::Warning)) {
    case TInteraction::TAnswer::Yes:
        return Save();
    case TInteraction::TAnswer::No:
        return true;
    case TInteraction::TAnswer::Cancel:
        break;
    }
    return false;
}

bool TEditor::Save()
{
    if (projectFileName.isEmpty())
        return SaveAs();
    // false keeps the canvas on its frame; storing first makes the edited frame's changes reach
    // the written bytes. A throwing write skips MarkSaved.
    StoreEditedFrame(false);
    WriteFileAtomically(projectFileName, ProjectFileBytes(project));
    MarkSaved();
    NoteProjectFile(projectFileName);
    return true;
}

bool TEditor::SaveAs()
{
    TInteraction::TSaveRequest request;
    request.Filter = KeltoFilter;
    request.FilterIndex = 1;
    request.DefaultExtension = QStringLiteral("klt");
    if (!projectFileName.isEmpty())
        request.InitialFolder = QFileInfo(projectFileName).absolutePath();
    const std::optional<TInteraction::TSaveAnswer> answer = interaction.SaveFile(request);
    if (!answer)
        return false;
    // SaveProject appends ".klt" to whatever name it gets, so the chosen path passes through
    // RemoveExtention first.
    SaveProject(RemoveExtention(answer->Path));
    return true;
}

void TEditor::SaveProject(const QString& name)
{
    StoreEditedFrame(false);
    ::SaveProject(project, name);
    MarkSaved();
    // The full name with its extension is kept, so a later Save writes to the same file.
    projectFileName = name + QStringLiteral(".klt");
    NoteProjectFile(name + QStringLiteral(".klt"));
}

void TEditor::MarkSaved()
{
    history.MarkSaved();
    savedFrameRate = project.FrameRate;
}

bool TEditor::ProjectSaved() const
{
    // All three must hold; changing the speed from 12 to 15 and back to 12 counts as saved again.
    return history.AtSavedState() && project.FrameRate == savedFrameRate && !EditedFrameChanged();
}

bool TEditor::EditedFrameChanged() const
{
    // The end frame (-1) and an index past the stored frames have no stored version, so they never
    // count as changed here.
    if (editedFrame < 0 || editedFrame >= FrameCount())
        return false;
    const size_t index = static_cast<size_t>(editedFrame);
    // A changed repeat count alone makes the frame unsaved.
    if (project.FrameRepeats[index] != repeatValue)
        return true;
    const TFigures& stored = project.Frames[index];
    if (stored == editedFigures)
        return false;
    // A frame read from a file holds no handles until posed; compared posed, it may be equal.
    TFigures posed = stored;
    posed.Pose(project.FigureTypes);
    return !(posed == editedFigures);
}

QString TEditor::WindowTitle() const
{
    const QString name = projectFileName.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(projectFileName).fileName();
    return name + QStringLiteral("[*] - Kelto 3 Beta");
}

TRecoveredEdit TEditor::RecoveryEdit() const
{
    return TRecoveredEdit{projectFileName, editedFrame, repeatValue, editedFigures};
}

// No question is asked: the current project is replaced outright. The edited frame and repeat are
// set before LoadEditedFrom, so the canvas returns to that frame with its unsaved figures and the
// frame box follows it.
void TEditor::RestoreRecovered(TRecovered recovered)
{
    StopIfPlaying();
    project.Adopt(std::move(*recovered.Project));
    EndDrag();
    dragBefore.reset();
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    RebuildAllThumbnails();
    selection.Clear();
    editedFrame = recovered.Edit.EditedFrame;
    repeatValue = recovered.Edit.RepeatValue;
    LoadEditedFrom(recovered.Edit.EditedFigures);
    bevelFrame = editedFrame;
    ShowEditedFrameNumber();
    DrawGhostEdit();
    DrawFigures();
    figureTypeSelection = 0;
    scrollRequest = TScroll::ToEnd;
    projectFileName = recovered.Edit.FileName;
    history.Clear();
    // Marked unsaved after Clear, so ProjectSaved is false and closing asks the save question.
    history.MarkUnsaved();
    MarkEndFrameFresh();
}

bool TEditor::CloseProject()
{
    StopIfPlaying();
    // True lets the window close: nothing unsaved, or the question answered with a save or with
    // No.
    return ProjectSaved() || SaveProjectAsKlt();
}

bool TEditor::ApplyOptions(int width, int height, bool saveRepeatedFramesAsBitmaps)
{
    // The check box is applied at once, with no question or step.
    project.SaveRepeatedFramesAsBitmaps = saveRepeatedFramesAsBitmaps;
    // Sizes are clamped first; 5 x 20000 becomes 10 x 10000, and if that equals the current size
    // nothing more happens.
    width = std::clamp(width, MinDimension, MaxDimension);
    height = std::clamp(height, MinDimension, MaxDimension);
    if (width == project.AnimationWidth && height == project.AnimationHeight)
        return false;
    // The warning is asked only when stored frames exist.
    if (FrameCount() > 0 && !interaction.AskYesNo(DimensionQuestion, TInteraction::TQuestionKind::Warning))
        return false;
    // This outer step makes the resize and the centring one undo step; SetDimensions' own step
    // nests inside it.
    TStep step(*this, QStringLiteral("Canvas Size"));
    // Read before resizing: with no stored frames the edited figures are recentred on the new
    // canvas.
    const bool centreFigures = FrameCount() == 0;
    SetDimensions(width, height);
    if (centreFigures) {
        for (int i = 0; i < editedFigures.Count(); ++i)
            CenterFigure(i);
    }
    return true;
}

void TEditor::SetDimensions(int width, int height)
{
    TStep step(*this, QStringLiteral("Canvas Size"));
    // The change is constructed from the project before the edit and finished from it afterwards,
    // then handed to the pending step.
    auto change = std::make_unique<TDimensionsChanged>(project);
    project.AnimationWidth = std::max(width, 1);
    project.AnimationHeight = std::max(height, 1);
    // The loop starts at background 1, so background 0 is not resized; backgrounds without an
    // image are skipped.
    for (int i = 1; i < project.BackgroundCount(); ++i) {
        TImageGeneral* image = project.Backgrounds[static_cast<size_t>(i)].Image.get();
        if (image) {
            image->SetPictureWidth(project.AnimationWidth);
            image->SetPictureHeight(project.AnimationHeight);
        }
    }
    change->Finish(project);
    NoteChange(std::move(change));
    canvas.SetSize(project.AnimationWidth, project.AnimationHeight);
    DrawGhostEdit();
    DrawFigures();
    if (FrameCount() > 0)
        RedrawTimelineImages();
}

// --- Edit canvas ------------------------------------------------------------------------------

void TEditor::DrawFigures() { canvas.DrawFigures(editedFigures, currentFigure); }

void TEditor::ReDrawFigure(int index, const TRect& oldBounds)
{
    canvas.ReDrawFigure(editedFigures, index, oldBounds, currentFigure);
}

// With PreviousFrames 3, ShowNextFrame on and position 5 of 8 frames, the layers are frame 6, then
// 2, 3, and last the nearest one.
void TEditor::RebuildGhosts(int backgroundIndex, int position, const TFigures* nearest)
{
    // Drawn from the back: the next frame, then the previous ones from the oldest to the
    // nearest, each over the one before.
    std::vector<TGhostLayer> ghosts;
    if (onionSkin.ShowNextFrame && position >= 0 && position + 1 < FrameCount())
        ghosts.push_back(TGhostLayer{&project.Frames[static_cast<size_t>(position + 1)], NextGhostTint});
    // Distance 1 is never taken from the stored frames here: it comes from nearest, which may be
    // the edited copy.
    for (int distance = onionSkin.PreviousFrames; distance >= 2; --distance) {
        const int frame = position - distance;
        if (frame >= 0 && frame < FrameCount())
            ghosts.push_back(TGhostLayer{&project.Frames[static_cast<size_t>(frame)], PreviousGhostTint(distance)});
    }
    if (nearest && onionSkin.PreviousFrames >= 1)
        ghosts.push_back(TGhostLayer{nearest, PreviousGhostTint(1)});
    canvas.RebuildBackground(backgroundIndex, ghosts);
}

bool TEditor::ShowsAsGhost(int frame) const
{
    const int position = EditedPosition();
    // PreviousFrames 0 is treated as 1; at position 5 with PreviousFrames 2, frames 3 and 4 count,
    // plus 6 with ShowNextFrame on.
    const int previous = std::max(onionSkin.PreviousFrames, 1);
    return (frame < position && frame >= position - previous) || (onionSkin.ShowNextFrame && frame == position + 1);
}

// The edited list has just become a copy of the frame before the edited position.
void TEditor::DrawGhost() { RebuildGhosts(editedFigures.BackgroundIndex, EditedPosition(), &editedFigures); }

void TEditor::DrawGhostFrame(int frame)
{
    // Frames out of range are ignored; frame 0 gets no nearest ghost.
    if (frame < 0 || frame >= FrameCount())
        return;
    const TFigures& shown = project.Frames[static_cast<size_t>(frame)];
    RebuildGhosts(shown.BackgroundIndex, frame, frame > 0 ? &project.Frames[static_cast<size_t>(frame - 1)] : nullptr);
}

void TEditor::DrawGhostEdit()
{
    const int position = EditedPosition();
    // Position 0 has no frame before it; for the end frame (position FrameCount) the last stored
    // frame is the nearest ghost.
    const TFigures* ghost = position > 0 && position <= FrameCount() ? &project.Frames[static_cast<size_t>(position - 1)]
                                                                     : nullptr;
    RebuildGhosts(editedFigures.BackgroundIndex, position, ghost);
}

void TEditor::SetOnionSkin(const TOnionSkin& value)
{
    onionSkin.PreviousFrames = std::clamp(value.PreviousFrames, 0, TOnionSkin::MaxPreviousFrames);
    onionSkin.ShowNextFrame = value.ShowNextFrame;
    DrawGhostEdit();
    // While playing, only the ghost background is rebuilt and the figures are left undrawn.
    if (!Playing())
        DrawFigures();
}

void TEditor::MouseDown(TPoint p)
{
    if (Playing() || editedFigures.Count() == 0)
        return;
    // A drag still pending becomes its own step before this press can start another.
    FinishDrag();
    dragTarget = NoDrag;
    int hit = -1;
    // Figures are tested from the last to the first, so among overlapping figures the highest
    // index takes the press.
    for (int i = editedFigures.Count() - 1; i >= 0; --i) {
        dragTarget = editedFigures[i].HandleAt(project.FigureTypes, p);
        if (dragTarget != NoDrag) {
            hit = i;
            break;
        }
    }
    if (hit < 0)
        return;
    // Only a whole-figure drag moves by deltas, so only it needs the last position.
    if (dragTarget == DragWholeFigure)
        lastMousePos = p;
    if (hit != currentFigure) {
        currentFigure = hit;
        SetFigureControls(hit);
        DrawFigures();
    }
    // Press to release is one step, however many moves.
    dragBefore = history.CanvasNow();
}

void TEditor::MouseMove(TPoint p)
{
    if (dragTarget == NoDrag)
        return;
    // A drag only ever acts on the figure it started on, with a handle that figure has.
    if (currentFigure < 0 || currentFigure >= editedFigures.Count()) {
        EndDrag();
        return;
    }
    TFigure& figure = editedFigures[currentFigure];
    // A handle index must fall inside Angles; otherwise the drag ends.
    if (dragTarget >= static_cast<int>(figure.Angles.size())) {
        EndDrag();
        return;
    }
    const TRect oldBounds = figure.Bounds();
    if (dragTarget == DragWholeFigure) {
        // From (10,10) to (13,8) the figure moves by (3,-2); lastMousePos then makes the next move
        // relative to this one.
        figure.MoveBy(TFloatPoint{static_cast<float>(p.X - lastMousePos.X), static_cast<float>(p.Y - lastMousePos.Y)});
        lastMousePos = p;
        ReDrawFigure(currentFigure, oldBounds);
        return;
    }
    // A handle turns its segment and what hangs from it: only that part needs drawing again.
    const TFigure::TPoints before = figure.Points();
    figure.DragSegmentEnd(project.FigureTypes, dragTarget, TFloatPoint{static_cast<float>(p.X), static_cast<float>(p.Y)});
    const TFigure::TPoints& after = figure.Points();
    canvas.ReDrawFigurePart(editedFigures, currentFigure, oldBounds,
                            figure.MovedPartBounds(project.FigureTypes, before, after),
                            figure.MovedPartBounds(project.FigureTypes, after, before), currentFigure);
}

void TEditor::MouseUp()
{
    // EndDrag stops further moves; FinishDrag then records the drag's step.
    EndDrag();
    FinishDrag();
}

void TEditor::Wheel(bool up)
{
    const int count = editedFigures.Count();
    if (count < 2)
        return;
    // Wraps both ways; with 3 figures, up from 2 gives 0 and down from 0 gives 2.
    const int next = up ? (currentFigure + 1) % count : (currentFigure + count - 1) % count;
    SetCurrentFigure(next);
    DrawFigures();
    SetFigureControls(next);
}

// --- Shared helpers -----------------------------------------------------------------------------

void TEditor::SetCurrentFigure(int index)
{
    // The current figure changing by any other way than a press on the canvas ends a drag.
    EndDrag();
    currentFigure = index;
}

void TEditor::SetFigureControls(int index)
{
    // An index out of range leaves the controls as they are, so an empty frame keeps the last
    // values.
    if (index < 0 || index >= editedFigures.Count())
        return;
    SetScaleEditFromScale(editedFigures[index].Scale);
    colorDialogColor = editedFigures[index].Color;
}

void TEditor::SetScaleEditFromScale(float scale)
{
    // Scale 1.0 shows as 100; the percent is clamped to MinScale..MaxScale before Trunc, so 0.4567
    // arrives as 45.67.
    const double percent = static_cast<double>(scale) * 100.0;
    const double clamped = std::clamp(percent, static_cast<double>(MinScale), static_cast<double>(MaxScale));
    scaleValue = Trunc(clamped);
}

void TEditor::ShowFrameNumber(int frame) { frameLabel = QStringLiteral("Frame ") + QString::number(frame + 1); }

// With 4 stored frames the end frame reads "Frame 5".
void TEditor::ShowEditedFrameNumber() { ShowFrameNumber(editedFrame >= 0 ? editedFrame : FrameCount()); }

void TEditor::LoadEditedFrom(const TFigures& frame)
{
    editedFigures.Assign(frame);
    // The edited frame always holds its handles, whatever it was copied from.
    editedFigures.Pose(project.FigureTypes);
    // Also ends any drag, whose target belonged to the figures just replaced.
    SetCurrentFigure(0);
    SetFigureControls(0);
}

void TEditor::StopIfPlaying()
{
    if (Playing())
        Stop();
}

// --- Playback -------------------------------------------------------------------------------------

void TEditor::SetFrameRate(int position)
{
    // When the sound drives playback, its clock restarts from clockFrame if set, else from
    // playback's frame; a failed restart leaves soundClocked false.
    project.FrameRate = std::clamp(position, 1, 100);
    // The frames' times have changed under the sound: it goes on from the frame now shown.
    if (soundClocked)
        soundClocked = StartSoundClock(clockFrame >= 0 ? clockFrame : playback.PlayFrame());
}

void TEditor::Play()
{
    EndDrag();
    EndScrub();
    // playedFrame is cleared so only frames drawn by this run's ticks set it; the sound clock
    // starts only if playback.Start accepted the frames.
    playedFrame = -1;
    StopSoundClock();
    if (playback.Start(FrameCount(), editedFrame))
        soundClocked = StartSoundClock(playback.PlayFrame());
}

void TEditor::PlaySelection()
{
    EndDrag();
    EndScrub();
    // No sound clock is started for a selection.
    playback.StartOver(selection.Selected());
}

void TEditor::ScrubTo(int frame)
{
    // A move over the thumbnail already shown draws nothing; scrubFrame -1 means no scrub.
    if (frame < 0 || frame >= FrameCount() || frame == scrubFrame)
        return;
    StopIfPlaying();
    EndDrag();
    // A pending drag becomes its step before the canvas shows another frame.
    FinishDrag();
    scrubFrame = frame;
    canvas.DrawFrame(project.Frames[static_cast<size_t>(frame)]);
    ShowFrameNumber(frame);
}

void TEditor::EndScrub()
{
    // Outside a scrub the canvas is left as it is.
    if (scrubFrame < 0)
        return;
    scrubFrame = -1;
    ShowEditedFrameNumber();
    DrawFigures();
}

void TEditor::Stop()
{
    playback.Stop();
    StopSoundClock();
    ShowEditedFrameNumber();
    DrawFigures();
}

void TEditor::Tick()
{
    // While sound drives playback, SoundTick chooses the frame instead of the timer.
    if (soundClocked)
        return SoundTick();
    const TPlayback::TTick tick = playback.Tick(project.FrameRepeats, repeatPlayback);
    // A tick may draw no frame; Finished stops playback after any last frame is drawn.
    if (tick.FrameToDraw >= 0 && tick.FrameToDraw < FrameCount()) {
        canvas.DrawFrame(project.Frames[static_cast<size_t>(tick.FrameToDraw)]);
        ShowFrameNumber(tick.FrameToDraw);
        playedFrame = tick.FrameToDraw;
    }
    if (tick.Finished)
        Stop();
}
