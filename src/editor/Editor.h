#pragma once

#include "editor/CameraHandles.h"
#include "editor/EditCanvas.h"
#include "editor/FrameSelection.h"
#include "editor/Playback.h"
#include "editor/Interaction.h"
#include "editor/SoundOutput.h"
#include "editor/Thumbnails.h"
#include "project/Figures.h"
#include "project/History.h"
#include "project/OnionSkin.h"
#include "project/Project.h"
#include "project/RecoveryFile.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The animation editor without its window: the open project, the edited frame on the canvas,
// the current figure and the drag, the timeline's bookkeeping with its thumbnails, the figure
// commands and playback. The main window forwards its events here and shows the state;
// every question to the user goes through the interaction.
//
// The edited frame is a working copy: the canvas shows `EditedFigures`, either the end frame
// (the frame after the last stored one, `EditedFrame` = -1) or a copy of stored frame
// `EditedFrame`, written back by StoreEditedFrame.
class TEditor {
public:
    // What a mouse drag moves.
    static constexpr int NoDrag = -2;
    static constexpr int DragWholeFigure = -1;

    static constexpr int MinRepeat = 1;
    static constexpr int MaxRepeat = 65535;
    static constexpr int MinScale = 0;
    static constexpr int MaxScale = 100000;
    static constexpr int MinDimension = 10;
    static constexpr int MaxDimension = 10000;

    inline static const QString SaveQuestion = QStringLiteral("Would you like to save the current project?");
    inline static const QString DimensionQuestion =
        QStringLiteral("This will change all frames in the animation. Do you wish to continue?");
    inline static const QString UnusedTypeQuestion = QStringLiteral(
        "That figure type is no longer being used. Would you like to delete it from the list of figure types?");
    inline static const QString KeltoFilter = QStringLiteral("Kelto File (*.klt)|*.klt");

    explicit TEditor(TInteraction& interaction);

    TProject& Project() { return project; }
    const TProject& Project() const { return project; }
    TInteraction& Interaction() { return interaction; }
    // 8 when the desktop's visual themes were active at start-up, else 0: the figure builder's
    // layout offset.
    int ThemeExtra() const { return themeExtra; }

    // --- Project lifecycle -------------------------------------------------------------
    // Each command that would drop the project returns false when the user called it off at
    // the save question (Cancel, Escape, or the save dialog cancelled); nothing has changed then.
    // New: stops playback, asks the save question if unsaved, then one black Stickman at the
    // centre of a canvas of the current size.
    bool NewProject();
    // Open: reads the file first (a refused file changes nothing and throws KeltoError), then
    // asks the save question, then takes the project over and shows its end frame.
    bool OpenProject(const QString& path);
    // The save question (Yes, No, Cancel); on Yes the project is saved as "Save" does. Returns
    // false for Cancel. Throws when writing fails, leaving the project unsaved.
    bool SaveProjectAsKlt();
    // File › "Save": writes to the file the project was opened from or last saved to; a new
    // project asks for a name first. False when that dialog was cancelled.
    bool Save();
    // File › "Save As...": always asks for a name. False when cancelled.
    bool SaveAs();
    // Writes the edited stored frame back, then the project to `name` + ".klt".
    void SaveProject(const QString& name);
    // The main window is closing: the save question if the project is unsaved. False when the
    // user chose to stay.
    bool CloseProject();
    // Whether the project equals what was last saved, opened or made new: the history stands
    // at that point or moved only across steps that leave the file alone, the speed is the
    // saved one and the stored frame on the canvas holds no change waiting to be written back.
    bool ProjectSaved() const;
    // Nothing a crash could lose: no step since the last save, New or Open (the end frame
    // counts here too) and the project as saved.
    bool NothingToRecover() const { return history.IsClean() && ProjectSaved(); }
    // The project file last opened or saved; empty for a new project.
    const QString& ProjectFileName() const { return projectFileName; }
    // The window title: "walk.klt" or "Untitled", with "[*]" where the unsaved mark goes.
    QString WindowTitle() const;

