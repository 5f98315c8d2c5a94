// The main window's sound: the menu commands, the sound row under the timeline (drag to move,
// context menu) and playback without a sound device.

#include "editor/Editor.h"
#include "windows/MainForm.h"
#include "windows/SoundRow.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/SoundFixtures.h"
#include "support/TestApplication.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test starts from the fixture's main window with four frames added and a short WAV file
// written into the fixture's folder, so a clip can be loaded, placed on frame 1 and dragged to
// frame 3.
class SoundWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // If the base SetUp stopped on a fatal failure, the form may not be usable. Returning here
        // keeps the lines below from touching it.
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 4; ++i)
            Editor().NextFrame();
        beep = folder.filePath(QStringLiteral("beep.wav"));
        QFile file(beep);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed, and its bytes flushed, when `file` goes out of scope at the end of
        // SetUp, so the tests read a complete WAV.
        file.write(MakeWav(QStringLiteral("0.5*sin(2*PI*440*t)"), 0.2));
    }

    TSoundRow* Row() { return form->findChild<TSoundRow*>(); }
    // Returns the first action under the form whose text matches exactly, ellipsis included, or
    // nullptr. Callers check for nullptr before using it.
    QAction* Action(const QString& text)
    {
        for (QAction* action : form->findChildren<QAction*>())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    QString beep;
};

}  // namespace

TEST_F(SoundWindowTest, LoadSoundAndScrubSoundAreInTheMenus)
{
    QAction* load = Action(QStringLiteral("Load Sound..."));
    ASSERT_NE(load, nullptr);
    // The answer is queued before the trigger, so the load command's open question receives the
    // beep file.
    ui.AnswerOpen(beep);
    load->trigger();
    ASSERT_EQ(Editor().Project().Sounds.size(), 1u);
    EXPECT_NE(Action(QStringLiteral("Undo Load Sound")), nullptr);

    QAction* scrub = Action(QStringLiteral("Scrub Sound"));
    ASSERT_NE(scrub, nullptr);
    EXPECT_TRUE(scrub->isCheckable());
    scrub->trigger();
    EXPECT_TRUE(Editor().ScrubSound());
}

TEST_F(SoundWindowTest, TheRowShowsClipsWhereTheirFramesAreAndDraggingMovesThem)
{
    TSoundRow* row = Row();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    Editor().AddSound(beep, 1);
    form->update();
    // The clip starts at the left edge of frame 2's thumbnail, in the strip's columns.
    const QRect second = Editor().ThumbnailRect(1);
    // The clip's first sample is derived from the start time of frame index 1 in milliseconds.
    // XOfSample and SampleAtX must map that sample and frame 2's left edge onto each other.
    const int64_t start = MsToSample(FrameStartMs(Editor().Project(), 1));
    // XOfSample gives a fractional column, so a half-pixel tolerance is allowed.
    EXPECT_NEAR(row->XOfSample(start), second.left(), 0.5);
    EXPECT_EQ(row->SampleAtX(second.left()), start);
    // A point 4 pixels inside thumbnail 3 must resolve to frame 3.
    EXPECT_EQ(row->FrameNearestX(Editor().ThumbnailRect(3).left() + 4), 3);

    // Drag the clip two thumbnails to the right: it snaps to frame 4's start.
    const QPoint grab(qRound(row->XOfSample(start)) + 5 - 2, row->height() / 2);
    ASSERT_EQ(row->ClipAt(grab), 0);
    // The step between neighbouring thumbnails is the thumbnail width plus 3. A move of 2 * pitch
    // + 3 takes a clip starting at frame 1 past frame 3's start, and it must snap back to 3.
    const int pitch = Editor().ThumbWidth() + 3;
    QTest::mousePress(row, Qt::LeftButton, {}, grab);
    // The move event is built by hand so that it carries the held left button; the row then treats
    // it as a drag rather than a hover.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(2 * pitch + 3, 0)), row->mapToGlobal(QPointF(grab)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, grab + QPoint(2 * pitch + 3, 0));
    EXPECT_EQ(Editor().Project().Sounds[0].StartFrame, 3);
    EXPECT_EQ(Editor().UndoName(), QStringLiteral("Move Sound"));

    QSignalSpy popups(row, &TSoundRow::PopupRequested);
    // Three pixels right of frame 3's start, near the top of the row, lies inside the moved clip.
    // The popup request must name clip index 0.
    const QPoint onClip(qRound(row->XOfSample(MsToSample(FrameStartMs(Editor().Project(), 3)))) + 3, 5);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onClip, row->mapToGlobal(onClip));
    QApplication::sendEvent(row, &menu);
    ASSERT_EQ(popups.size(), 1);
    EXPECT_EQ(popups[0][0].toInt(), 0);
}

TEST_F(SoundWindowTest, WithoutASoundDevicePlaybackRunsSilentWithNoMessage)
{
    Editor().AddSound(beep, 0);
    Editor().SetFrameRate(1);
    Editor().Play();
    QTest::qWait(30);
    Editor().Stop();
    // The scripted interaction records any message the window would show. An empty list means
    // playback with no sound device produced none.
    EXPECT_TRUE(ui.Messages().isEmpty());
}
