// The editor's sound: clips loaded, moved, removed, made louder or muted as steps of the
// history; playback that takes its frame from the sound's clock; the scrub slice of a frame.
#include "editor/Editor.h"

#include "core/KeltoError.h"
#include "project/SoundChanges.h"
#include "sound/SoundMix.h"

#include <QFileInfo>

#include <algorithm>

// The dialog starts in the saved project's folder when there is one. The clip starts at the edited
// frame, or at frame 0 while the end frame (-1) is edited.
void TEditor::LoadSound()
{
    TInteraction::TOpenRequest request;
    request.Filter = SoundFilter;
    request.Title = QStringLiteral("Load Sound");
    if (!projectFileName.isEmpty())
        request.InitialFolder = QFileInfo(projectFileName).absolutePath();
    const std::optional<QString> path = interaction.OpenFile(request);
    if (!path)
        return;
    AddSound(*path, std::max(editedFrame, 0));
}

void TEditor::AddSound(const QString& path, int startFrame)
{
    StopIfPlaying();
    // Decoded and checked before anything changes: a refused file adds nothing.
    TSoundClip clip = ImportSoundFile(path, startFrame);
    CheckCanAddSound(project.Sounds, clip);
    ChangeSounds(QStringLiteral("Load Sound"), [&](std::vector<TSoundClip>& clips) { clips.push_back(std::move(clip)); });
}

void TEditor::MoveSound(int clip, int startFrame)
{
    // Out-of-range clips, negative frames and unchanged starts return early, so no empty step is
    // recorded.
    if (clip < 0 || clip >= int(project.Sounds.size()) || startFrame < 0 ||
        project.Sounds[size_t(clip)].StartFrame == startFrame)
        return;
    ChangeSounds(QStringLiteral("Move Sound"), [&](std::vector<TSoundClip>& clips) { clips[size_t(clip)].StartFrame = startFrame; });
}

void TEditor::RemoveSound(int clip)
{
    if (clip < 0 || clip >= int(project.Sounds.size()))
        return;
    ChangeSounds(QStringLiteral("Remove Sound"), [&](std::vector<TSoundClip>& clips) { clips.erase(clips.begin() + clip); });
}

void TEditor::SetSoundVolume(int clip, int volume)
{
    // Clamping comes before the comparison. A volume above MaxSoundVolume on a clip already at the
    // maximum therefore changes nothing and records no step.
    volume = std::clamp(volume, 0, MaxSoundVolume);
    if (clip < 0 || clip >= int(project.Sounds.size()) || project.Sounds[size_t(clip)].Volume == volume)
        return;
    ChangeSounds(QStringLiteral("Sound Volume"), [&](std::vector<TSoundClip>& clips) { clips[size_t(clip)].Volume = volume; });
}

void TEditor::SetSoundMuted(int clip, bool muted)
{
    if (clip < 0 || clip >= int(project.Sounds.size()) || project.Sounds[size_t(clip)].Muted == muted)
        return;
    ChangeSounds(muted ? QStringLiteral("Mute Sound") : QStringLiteral("Unmute Sound"),
                 [&](std::vector<TSoundClip>& clips) { clips[size_t(clip)].Muted = muted; });
}

// Every sound edit goes through here. It becomes one step holding the whole clip list before and
// after the change, so undo restores the list as a whole.
void TEditor::ChangeSounds(const QString& stepName, const std::function<void(std::vector<TSoundClip>&)>& change)
{
    StopIfPlaying();
    TStep step(*this, stepName);
    std::vector<TSoundClip> before = project.Sounds;  // the encoded bytes are shared, not copied
    change(project.Sounds);
    NoteChange(std::make_unique<TSoundClipsChanged>(std::move(before), project.Sounds));
}

void TEditor::ReportUndecodableSounds()
{
    const QString message = UndecodableSoundsMessage(UndecodableSounds(project.Sounds));
    if (!message.isEmpty())
        interaction.ShowMessage(message);
}

// --- Playback by the sound's clock -----------------------------------------------------------

int TEditor::TimerIntervalMs() const { return soundClocked ? SoundPollMs : project.FrameRate; }

// Returns false when there is no output or no clip to hear. The start and end times are converted
// to sample positions, and repeatPlayback tells the output whether to loop.
bool TEditor::StartSoundClock(int frame)
{
    if (!soundOutput || !HasHeardSound(project))
        return false;
    // Resetting to -1 makes the first tick draw its frame, even frame 0.
    clockFrame = -1;
    const int64_t from = MsToSample(FrameStartMs(project, frame));
    const int64_t end = MsToSample(AnimationMs(project));
    return soundOutput->Start(project, from, end, repeatPlayback);
}

void TEditor::StopSoundClock()
{
    // Only a running clock stops the output; the flag is cleared in any case.
    if (soundClocked && soundOutput)
        soundOutput->Stop();
    soundClocked = false;
}

void TEditor::SoundTick()
{
    // The frame whose time span holds what is heard now; past the end only without Repeat,
    // since a looping output wraps its clock itself.
    const int frame = FrameAtSample(project, soundOutput->Position());
    // A negative frame means the sound has passed the animation's end, so playback stops.
    if (frame < 0) {
        Stop();
        return;
    }
    // Ticks come every SoundPollMs and several can fall within one frame; the canvas is drawn only
    // when the frame changes.
    if (frame != clockFrame) {
        clockFrame = frame;
        canvas.DrawFrame(project.Frames[static_cast<size_t>(frame)]);
        ShowFrameNumber(frame);
    }
}

void TEditor::PlaySoundSlice(int frame)
{
    if (!scrubSound || !soundOutput || !HasHeardSound(project) || frame < 0 || frame >= FrameCount())
        return;
    const int64_t from = MsToSample(FrameStartMs(project, frame));
    // The slice is the frame's own span, capped at MaxScrubMs. For example, a frame from 1000 to
    // 1250 ms plays 250 ms worth of samples, or MaxScrubMs when that is shorter.
    const int64_t length = std::min(MsToSample(FrameStartMs(project, frame + 1)) - from, MsToSample(MaxScrubMs));
    soundOutput->PlaySlice(project, from, length);
}