    // --- Crash recovery ------------------------------------------------------------------
    // What a recovery file keeps besides the project.
    TRecoveredEdit RecoveryEdit() const;
    // Takes over a recovered project as an unsaved project under its old file name, on the
    // frame that was being edited. Nothing is asked: it is meant for the start of a run.
    void RestoreRecovered(TRecovered recovered);
    // Told the full path of every project file opened or written (File › "Open Recent").
    void SetProjectFileListener(std::function<void(const QString&)> listener) { projectFileListener = std::move(listener); }

    // The options dialog's OK. Returns whether anything but the check box changed.
    bool ApplyOptions(int width, int height, bool saveRepeatedFramesAsBitmaps);
    // "Smooth lines" on or off (EditorLook.cpp): one undo step, the canvas and thumbnails redrawn.
    void SetSmoothLines(bool on);
    // The scale the view shows the canvas at (zoom times the screen's pixel ratio); a smooth
    // project's canvas is redrawn at it.
    void SetViewScale(double scale);
    // Changes the animation size without asking: backgrounds cropped or padded, the canvas
    // resized, thumbnails rebuilt when frames are stored.
    void SetDimensions(int width, int height);

    // --- Edit canvas ---------------------------------------------------------------------
    const TFigures& EditedFigures() const { return editedFigures; }
    int CurrentFigure() const { return currentFigure; }
    int EditedFrame() const { return editedFrame; }
    int DragTarget() const { return dragTarget; }
    const TEditCanvas& Canvas() const { return canvas; }
    TEditCanvas& Canvas() { return canvas; }

    void MouseDown(TPoint p);
    void MouseMove(TPoint p);
    void MouseUp();
    // Wheel away from the user (up) makes the figure in front current, towards (down) the one
    // behind, wrapping around.
    void Wheel(bool up);

    void DrawFigures();
    void ReDrawFigure(int index, const TRect& oldBounds);
    void DrawGhost();
    void DrawGhostFrame(int frame);
    void DrawGhostEdit();

    // How many frames the onion skin shows around the edited one. Setting it redraws the ghosts.
    const TOnionSkin& OnionSkin() const { return onionSkin; }
    void SetOnionSkin(const TOnionSkin& value);

    // --- Timeline ------------------------------------------------------------------------
    int FrameCount() const { return project.FrameCount(); }
    // The picture of stored frame `index`, made when first asked for (see TThumbnailCache).
    QImage Thumbnail(int index) { return thumbnails.Picture(project, index); }
    const TThumbnailCache& Thumbnails() const { return thumbnails; }
    int ThumbWidth() const;
    const QString& FrameLabel() const { return frameLabel; }
    // The frame box: -1 marks the end frame (or the start when no frame is stored).
    int BevelFrame() const { return bevelFrame; }
    // The frame box in the strip's content coordinates.
    QRect BevelRect() const;
    // The thumbnail of frame `index` in the strip's content coordinates.
    QRect ThumbnailRect(int index) const;
    int RepeatValue() const { return repeatValue; }
    // The Repeat field: one step per committed value (see CommitFieldValue).
    void SetRepeatValue(int value);
    // Set by operations that scroll the strip to its start or end; the window takes it.
    enum class TScroll { None, ToStart, ToEnd };
    TScroll TakeScrollRequest();

    void NextFrame();
    void StoreEditedFrame(bool goToEnd);
    void FrameClick(int frame);
    // The keyboard's way through the stored frames: each step edits the frame as a click on
    // its thumbnail does. A step forward from the last stored frame returns to the end frame;
    // a step that leads nowhere does nothing.
    enum class TFrameStep { Previous, Next, First, Last };
    void StepFrame(TFrameStep step);
    void FramePopup(int frame) { popupFrame = frame; }
    int PopupFrame() const { return popupFrame; }
    void InsertFrame();  // before PopupFrame
    void DeleteFrame();  // PopupFrame
    // In-betweens between PopupFrame and the frame after it: asks for their count and easing
    // (starting from the last answer), inserts them and keeps the edited frame.
    bool CanInsertInBetweens() const { return popupFrame >= 0 && popupFrame + 1 < FrameCount(); }
    void InsertInBetweens();
    // What the in-betweens dialog offers first: the last choice.
    const TInteraction::TInBetweenChoice& InBetweenChoice() const { return inBetweenChoice; }
    void SetInBetweenChoice(const TInteraction::TInBetweenChoice& value) { inBetweenChoice = value; }
    void RedrawTimelineImages();
    // The stored frames changed behind the timeline's commands (undo, redo, frames added in
    // bulk): every picture is made again when next shown and the frame box is kept in range.
    // Cheap: nothing is rendered here.
    void RefreshTimeline();

