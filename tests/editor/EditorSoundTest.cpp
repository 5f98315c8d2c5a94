// Sound in the editor: clip changes as history steps, playback that follows the sound's clock,
// the scrub slice, and the report of clips that no longer decode.

#include "support/EditorFixture.h"
#include "support/SoundFixtures.h"

#include "core/FileIO.h"
#include "project/ProjectFile.h"
#include "sound/SoundStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// An output without a device: the test says how many samples have been played; the position
// is what the real output computes from that.
class TFakeOutput : public TSoundOutput {
public:
    // When `present` is false, Start reports failure, which the editor must handle by falling back
    // to its timer. Otherwise it builds a TSoundStream over the range and loop flag it is given,
    // records them for the tests, and restarts the played count.
    bool Start(const TProject& project, int64_t from, int64_t end, bool loop) override
    {
        if (!present)
            return false;
        stream.emplace(project, from, end, loop);
        started = {from, end, loop};
        played = 0;
        return true;
    }
    // Dropping the stream makes Position return 0 until the next Start, and `stops` counts every
    // call.
    void Stop() override
    {
        stream.reset();
        ++stops;
    }
    // The played count is mapped through the stream, so looping and the end of the range are
    // worked out as the real output would work them out.
    int64_t Position() const override { return stream ? stream->PositionAfter(played) : 0; }
    // Slices are only recorded, as sample offsets and counts, and never played.
    void PlaySlice(const TProject&, int64_t from, int64_t count) override { slices.push_back({from, count}); }

    struct TStart {
        int64_t From = 0;
        int64_t End = 0;
        bool Loop = false;
    };
    // Tests clear this to act as if there were no audio device.
    bool present = true;
    std::optional<TSoundStream> stream;
    TStart started;
    // Tests set this before each Tick to move the sound clock.
    int64_t played = 0;
    int stops = 0;
    std::vector<std::pair<int64_t, int64_t>> slices;
};

class EditorSound : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The folder must exist before beep.wav is written into it.
        ASSERT_TRUE(dir.isValid());
        // Four frames of 3, 1, 2, 4 ticks at 10 ms: they start at 0, 30, 40 and 60 ms and the
        // animation lasts 100 ms.
        editor->SetFrameRate(10);
        // Each NextFrame stores the edited frame with the repeat value set just before it.
        for (int repeat : {3, 1, 2, 4}) {
            editor->SetRepeatValue(repeat);
            editor->NextFrame();
        }
        beep = dir.filePath(QStringLiteral("beep.wav"));
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(MakeWav(QStringLiteral("0.5"), 0.2));
        file.close();
        // From here on, every start, stop, position read and scrub slice goes to the fake output.
        editor->SetSoundOutput(&output);
    }

    // FrameLabel reads "Frame N" with N counted from one; mid(6) drops "Frame ", so "Frame 3"
    // gives index 2.
    int ShownFrame() const { return editor->FrameLabel().mid(6).toInt() - 1; }

    QTemporaryDir dir;
    QString beep;
    TFakeOutput output;
};

}  // namespace

TEST_F(EditorSound, EveryChangeIsOneUndoStep)
{
    editor->AddSound(beep, 1);
    ASSERT_EQ(Project().Sounds.size(), 1u);
    EXPECT_EQ(Project().Sounds[0].StartFrame, 1);
    EXPECT_FALSE(editor->ProjectSaved());
    // These bytes are kept to check that Redo of Load Sound restores the same clip data.
    const QByteArray encoded = Project().Sounds[0].Encoded;

    struct TCase {
        const char* name;
        std::function<void()> change;
        std::function<bool(const std::vector<TSoundClip>&)> changed;
    };
    const TCase cases[] = {
        {"Move Sound", [&] { editor->MoveSound(0, 3); }, [](auto& c) { return c[0].StartFrame == 3; }},
        {"Sound Volume", [&] { editor->SetSoundVolume(0, 180); }, [](auto& c) { return c[0].Volume == 180; }},
        {"Mute Sound", [&] { editor->SetSoundMuted(0, true); }, [](auto& c) { return c[0].Muted; }},
        {"Remove Sound", [&] { editor->RemoveSound(0); }, [](auto& c) { return c.empty(); }},
    };
    // Each change must be one named step: Undo restores the clips, Redo reapplies them, and a
    // final Undo returns to the single loaded clip before the next case.
    for (const TCase& c : cases) {
        const std::vector<TSoundClip> before = Project().Sounds;
        c.change();
        EXPECT_TRUE(c.changed(Project().Sounds)) << c.name;
        EXPECT_EQ(editor->UndoName(), QString::fromLatin1(c.name));
        editor->Undo();
        EXPECT_EQ(Project().Sounds, before) << c.name;
        editor->Redo();
        EXPECT_TRUE(c.changed(Project().Sounds)) << c.name;
        editor->Undo();
    }
    // After every case is undone, only Load Sound remains, and undoing it leaves no clip.
    editor->Undo();
    EXPECT_TRUE(Project().Sounds.empty());
    EXPECT_EQ(editor->RedoName(), QStringLiteral("Load Sound"));
    editor->Redo();
    EXPECT_EQ(Project().Sounds[0].Encoded, encoded);
}

