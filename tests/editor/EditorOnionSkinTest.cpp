#include "support/EditorFixture.h"

#include "figure/FigureDrawing.h"

namespace {

// Five stored frames with the Stickman 90 pixels further right in each (roots at x 60, 150,
// 240, 330, 420), so that every ghost can be seen on its own; frame 3 is being edited.
class OnionSkinTest : public EditorTest {
protected:
    static constexpr int FirstRoot = 60;
    static constexpr int Step = 90;

    void SetUp() override
    {
        EditorTest::SetUp();
        MoveRootBy(FirstRoot - HandlePoint(0, 0).X);
        for (int i = 0; i < 5; ++i) {
            editor->NextFrame();
            MoveRootBy(Step);
        }
        editor->FrameClick(3);
    }

    void MoveRootBy(int dx)
    {
        const TPoint root = HandlePoint(0, 0);
        Drag(root, {TPoint{root.X + dx, root.Y}});
    }

    // A pixel on the body of frame `frame`'s Stickman, between its root and its neck.
    QPoint Body(int frame)
    {
        const TFigure& figure = Project().Frames[static_cast<size_t>(frame)][0];
        return QPoint(FirstRoot + Step * frame, static_cast<int>((figure.Points()[0].Y + figure.Points()[1].Y) / 2));
    }

    QRgb Back(int frame) { return editor->Canvas().BackBitmap().pixel(Body(frame)); }
    QRgb Shown(int frame) { return editor->Canvas().Image().pixel(Body(frame)); }

    static QRgb Grey(int v) { return qRgb(v, v, v); }
};

TEST_F(OnionSkinTest, PreviousFramesFadeWithDistanceAndTheNextFrameIsTinted)
{
    const QRgb white = qRgb(255, 255, 255);
    const QRgb next = qRgb(NextGhostTint & 0xFF, (NextGhostTint >> 8) & 0xFF, NextGhostTint >> 16);
    struct Case {
        const char* Name;
        TOnionSkin OnionSkin;
        QRgb Frame0, Frame1, Frame2, Frame4;
    };
    const Case cases[] = {
        {"default: the frame before", {1, false}, white, white, Grey(0xC0), white},
        {"none", {0, false}, white, white, white, white},
        {"three before", {3, false}, Grey(0xDC), Grey(0xD0), Grey(0xC0), white},
        {"three before and the next", {3, true}, Grey(0xDC), Grey(0xD0), Grey(0xC0), next},
        {"only the next", {0, true}, white, white, white, next},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        editor->SetOnionSkin(c.OnionSkin);
        EXPECT_EQ(Back(0), c.Frame0);
        EXPECT_EQ(Back(1), c.Frame1);
        EXPECT_EQ(Back(2), c.Frame2);
        EXPECT_EQ(Back(4), c.Frame4);
        // The canvas shows them around the edited figure.
        EXPECT_EQ(Shown(1), c.Frame1);
        EXPECT_EQ(Shown(4), c.Frame4);
    }
    EXPECT_EQ(PreviousGhostTint(1), GhostColor);
}

TEST_F(OnionSkinTest, TheGhostsFollowTheEditedFrameAndStayDuringADrag)
{
    editor->SetOnionSkin(TOnionSkin{2, true});
    // The end frame: the last two stored frames, and no next frame.
    editor->NextFrame();
    EXPECT_EQ(Back(4), Grey(0xC0));
    EXPECT_EQ(Back(3), Grey(0xD0));
    EXPECT_EQ(Back(2), qRgb(255, 255, 255));
    // Frame 0 has nothing before it; its next frame is frame 1.
    editor->FrameClick(0);
    EXPECT_NE(Back(1), qRgb(255, 255, 255));
    EXPECT_NE(Back(1), Grey(0xC0));
    EXPECT_EQ(Back(2), qRgb(255, 255, 255));
    // Dragging the figure over the next frame's ghost and away uncovers the ghost unchanged.
    const QRgb ghost = Shown(1);
    MoveRootBy(Step);
    MoveRootBy(-Step);
    EXPECT_EQ(Shown(1), ghost);
}

TEST_F(OnionSkinTest, DeletingAFrameTheSkinShowsRedrawsIt)
{
    editor->SetOnionSkin(TOnionSkin{3, false});
    // Frame 1 goes: the edited frame becomes frame 2, and its ghosts are frames 1 and 0, the
    // old frames 2 and 0.
    editor->FramePopup(1);
    editor->DeleteFrame();
    ASSERT_EQ(editor->EditedFrame(), 2);
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(QPoint(FirstRoot + 2 * Step, Body(0).y())), Grey(0xC0));
    EXPECT_EQ(Back(0), Grey(0xD0));
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(QPoint(FirstRoot + Step, Body(0).y())), qRgb(255, 255, 255));
}

}  // namespace