    // --- Timeline selection and frame commands (EditorFrames.cpp) ---------------------------
    // A plain click on a thumbnail (FrameClick, StepFrame) selects that frame as well as editing
    // it. Frame commands leave the frames they made or moved selected. Anything else that
    // inserts, deletes or reorders stored frames (Insert, Delete, in-betweens, undo, redo, New,
    // Open) clears the selection, so it never names a frame that has gone or moved.
    const TFrameSelection& Selection() const { return selection; }
    void ExtendSelectionTo(int frame);     // Shift+click
    void ToggleFrameSelection(int frame);  // Ctrl+click
    void SelectAllFrames();                // Ctrl+A on the timeline
    void ClearFrameSelection() { selection.Clear(); }

    enum class TFrameCommand {
        CopyFrames, CutFrames, PasteFrames, DuplicateFrames, DeleteFrames, ReverseFrames, MoveFrames,
        CopyFigure, PasteFigure, PasteFigureToFollowing, CopyPoseToFollowing
    };
    inline static const QString DeleteFramesQuestion = QStringLiteral("Would you like to delete the %1 selected frames?");
    inline static const QString NoFigureMessage = QStringLiteral("there is no figure to copy");
    inline static const QString NoFollowingFramesMessage = QStringLiteral("there are no stored frames after this one");
    inline static const QString NoPoseTakerMessage =
        QStringLiteral("none of those frames has a figure of this type in the same place");
    // Why the command cannot be done now (the window disables it), or empty when it can. A
    // command refused when run shows this message; limits found on the way (figure types,
    // backgrounds, figures per frame) are told with their own messages, with nothing changed.
    QString FrameCommandRefusal(TFrameCommand command) const;
    bool CanRunFrameCommand(TFrameCommand command) const { return FrameCommandRefusal(command).isEmpty(); }

    // On the selected frames; each change is one step ("Paste 12 Frames", "Move Frames").
    void CopyFrames();
    void CutFrames();
    void PasteFrames();  // after the edited frame (at the end for the end frame)
    void DuplicateFrames();  // the copies right after the last selected frame
    void DeleteFrames();  // one question for several frames
    void ReverseFrames();
    void MoveFramesBefore(int frame);  // 0 .. FrameCount(); FrameCount() moves them to the end
    // The current figure: copied to the clipboard, and pasted on top of the edited frame at the
    // same place, or on top of the next stored frames. The forms without a count ask for it.
    void CopyFigure();
    void PasteFigure();
    void PasteFigureToFollowingFrames();
    void PasteFigureToFollowingFrames(int count);
    // The current figure's pose (root, angles, scale, colour, flip) given to the figure at the
    // same index in each of the next `count` stored frames where it has the same type.
    void CopyPoseToFollowingFrames();
    void CopyPoseToFollowingFrames(int count);
    // Stored frames after the edited one; 0 on the end frame.
    int FollowingFrameCount() const { return editedFrame >= 0 ? FrameCount() - editedFrame - 1 : 0; }

    // --- Figure commands ------------------------------------------------------------------
    // Entry k of the figure type list box names type k + 1; entry k of the background list
    // box names background k.
    QStringList FigureTypeNames() const;
    QStringList BackgroundNames() const;
    int FigureTypeSelection() const { return figureTypeSelection; }
    void SetFigureTypeSelection(int entry) { figureTypeSelection = entry; }
    int BackgroundSelection() const { return editedFigures.BackgroundIndex; }
    bool FigureControlsEnabled() const { return editedFigures.Count() > 0; }
    int ScaleValue() const { return scaleValue; }
    TColor ColorDialogColor() const { return colorDialogColor; }