TEST_F(EditorSound, ARefusedFileAddsNothing)
{
    const QString text = dir.filePath(QStringLiteral("notes.mp3"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a sound");
    file.close();
    // The refused file throws KeltoError and leaves no sound step on the history.
    EXPECT_THROW(editor->AddSound(text, 0), KeltoError);
    EXPECT_TRUE(Project().Sounds.empty());
    EXPECT_FALSE(editor->CanUndo() && editor->UndoName().contains(QStringLiteral("Sound")));
}

TEST_F(EditorSound, LoadSoundAsksForAFileAndStartsAtTheEditedFrame)
{
    editor->FrameClick(2);
    // The answer is for the open dialog that LoadSound shows.
    ui.AnswerOpen(beep);
    editor->LoadSound();
    ASSERT_EQ(Project().Sounds.size(), 1u);
    EXPECT_EQ(Project().Sounds[0].StartFrame, 2);
    EXPECT_EQ(Project().Sounds[0].Name, QStringLiteral("beep.wav"));
}

TEST_F(EditorSound, TheFrameShownFollowsTheSoundClock)
{
    editor->AddSound(beep, 0);
    struct TCase {
        int64_t playedMs;
        int frame;  // -1: playback has stopped
    };
    // `run` starts playback from frame `from`. It checks that the output covers that frame's start
    // up to the end of the animation at 100 ms, then sets the played samples for each case and
    // ticks.
    const auto run = [&](int from, bool repeat, std::initializer_list<TCase> cases) {
        editor->SetRepeatPlayback(repeat);
        editor->FrameClick(from);
        editor->Play();
        // While the sound clock is on, the timer polls at SoundPollMs and takes the frame from the
        // output's position.
        ASSERT_TRUE(editor->SoundClocked());
        EXPECT_EQ(editor->TimerIntervalMs(), TEditor::SoundPollMs);
        EXPECT_EQ(output.started.From, MsToSample(FrameStartMs(Project(), from)));
        EXPECT_EQ(output.started.End, MsToSample(100));
        EXPECT_EQ(output.started.Loop, repeat);
        for (const TCase& c : cases) {
            // Playing 45 ms from a start at 40 ms reaches 85 ms, which falls in frame index 3's
            // span [60, 100).
            output.played = MsToSample(c.playedMs);
            editor->Tick();
            if (c.frame < 0) {
                EXPECT_FALSE(editor->Playing()) << c.playedMs;
            } else {
                ASSERT_TRUE(editor->Playing()) << c.playedMs;
                EXPECT_EQ(ShownFrame(), c.frame) << c.playedMs;
            }
        }
        editor->Stop();
    };
    // From frame 1 (time 0): frame spans [0, 30), [30, 40), [40, 60), [60, 100).
    run(0, false, {{0, 0}, {29, 0}, {30, 1}, {39, 1}, {40, 2}, {99, 3}, {100, -1}});
    // From frame 3 (40 ms), looping: 60 ms later the sound is back at 0.
    run(2, true, {{0, 2}, {20, 3}, {59, 3}, {60, 0}, {95, 1}, {160, 0}, {1000 * 60 + 5, 2}});
    // Stop ends the sound clock.
    EXPECT_FALSE(editor->SoundClocked());
}

TEST_F(EditorSound, ChangingTheSpeedWhilePlayingGoesOnFromTheFrameShown)
{
    editor->AddSound(beep, 0);
    editor->Play();
    // 45 ms lies in [40, 60), the span of frame index 2.
    output.played = MsToSample(45);  // frame 3, which starts at 40 ms
    editor->Tick();
    ASSERT_EQ(ShownFrame(), 2);
    // At 20 ms per tick, the frames start at 0, 60, 80 and 120 ms and end at 200. Playback
    // restarts at the shown frame's new start, 80 ms.
    editor->SetFrameRate(20);  // frame 3 now starts at 80 ms and the animation lasts 200
    ASSERT_TRUE(editor->SoundClocked());
    EXPECT_EQ(output.started.From, MsToSample(80));
    EXPECT_EQ(output.started.End, MsToSample(200));
    output.played = 0;
    editor->Tick();
    // With nothing played since the restart, the position is 80 ms, still frame index 2.
    EXPECT_EQ(ShownFrame(), 2);
}

TEST_F(EditorSound, WithoutADeviceOrSoundPlaybackRunsOnItsTimer)
{
    editor->Play();
    // Without a clip there is nothing to clock by, so playback uses the timer.
    EXPECT_FALSE(editor->SoundClocked());  // no clip
    editor->Stop();
    editor->AddSound(beep, 0);
    output.present = false;
    editor->Play();
    EXPECT_FALSE(editor->SoundClocked());
    // The timer falls back to the 10 ms tick length set in SetUp.
    EXPECT_EQ(editor->TimerIntervalMs(), 10);
    editor->Tick();
    EXPECT_EQ(ShownFrame(), 0);
    editor->Stop();
    // A missing device is not reported to the user.
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(EditorSound, ScrubbingPlaysTheFramesSlice)
{
    editor->AddSound(beep, 0);
    editor->FrameClick(1);
    // No slice is played while scrubbing is off.
    EXPECT_TRUE(output.slices.empty());  // scrubbing is off
    editor->SetScrubSound(true);
    editor->SetFrameRate(100);
    editor->FrameClick(1);                      // 300 ms in, 100 ms long
    editor->StepFrame(TEditor::TFrameStep::Next);  // 400 ms in, 200 ms long
    editor->StepFrame(TEditor::TFrameStep::Next);  // 600 ms in, 400 ms long: a quarter second
    using P = std::pair<int64_t, int64_t>;
    // The values are in samples, at 48 per millisecond: 300 ms is 14400 and 100 ms is 4800. The
    // third frame's 400 ms is cut to a quarter second, 12000 samples.
    EXPECT_EQ(output.slices, (std::vector<P>{{14400, 4800}, {19200, 9600}, {28800, 12000}}));
}

TEST_F(EditorSound, AClipThatNoLongerDecodesIsReportedOnceAndKept)
{
    editor->AddSound(beep, 0);
    // The bytes are overwritten with '#' at the same length, so the clip no longer decodes but its
    // data stays.
    Project().Sounds[0].Encoded = QByteArray(Project().Sounds[0].Encoded.size(), '#');
    const QString path = dir.filePath(QStringLiteral("damaged"));
    editor->SaveProject(path);
    editor->OpenProject(path + QStringLiteral(".klt"));
    ASSERT_EQ(ui.Messages().size(), 1);
    // The message names the clip in quotes.
    EXPECT_TRUE(ui.Messages()[0].contains(QStringLiteral("\"beep.wav\""))) << ui.Messages()[0].toStdString();
    ASSERT_EQ(Project().Sounds.size(), 1u);
    // Saved again, the clip's bytes are still there.
    editor->SaveProject(path);
    // Reading the file back gives clips equal to those in memory, damaged bytes included.
    EXPECT_EQ(LoadProject(path + QStringLiteral(".klt"), 50)->Sounds, Project().Sounds);
}

// The editor's own frame commands keep a clip on its frame, and one Undo puts both back.
TEST_F(EditorSound, AClipStaysWithItsFrameThroughTheTimelineCommands)
{
    struct TCase {
        const char* name;
        int clipFrame;
        std::function<void()> command;
        int startAfter;
    };
    // `clipFrame` is where the clip is added and `startAfter` is where it should start afterwards.
    // For example, deleting frame 0 moves a clip on frame 2 to 1, inserting two in-betweens at 1
    // moves it to 4, and moving frame 0 before 4 puts it at 3.
    const TCase cases[] = {
        {"Insert Frame", 2, [&] { editor->FramePopup(1); editor->InsertFrame(); }, 3},
        {"Insert Frame", 2, [&] { editor->FramePopup(2); editor->InsertFrame(); }, 3},
        {"Insert Frame", 1, [&] { editor->FramePopup(2); editor->InsertFrame(); }, 1},
        {"Delete Frame", 2, [&] { editor->FramePopup(0); editor->DeleteFrame(); }, 1},
        {"Delete Frame", 2, [&] { editor->FramePopup(2); editor->DeleteFrame(); }, 2},
        {"Delete Frame", 3, [&] { editor->FramePopup(3); editor->DeleteFrame(); }, 2},
        {"In-betweens", 2,
         [&] { editor->InsertFrames(1, {Project().Frames[0], Project().Frames[0]}, {1, 1}, QStringLiteral("In-betweens")); },
         4},
        {"Move Frames", 0, [&] { editor->FrameClick(0); editor->MoveFramesBefore(4); }, 3},
        {"Paste Frame", 3,
         [&] { editor->FrameClick(1); editor->CopyFrames(); editor->FrameClick(0); editor->PasteFrames(); }, 4},
    };
    // Each case ends by undoing both the command and Load Sound, so clips never pile up between
    // cases.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor->AddSound(beep, c.clipFrame);
        // Comparing serialised bytes checks that Undo restores frames and clips exactly.
        const QByteArray before = ProjectData(Project());
        c.command();
        EXPECT_EQ(editor->UndoName(), QString::fromLatin1(c.name));
        EXPECT_EQ(Project().Sounds[0].StartFrame, c.startAfter);
        editor->Undo();
        EXPECT_EQ(ProjectData(Project()), before);
        EXPECT_EQ(editor->UndoName(), QStringLiteral("Load Sound"));
        editor->Undo();
    }
}
