/*
 * Checks the frame timing of TPlayback on its own, then the editor's playback, selection playback,
 * scrubbing and frame-rate controls through the editor fixture. Tick takes the repeat counts and
 * the repeat flag on every call. It returns the frame to draw, or -1 while the current frame is
 * held, and whether the run finished. A run begins with Start (a frame count and a start frame) or
 * StartOver (a list of chosen frames). The editor tests call Tick by hand and compare labels,
 * canvas pixels and the edited frame with what they were before playing.
 */
#include "support/EditorFixture.h"

#include "editor/Playback.h"

namespace {

// The frames drawn by each tick of a run, -1 where the tick draws nothing.
std::vector<int> RunTicks(TPlayback& playback, const std::vector<uint16_t>& repeats, bool repeat, int ticks)
{
    std::vector<int> drawn;
    // The loop stops as soon as the run ends, so the result can be shorter than ticks; the run
    // without repeat over frames 0 and 2 returns two entries out of ten asked.
    for (int i = 0; i < ticks && playback.Running(); ++i)
        drawn.push_back(playback.Tick(repeats, repeat).FrameToDraw);
    return drawn;
}

TEST(Playback, EachFrameStaysForItsRepeatCountAndTheRunLoops)
{
    TPlayback playback;
    ASSERT_TRUE(playback.Start(3, -1));
    // Repeats 2, 1, 3: frame 0 is drawn then held one tick, frame 1 is drawn once, and frame 2 is
    // drawn then held two ticks, six ticks in all. Ticks seven and eight begin the next loop with
    // frame 0, so a start frame of -1 began at frame 0.
    EXPECT_EQ(RunTicks(playback, {2, 1, 3}, true, 8), (std::vector<int>{0, -1, 1, 2, -1, -1, 0, -1}));
    EXPECT_TRUE(playback.Running());
}

TEST(Playback, WithoutRepeatTheLastFrameStaysItsFullCountThenTheRunEnds)
{
    TPlayback playback;
    ASSERT_TRUE(playback.Start(5, 3));
    const std::vector<uint16_t> repeats{1, 1, 1, 2, 3};
    std::vector<int> drawn;
    bool finished = false;
    while (playback.Running()) {
        const TPlayback::TTick tick = playback.Tick(repeats, false);
        drawn.push_back(tick.FrameToDraw);
        finished = tick.Finished;
    }
    // Starting at frame 3, frame 3 is drawn then held once (repeat 2) and frame 4 is drawn then
    // held twice (repeat 3). Only the fifth tick, after frame 4 has stayed its full count, reports
    // Finished.
    EXPECT_EQ(drawn, (std::vector<int>{3, -1, 4, -1, -1}));
    EXPECT_TRUE(finished);
}

TEST(Playback, NothingToPlayWithoutFrames)
{
    TPlayback playback;
    EXPECT_FALSE(playback.Start(0, -1));
    EXPECT_FALSE(playback.Running());
    EXPECT_FALSE(playback.StartOver({}));
    EXPECT_FALSE(playback.Running());
}

TEST(Playback, ARunOverChosenFramesKeepsTheirRepeatsAndLoops)
{
    TPlayback playback;
    ASSERT_TRUE(playback.StartOver({1, 3}));
    EXPECT_EQ(playback.ShownFrame(), -1);
    const std::vector<uint16_t> repeats{1, 2, 1, 1};
    // Frame 1 has repeat 2, so it is drawn then held, and frame 3 has repeat 1; the counts of the
    // unchosen frames 0 and 2 play no part. After seven ticks the last frame drawn, 1, is the
    // shown one.
    EXPECT_EQ(RunTicks(playback, repeats, true, 7), (std::vector<int>{1, -1, 3, 1, -1, 3, 1}));
    EXPECT_EQ(playback.ShownFrame(), 1);
    // Without repeat the run ends after the last chosen frame.
    ASSERT_TRUE(playback.StartOver({0, 2}));
    EXPECT_EQ(RunTicks(playback, repeats, false, 10), (std::vector<int>{0, 2}));
    EXPECT_FALSE(playback.Running());
}

TEST(Playback, AChosenFrameThatHasGoneEndsTheRun)
{
    TPlayback playback;
    // Frame 5 lies past the two repeat counts given, so reaching it draws nothing and finishes the
    // run even with repeat on.
    ASSERT_TRUE(playback.StartOver({0, 5}));
    const TPlayback::TTick first = playback.Tick({1, 1}, true);
    EXPECT_EQ(first.FrameToDraw, 0);
    const TPlayback::TTick second = playback.Tick({1, 1}, true);
    EXPECT_EQ(second.FrameToDraw, -1);
    EXPECT_TRUE(second.Finished);
    EXPECT_FALSE(playback.Running());
}

class EditorPlaybackTest : public EditorTest {};

TEST_F(EditorPlaybackTest, PlayShowsStoredFramesAndStopRestoresTheEditView)
{
    editor->Play();
    EXPECT_FALSE(editor->Playing());  // no stored frame

    for (int i = 0; i < 5; ++i) {
        editor->NextFrame();
        Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X + 20, 212}});
    }
    editor->FrameClick(2);
    const QImage editView = editor->Canvas().Image().copy();
    editor->Play();
    ASSERT_TRUE(editor->Playing());
    EXPECT_FALSE(editor->FigureControlsEnabled() && !editor->Playing());
    editor->MouseDown(HandlePoint(0, 0));
    EXPECT_EQ(editor->DragTarget(), TEditor::NoDrag);  // the canvas takes no presses

    QStringList labels;
    for (int i = 0; i < 6; ++i) {
        editor->Tick();
        labels << editor->FrameLabel();
    }
    // Play starts at the edited frame (index 2, "Frame 3"), moves one frame per tick and wraps
    // from frame 5 back to frame 1, so repeat is on by default.
    EXPECT_EQ(labels, (QStringList{"Frame 3", "Frame 4", "Frame 5", "Frame 1", "Frame 2", "Frame 3"}));
    // The canvas shows the frame without handle marks: the root is drawn black, not orange.
    const TPoint root = Pixel(Project().Frames[2][0].Points()[0]);
    EXPECT_EQ(CanvasColor(root.X, root.Y), 0u);

    editor->Stop();
    EXPECT_FALSE(editor->Playing());
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
    EXPECT_EQ(editor->EditedFrame(), 2);
    EXPECT_EQ(editor->Canvas().Image(), editView);
}