    // Adds a figure of `typeIndex` at the canvas centre and makes it current.
    void AddFigure(int typeIndex);
    // A type chosen in the figure type list box (entry), or Enter pressed in it.
    void FigureTypeChosen(int entry);
    void SetBackground(int index);
    void DeleteCurrentFigure();
    void CenterFigure(int index);
    void CenterCurrentFigure() { CenterFigure(currentFigure); }
    void FlipCurrentFigure();
    void ChooseColor();
    void BringToFront();
    void SendToBack();
    void ScaleEditChanged(int value);
    // Copies the current figure's type into the builder's working slot 0; false with no figure.
    bool CopyCurrentTypeToBuilder();
    // A type the builder or a loader has just added to the list (with its name).
    void FigureTypeAdded(int slot);

    // --- Camera (EditorCamera.cpp) ---------------------------------------------------------
    // The edited frame's camera. Next Frame carries it on with the poses; every change is one
    // step of the history.
    const TCamera& Camera() const { return editedFigures.Camera; }
    void SetCamera(const TCamera& camera, const QString& stepName = QStringLiteral("Camera"));
    void ResetCamera();
    // The frame the canvas shows: the frame playing or scrubbed to, else the edited frame.
    const TFigures& ShownFrame() const;
    // The camera of the frame the canvas shows.
    const TCamera& ShownCamera() const { return ShownFrame().Camera; }
    // What the shown frame's camera sees, as a picture of the canvas image's size (Preview
    // Through Camera): a smooth project drawn through the camera from the figures (sharp at
    // any camera zoom), with the handle marks of the edited frame; a pixel project's canvas
    // resampled nearest-neighbour. Valid until the next call.
    const QImage& CameraView();
    // Drags of the camera's handles (see CameraHandles.h): `p` in canvas coordinates,
    // `handleSize` the handles' size in canvas pixels. A press away from the camera takes
    // nothing and returns false; the step is recorded when the mouse is released.
    bool CameraMouseDown(QPointF p, double handleSize);
    void CameraMouseMove(QPointF p);
    void CameraMouseUp();
    bool CameraDragging() const { return cameraDrag.has_value(); }

    // --- Playback ------------------------------------------------------------------------
    bool Playing() const { return playback.Running(); }
    const TPlayback& Playback() const { return playback; }
    int FrameRate() const { return project.FrameRate; }
    void SetFrameRate(int position);
    bool RepeatPlayback() const { return repeatPlayback; }
    void SetRepeatPlayback(bool repeat) { repeatPlayback = repeat; }
    void Play();
    // Plays the selected frames only, in order, over and over while Repeat is on.
    void PlaySelection();
    void Stop();
    void Tick();
    // The stored frame playback shows now; -1 when not playing or before the first tick.
    int PlayingFrame() const { return Playing() ? playback.ShownFrame() : -1; }

    // Scrubbing over the timeline: stored frame `frame` is shown on the canvas as playback
    // shows it, with its number in the frame label; nothing is stored and no step is made.
    // EndScrub shows the edited frame again.
    void ScrubTo(int frame);
    void EndScrub();
    int ScrubFrame() const { return scrubFrame; }

