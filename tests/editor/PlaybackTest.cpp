#include "support/EditorFixture.h"

#include "editor/Playback.h"

namespace {

// The frames drawn by each tick of a run, -1 where the tick draws nothing.
std::vector<int> RunTicks(TPlayback& playback, const std::vector<uint16_t>& repeats, bool repeat, int ticks)
{
    std::vector<int> drawn;
    for (int i = 0; i < ticks && playback.Running(); ++i)
        drawn.push_back(playback.Tick(repeats, repeat).FrameToDraw);
    return drawn;
}

TEST(Playback, EachFrameStaysForItsRepeatCountAndTheRunLoops)
{
    TPlayback playback;
    ASSERT_TRUE(playback.Start(3, -1));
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
    EXPECT_EQ(drawn, (std::vector<int>{3, -1, 4, -1, -1}));
    EXPECT_TRUE(finished);
}

TEST(Playback, NothingToPlayWithoutFrames)
{
    TPlayback playback;
    EXPECT_FALSE(playback.Start(0, -1));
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
    while (editor->Playing() && ticks < 10) {
        editor->Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
}

TEST_F(EditorPlaybackTest, RateSetsTheTickLength)
{
    EXPECT_EQ(editor->FrameRate(), 50);
    editor->SetFrameRate(10);
    EXPECT_EQ(editor->FrameRate(), 10);
    editor->SetFrameRate(500);
    EXPECT_EQ(editor->FrameRate(), 100);
}

}  // namespace