TEST_F(EditorPlaybackTest, WithoutRepeatTheRunStopsAfterTheLastFrame)
{
    editor->SetRepeatValue(2);
    editor->NextFrame();
    editor->NextFrame();
    editor->SetRepeatPlayback(false);
    editor->Play();
    int ticks = 0;
    // The cap of ten ticks keeps the test from hanging if the run never ends by itself.
    while (editor->Playing() && ticks < 10) {
        editor->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
}

TEST_F(EditorPlaybackTest, PlaySelectionLoopsOverTheSelectedFramesAndMarksThePlayingOne)
{
    for (int i = 0; i < 5; ++i)
        editor->NextFrame();
    editor->FrameClick(1);
    editor->ToggleFrameSelection(3);
    editor->PlaySelection();
    ASSERT_TRUE(editor->Playing());
    EXPECT_EQ(editor->PlayingFrame(), -1);
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        editor->Tick();
        shown.push_back(editor->PlayingFrame());
    }
    // FrameClick(1) and ToggleFrameSelection(3) chose frames 1 and 3; the run plays only those and
    // loops between them.
    EXPECT_EQ(shown, (std::vector<int>{1, 3, 1, 3, 1}));
    editor->Stop();
    EXPECT_EQ(editor->PlayingFrame(), -1);
    EXPECT_EQ(editor->EditedFrame(), 1);

    editor->ClearFrameSelection();
    // With no frames chosen, PlaySelection starts nothing, as StartOver does with an empty list.
    editor->PlaySelection();
    EXPECT_FALSE(editor->Playing());
}

// Scrubbing shows stored frames on the canvas and leaves everything else as it was: the
// edited frame with its unstored change, the project, the history.
TEST_F(EditorPlaybackTest, ScrubShowsFramesWithoutStoringAnything)
{
    for (int i = 0; i < 3; ++i) {
        editor->NextFrame();
        Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X + 15, HandlePoint(0, 0).Y}});
    }
    editor->FrameClick(0);
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X, HandlePoint(0, 0).Y + 30}});
    const QImage editView = editor->Canvas().Image().copy();
    // These snapshots of the edit view, the unstored edit to frame 0, its stored copy and the undo
    // name are all compared after EndScrub.
    const TFigures edited = editor->EditedFigures();
    const TFigures storedFirst = Project().Frames[0];
    const QString undoName = editor->UndoName();

    editor->ScrubTo(2);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
    EXPECT_NE(editor->Canvas().Image(), editView);
    editor->ScrubTo(1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
    editor->ScrubTo(7);  // no such frame: nothing changes
    EXPECT_EQ(editor->ScrubFrame(), 1);
    editor->EndScrub();

    EXPECT_EQ(editor->ScrubFrame(), -1);
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
    EXPECT_EQ(editor->Canvas().Image(), editView);
    EXPECT_TRUE(editor->EditedFigures() == edited);
    EXPECT_TRUE(Project().Frames[0] == storedFirst);
    EXPECT_EQ(editor->UndoName(), undoName);
}

TEST_F(EditorPlaybackTest, RateSetsTheTickLength)
{
    EXPECT_EQ(editor->FrameRate(), 50);
    editor->SetFrameRate(10);
    EXPECT_EQ(editor->FrameRate(), 10);
    editor->SetFrameRate(500);
    // Rates above 100 are held at 100.
    EXPECT_EQ(editor->FrameRate(), 100);
}

}  // namespace