    // --- Sound (EditorSound.cpp) ---------------------------------------------------------------
    // Where sound is heard; none (the default, and on a machine without a sound device) plays
    // silent on the timer. While sound plays, its clock decides the frame shown.
    void SetSoundOutput(TSoundOutput* output) { soundOutput = output; }
    inline static const QString SoundFilter = QStringLiteral(
        "Sound (*.wav *.mp3 *.ogg *.oga *.opus *.flac *.m4a *.aac *.mp4)|*.wav;*.mp3;*.ogg;*.oga;*.opus;*.flac;*.m4a;"
        "*.aac;*.mp4|All files (*)|*");
    // File › "Load Sound...": asks for a sound file and adds it from the edited stored frame
    // (frame 1 from the end frame). Throws KeltoError when the file is refused.
    void LoadSound();
    // Each of these is one step of the history; clip indices count from 0.
    void AddSound(const QString& path, int startFrame);
    void MoveSound(int clip, int startFrame);
    void RemoveSound(int clip);
    void SetSoundVolume(int clip, int volume);
    void SetSoundMuted(int clip, bool muted);
    // View › "Scrub Sound": stepping to a frame plays that frame's slice of sound.
    bool ScrubSound() const { return scrubSound; }
    void SetScrubSound(bool on) { scrubSound = on; }
    // Whether playback follows the sound's clock now.
    bool SoundClocked() const { return soundClocked; }
    // How often the window's timer ticks while playing: the playback interval, or a short poll
    // of the sound's clock.
    int TimerIntervalMs() const;
    static constexpr int SoundPollMs = 5;
    static constexpr int MaxScrubMs = 250;

    // --- History ---------------------------------------------------------------------------
    // Every change the user makes is one step of the history; Undo and Redo bring back the
    // project and the frame on the canvas as they were before and after it.
    const THistory& History() const { return history; }
    bool CanUndo() const { return history.CanUndo(); }
    bool CanRedo() const { return history.CanRedo(); }
    QString UndoName() const { return history.UndoName(); }
    QString RedoName() const { return history.RedoName(); }
    void Undo();
    void Redo();
    // A value typed or stepped into the scale or repeat field is finished (Enter, or the field
    // lost the focus): the next value there is a step of its own.
    void CommitFieldValue() { history.Seal(); }
    // Inserts stored frames at `index` (0..FrameCount) as one step named `stepName`; the canvas
    // stays on the frame it edits.
    void InsertFrames(int index, std::vector<TFigures> frames, std::vector<uint16_t> repeats, const QString& stepName);

    // One user action as one step: the frame on the canvas before and after it, and the changes
    // to the project noted meanwhile (figure types and backgrounds appended to their lists are
    // found by their counts). Scopes nest; the outermost one records the step when it ends.
    // Without `canvasAlone`, an action that changed only the canvas (going to another frame)
    // is not a step.
    class TStep {
    public:
        TStep(TEditor& editor, const QString& name, int mergeKey = 0, bool canvasAlone = true);
        ~TStep();
        TStep(const TStep&) = delete;
        TStep& operator=(const TStep&) = delete;

    private:
        TEditor& editor;
        bool outermost;
    };
    // The step being recorded takes this change; figure types appended from `slot` on belong to
    // it even when they were added before it began.
    void NoteChange(std::unique_ptr<TProjectChange> change);
    // Sound clips stay with their frames after the frames changed by hand (see ClipsFollowFrames).
    void KeepClipsOnFrames(int framesBefore, const std::function<int(int)>& frameAfter);
    void NoteTypesAddedFrom(int slot);

private:
    void SetCurrentFigure(int index);
    void SetFigureControls(int index);
    void SetScaleEditFromScale(float scale);
    void EndDrag() { dragTarget = NoDrag; }
    // The frame label for stored frame `frame` (numbered from 1 on screen); the end frame is
    // shown as the frame after the last stored one.
    void ShowFrameNumber(int frame);
    void ShowEditedFrameNumber();
    void LoadEditedFrom(const TFigures& frame);
    // Whether the stored frame on the canvas differs from its stored version.
    bool EditedFrameChanged() const;
    // The end frame is being left for a stored frame: what was done on it is kept.
    void KeepEndFrame();
    // The end frame after the timeline returns to it: as it was left, else a copy of the last
    // stored frame.
    void LoadEndFrame();
    // The end frame on the canvas was just made: nothing on it is the user's yet.
    void MarkEndFrameFresh();
    // The project as it is now is what the file holds.
    void MarkSaved();
    void StopIfPlaying();
    bool TypeInUse(int typeIndex) const;
    void RemoveFigureType(int typeIndex);
    void RebuildAllThumbnails();
    void ThumbnailsFollow(const TChangeEffects& effects);
    void AfterHistoryStep(const TChangeEffects& effects, int frameBefore, int backgroundBefore);
    // A drag in progress becomes its step when the mouse is released or another action begins.
    void FinishDrag();
    void BeginStep(const QString& name, int mergeKey, bool canvasAlone);
    void EndStep();
    // The edited frame's place among the stored frames: FrameCount() for the end frame.
    int EditedPosition() const { return editedFrame >= 0 ? editedFrame : FrameCount(); }
    // BackBitmap for the frame at `position` over background `backgroundIndex`: the onion skin
    // with `nearest` as the ghost of the frame just before (none when null).
    void RebuildGhosts(int backgroundIndex, int position, const TFigures* nearest);
    // Whether stored frame `frame` is one of the edited frame's ghosts.
    bool ShowsAsGhost(int frame) const;
    // Frame commands (EditorFrames.cpp).
    bool RefuseFrameCommand(TFrameCommand command);
    void NoteFrameEdit(TFrameEdit& edit);
    void FramesEdited(TFrameEdit edit, int editedAfter);
    void RemoveSelectedFrames();
    std::optional<int> AskFollowingCount(const QString& title);
    void ChangeSounds(const QString& stepName, const std::function<void(std::vector<TSoundClip>&)>& change);
    bool StartSoundClock(int frame);
    void StopSoundClock();
    void SoundTick();
    void PlaySoundSlice(int frame);
    void ReportUndecodableSounds();

    void NoteProjectFile(const QString& path) const
    {
        if (projectFileListener)
            projectFileListener(path);
    }

    TInteraction& interaction;
    std::function<void(const QString&)> projectFileListener;
    int themeExtra = 0;
    TProject project;
    TEditCanvas canvas;
    TFigures editedFigures;
    int currentFigure = 0;
    int editedFrame = -1;
    int dragTarget = NoDrag;
    TPoint lastMousePos;

    TThumbnailCache thumbnails;
    QString frameLabel = QStringLiteral("Frame");
    int bevelFrame = -1;
    int popupFrame = 0;
    int repeatValue = 1;
    TScroll scrollRequest = TScroll::None;
    TOnionSkin onionSkin;
    TInteraction::TInBetweenChoice inBetweenChoice;

    // The speed as saved; the speed bar is no step of the history.
    int savedFrameRate = TProject::DefaultFrameRate;
    QString projectFileName;
    // The end frame as the user left it for a stored frame; empty when it was left unchanged,
    // so that it is made afresh from the last stored frame on return.
    std::optional<TCanvasState> keptEndFrame;
    // What the end frame was made from, to tell whether anybody changed it.
    TFigures endFrameBase;
    int endFrameBaseRepeat = 1;
    int figureTypeSelection = 0;
    int scaleValue = 100;
    TColor colorDialogColor = 0;

    TPlayback playback;
    bool repeatPlayback = true;
    TSoundOutput* soundOutput = nullptr;
    bool scrubSound = false;
    bool soundClocked = false;
    int clockFrame = -1;
    int scrubFrame = -1;

    // Merge keys of the steps of the two number fields.
    static constexpr int ScaleStepKey = 1;
    static constexpr int RepeatStepKey = 2;
    struct TPendingStep {
        QString Name;
        TCanvasState Before;
        std::vector<std::unique_ptr<TProjectChange>> Changes;
        int TypeCountBefore = 0;
        int BackgroundCountBefore = 0;
        int MergeKey = 0;
        bool CanvasAlone = true;
    };
    THistory history{TEditTarget{project, editedFigures, editedFrame, repeatValue, currentFigure}};
    std::optional<TPendingStep> pendingStep;
    int stepDepth = 0;
    std::optional<TCanvasState> dragBefore;
    TFrameSelection selection;

    struct TCameraDrag {
        TCameraHandle Handle = TCameraHandle::None;
        QPointF From;
        TCamera Start;
        TCanvasState Before;
    };
    std::optional<TCameraDrag> cameraDrag;
    QImage cameraView;
    // The stored frame playback showed last.
    int playedFrame = -1;
};
