// The timeline as an editing tool in the main window: selecting thumbnails with the mouse, the
// frame commands with their keys and where the keys go, dragging frames to another place,
// scrubbing, playing the selection, and commands that cannot run being disabled.
#include "editor/Editor.h"
#include "editor/FrameClipboard.h"
#include "project/FrameCommands.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"
#include "windows/CanvasView.h"
#include "windows/MainForm.h"
#include "windows/TimelineCommands.h"
#include "windows/TimelineStrip.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

namespace {

// The fixture shows a real, active main window so that key clicks reach the focused widget and
// shortcuts resolve by focus, as they do for a user.
class TimelineEditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // The clipboard is shared between tests. Clearing it keeps earlier copies from enabling
        // paste commands, which the disabled-command test relies on.
        QGuiApplication::clipboard()->clear();
        form = std::make_unique<TMainForm>(&ui);
        form->SetProgramFolder(folder.path());
        form->show();
        form->activateWindow();
        // Key() sends to the application's focus widget, which needs an active window; without
        // one, shortcuts would not fire.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    TEditor& Editor() { return form->Editor(); }
    TTimelineCommands& Commands() { return form->TimelineCommands(); }
    TTimelineStrip* Strip() { return form->TimelineStrip(); }

    // `count` stored frames told apart by their repeat counts 1, 2, 3, ...
    void MakeFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            Editor().SetRepeatValue(i + 1);
            Editor().NextFrame();
        }
        form->UpdateControls();
    }
    std::vector<uint16_t> Repeats() { return Editor().Project().FrameRepeats; }
    std::vector<int> Selected() { return Editor().Selection().Selected(); }

    QPoint Thumb(int frame) { return Editor().ThumbnailRect(frame).center(); }
    void ClickThumb(int frame, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(Strip(), Qt::LeftButton, modifiers, Thumb(frame));
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The keys go to whatever has the focus, so the same Ctrl+C reaches either the canvas or
        // the timeline. With no focus widget they go to the form.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, key, modifiers);
    }
    // Mouse events straight to the strip, for presses held over several moves.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The button state must match the event type: a press changes and holds the button, a move
        // holds it without changing it, and a release changes it and holds nothing. For example, a
        // left-button move sends changed NoButton and held LeftButton.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(at), QPointF(Strip()->mapToGlobal(at)), changed, held, modifiers);
        QApplication::sendEvent(Strip(), &event);
    }
    void DragThumb(int frame, int toX)
    {
        // The press is followed by a 10-pixel move that starts the drag, then a move to toX. There
        // is no release, so the test can inspect DropPlace and the drawn marker before dropping.
        Mouse(QEvent::MouseButtonPress, Thumb(frame), Qt::LeftButton);
        Mouse(QEvent::MouseMove, Thumb(frame) + QPoint(10, 0), Qt::LeftButton);
        Mouse(QEvent::MouseMove, QPoint(toX, Thumb(frame).y()), Qt::LeftButton);
    }
    // Whether each thumbnail has the selection band below it (clear of the frame box).
    std::vector<bool> Marked(QRgb color)
    {
        const QImage shown = Strip()->grab().toImage();
        std::vector<bool> marked;
        for (int i = 0; i < Editor().FrameCount(); ++i) {
            const QRect place = Editor().ThumbnailRect(i);
            // The band is sampled 3 pixels below each thumbnail. The colour is ORed with full
            // alpha so it compares equal to the grabbed image's opaque pixels.
            marked.push_back(shown.pixel(place.center().x(), place.bottom() + 3) == (color | 0xFF000000));
        }
        return marked;
    }
    QRgb Highlight() { return Strip()->palette().color(QPalette::Highlight).rgb(); }

    // Members are destroyed in reverse order, so the form goes first. It was built with &ui, so ui
    // must outlive it.
    QTemporaryDir folder;
    TScriptedInteraction ui;
    std::unique_ptr<TMainForm> form;
};

// --- Selection ---------------------------------------------------------------------------------

TEST_F(TimelineEditingTest, ShiftAndCtrlClicksSelectWithoutChangingTheEditedFrameAndAreMarked)
{
    MakeFrames(5);
    ClickThumb(1);
    EXPECT_TRUE(Strip()->hasFocus());
    // Shift extends from the anchor set by the plain click on frame 1 to frame 3.
    ClickThumb(3, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
    // Ctrl toggles single frames: 2 leaves the selection and 0 joins it, giving {0, 1, 3}. The
    // edited frame stays at 1.
    ClickThumb(2, Qt::ControlModifier);
    ClickThumb(0, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Editor().EditedFrame(), 1);
    // The label counts from 1, so edited index 1 reads "Frame 2".
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 2");
    EXPECT_EQ(Marked(Highlight()), (std::vector<bool>{true, true, false, true, false}));

    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selected().size(), 5u);
    EXPECT_EQ(Marked(Highlight()), std::vector<bool>(5, true));
    // A plain click selects its frame alone again.
    ClickThumb(4);
    EXPECT_EQ(Selected(), std::vector<int>{4});
    EXPECT_EQ(Editor().EditedFrame(), 4);
}

// --- Frame commands and their keys -------------------------------------------------------------

TEST_F(TimelineEditingTest, FrameKeysActOnTheSelectionWhileTheTimelineHasTheFocus)
{
    MakeFrames(4);
    ClickThumb(0);
    ClickThumb(1, Qt::ShiftModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    ClickThumb(3);
    // Frames 0–1 (repeats 1, 2) were copied. After clicking frame 3, the paste lands after it,
    // giving {1, 2, 3, 4, 1, 2}. The pasted frames, at 4 and 5, become the selection.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{1, 2, 3, 4, 1, 2}));
    EXPECT_EQ(form->UndoAction()->text(), "Undo Paste 2 Frames");
    EXPECT_EQ(Selected(), (std::vector<int>{4, 5}));

    // The copies come right after the selection, and are selected.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{1, 2, 3, 4, 1, 2, 1, 2}));
    EXPECT_EQ(Selected(), (std::vector<int>{6, 7}));

    // One question for several frames.
    ui.AnswerYes();
    Key(Qt::Key_Delete);
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::DeleteFramesQuestion.arg(2)});
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{1, 2, 3, 4, 1, 2}));

    ClickThumb(0);
    Key(Qt::Key_X, Qt::ControlModifier);
    // Cutting frame 0 removes the frame with repeat 1 from {1, 2, 3, 4, 1, 2}.
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{2, 3, 4, 1, 2}));
    EXPECT_EQ(form->UndoAction()->text(), "Undo Cut Frame");

    ClickThumb(1);
    ClickThumb(3, Qt::ShiftModifier);
    Commands().Reverse->trigger();
    // Frames 1–3 of {2, 3, 4, 1, 2} hold 3, 4, 1. Reversed they become 1, 4, 3, giving {2, 1, 4,
    // 3, 2}.
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{2, 1, 4, 3, 2}));
    EXPECT_EQ(form->UndoAction()->text(), "Undo Reverse Frames");

    // Insert, as the context menu does it, before the edited frame: a copy of the one before.
    ClickThumb(2);
    Key(Qt::Key_Insert);
    EXPECT_EQ(Editor().FrameCount(), 6);
    // The new frame goes before the edited frame. The count rises from 5 to 6, and the edited
    // index stays 2.
    EXPECT_EQ(Editor().EditedFrame(), 2);
    EXPECT_EQ(form->UndoAction()->text(), "Undo Insert Frame");
}

// Ctrl+C and Ctrl+V take the figure while the canvas has the focus and the frames while the
// timeline has it; the menus show the same keys under both headings.
TEST_F(TimelineEditingTest, CopyAndPasteFollowTheFocus)
{
    MakeFrames(2);
    // Both pairs share one key, so only the focus decides whether a figure or frames are copied.
    EXPECT_EQ(Commands().CopyFigure->shortcut(), Commands().Copy->shortcut());
    EXPECT_EQ(Commands().PasteFigure->shortcut(), Commands().Paste->shortcut());

    // A click on the canvas moves the focus there. The following Ctrl+C and Ctrl+V then duplicate
    // the figure inside the edited frame and leave the frame count at 2.
    QTest::mouseClick(form->EditImage(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_TRUE(form->EditImage()->hasFocus());
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Editor().EditedFigures().Count(), 2);
    EXPECT_EQ(Editor().FrameCount(), 2);
    EXPECT_EQ(form->UndoAction()->text(), "Undo Paste Figure");

    // Clicking a thumbnail gives the strip the focus, so the same keys now copy and paste a whole
    // frame.
    ClickThumb(0);
    Key(Qt::Key_C, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Editor().FrameCount(), 3);
    EXPECT_EQ(Editor().EditedFigures().Count(), 1);
    EXPECT_EQ(Editor().EditedFrame(), 0);
}

// --- Dragging frames ----------------------------------------------------------------------------

TEST_F(TimelineEditingTest, DraggingMovesTheSelectedFramesToTheMarkedGap)
{
    MakeFrames(5);
    ClickThumb(0);
    ClickThumb(1, Qt::ShiftModifier);
    // The left half of a thumbnail is the gap before it.
    const QRect fourth = Editor().ThumbnailRect(4);
    // A drop point 5 pixels into thumbnail 4's left half marks the gap before frame 4, so
    // DropPlace is 4.
    DragThumb(0, fourth.left() + 5);
    EXPECT_EQ(Strip()->DropPlace(), 4);
    const QImage shown = Strip()->grab().toImage();
    // The gap marker is drawn 2 pixels left of thumbnail 4, in the highlight colour darkened by
    // 150.
    EXPECT_EQ(shown.pixel(fourth.left() - 2, 30), Strip()->palette().color(QPalette::Highlight).darker(150).rgb());
    Mouse(QEvent::MouseButtonRelease, QPoint(fourth.left() + 5, 30), Qt::LeftButton);
    // Releasing ends the drag, and DropPlace returns to -1. The selected repeats 1 and 2 move in
    // front of 5, giving {3, 4, 1, 2, 5}, and the selection follows them to {2, 3}.
    EXPECT_EQ(Strip()->DropPlace(), -1);
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{3, 4, 1, 2, 5}));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
    EXPECT_EQ(form->UndoAction()->text(), "Undo Move Frames");

    // A frame outside the selection is dragged alone; the right half of the last thumbnail is
    // the end of the strip.
    DragThumb(0, fourth.right() - 5);
    EXPECT_EQ(Strip()->DropPlace(), 5);
    Mouse(QEvent::MouseButtonRelease, QPoint(fourth.right() - 5, 30), Qt::LeftButton);
    EXPECT_EQ(Repeats(), (std::vector<uint16_t>{4, 1, 2, 5, 3}));
    EXPECT_EQ(Selected(), std::vector<int>{4});
}

TEST_F(TimelineEditingTest, DraggingNearTheVisibleEndScrollsTheStrip)
{
    MakeFrames(20);
    QScrollBar* bar = form->ScrollBox1()->horizontalScrollBar();
    bar->setValue(0);
    ClickThumb(0);
    const int viewportWidth = form->ScrollBox1()->viewport()->width();
    // The drag is held 5 pixels from the viewport's right edge, which must start scrolling the
    // strip.
    DragThumb(0, viewportWidth - 5);
    EXPECT_GT(bar->value(), 0);
    // Held there, the strip goes on scrolling.
    const int first = bar->value();
    // While the button is held, the scroll bar must keep advancing without further mouse events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > first; }, 2000));
    const int place = Strip()->DropPlace();
    // After scrolling, the drop place must lie beyond the place at the original strip x, because
    // the view has moved on.
    EXPECT_GT(place, Strip()->PlaceAt(viewportWidth - 5));
    Mouse(QEvent::MouseButtonRelease, QPoint(viewportWidth - 5, 30), Qt::LeftButton);
    // The dragged frame (repeat 1) came from before the drop place. After its removal it sits one
    // earlier, so if DropPlace was 15 it ends at index 14.
    EXPECT_EQ(Repeats()[static_cast<size_t>(place - 1)], 1);
}

// --- Scrubbing ------------------------------------------------------------------------------------

TEST_F(TimelineEditingTest, ScrubbingShowsFramesAndStoresNothing)
{
    struct TCase {
        const char* Name;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Modifiers;
    };
    const TCase cases[] = {{"middle button", Qt::MiddleButton, Qt::NoModifier},
                           {"Alt with the left button", Qt::LeftButton, Qt::AltModifier}};
    MakeFrames(3);
    ClickThumb(0);
    const QImage editView = Editor().Canvas().Image().copy();
    const std::vector<uint16_t> repeats = Repeats();
    const QString undo = form->UndoAction()->text();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Scrubbing shows the frame under the pointer in the label and on the canvas, but does not
        // make it the edited frame.
        Mouse(QEvent::MouseButtonPress, Thumb(2), c.Button, c.Modifiers);
        EXPECT_EQ(form->FrameLabel()->text(), "Frame 3");
        EXPECT_NE(Editor().Canvas().Image(), editView);
        // Through the gap between two thumbnails, too.
        Mouse(QEvent::MouseMove, Editor().ThumbnailRect(1).topLeft() - QPoint(2, 0), c.Button, c.Modifiers);
        EXPECT_EQ(form->FrameLabel()->text(), "Frame 1");
        Mouse(QEvent::MouseMove, Thumb(1), c.Button, c.Modifiers);
        EXPECT_EQ(form->FrameLabel()->text(), "Frame 2");
        Mouse(QEvent::MouseButtonRelease, Thumb(1), c.Button, c.Modifiers);

        // On release the edited frame 0 comes back. An unchanged canvas, repeats and undo text
        // show that scrubbing stored nothing.
        EXPECT_EQ(form->FrameLabel()->text(), "Frame 1");
        EXPECT_EQ(Editor().EditedFrame(), 0);
        EXPECT_EQ(Selected(), std::vector<int>{0});
        EXPECT_EQ(Editor().Canvas().Image(), editView);
        EXPECT_EQ(Repeats(), repeats);
        EXPECT_EQ(form->UndoAction()->text(), undo);
    }
}

// --- Playback ------------------------------------------------------------------------------------

TEST_F(TimelineEditingTest, PlaySelectionLoopsOverTheSelectionAndKeepsThePlayingFrameInView)
{
    MakeFrames(14);
    Editor().FrameClick(11);
    Editor().ExtendSelectionTo(12);
    form->UpdateControls();
    // The view is scrolled to the start so that the playing frames 11–12 are out of view, and
    // playback has to scroll them in.
    form->ScrollBox1()->horizontalScrollBar()->setValue(0);
    Commands().PlaySelection->trigger();
    ASSERT_TRUE(Editor().Playing());
    // While playing, PlaySelection and Copy are disabled.
    EXPECT_FALSE(Commands().PlaySelection->isEnabled());
    EXPECT_FALSE(Commands().Copy->isEnabled());
    std::set<int> played;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        played.insert(Editor().PlayingFrame());
        return played.count(11) && played.count(12);
    }, 5000));
    // Any -1 read while polling is dropped. The remaining set must hold only 11 and 12, which
    // proves playback loops inside the selection.
    played.erase(-1);
    EXPECT_EQ(played, (std::set<int>{11, 12}));
    const int frame = Editor().PlayingFrame();
    const QRect place = Editor().ThumbnailRect(frame);
    const int left = form->ScrollBox1()->horizontalScrollBar()->value();
    EXPECT_GE(place.left(), left);
    EXPECT_LE(place.right(), left + form->ScrollBox1()->viewport()->width());
    QTest::mouseClick(form->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(Editor().Playing());
    // Stopping returns the edited frame to 11, the first selected frame.
    EXPECT_EQ(Editor().EditedFrame(), 11);
}

// --- Commands that cannot run ---------------------------------------------------------------------

TEST_F(TimelineEditingTest, CommandsThatCannotRunAreDisabledAndSayWhy)
{
    // Nothing stored, nothing on the clipboard: only copying the figure can be done.
    struct TCase {
        QAction* Action;
        QString Why;
    };
    TTimelineCommands& c = Commands();
    const TCase cases[] = {{c.Copy, NoFramesChosenMessage},
                           {c.Cut, NoFramesChosenMessage},
                           {c.Duplicate, NoFramesChosenMessage},
                           {c.Delete, NoFramesChosenMessage},
                           {c.Reverse, NoFramesChosenMessage},
                           {c.Paste, NoFramesOnClipboardMessage},
                           {c.PasteFigure, NoFigureOnClipboardMessage},
                           {c.PasteFigureToFollowing, NoFigureOnClipboardMessage},
                           {c.CopyPoseToFollowing, TEditor::NoFollowingFramesMessage}};
    for (const TCase& command : cases) {
        SCOPED_TRACE(command.Action->text().toStdString());
        EXPECT_FALSE(command.Action->isEnabled());
        EXPECT_EQ(command.Action->toolTip(), command.Why);
    }
    // These have no stored frames to act on and are only checked for being disabled.
    EXPECT_FALSE(c.SelectAll->isEnabled());
    EXPECT_FALSE(c.InsertFrame->isEnabled());
    EXPECT_FALSE(c.PlaySelection->isEnabled());
    EXPECT_TRUE(c.CopyFigure->isEnabled());

    // Copying the figure enables pasting it; a pressed key of a disabled command does nothing.
    c.CopyFigure->trigger();
    EXPECT_TRUE(c.PasteFigure->isEnabled());
    MakeFrames(1);
    Editor().ClearFrameSelection();
    form->UpdateControls();
    Strip()->setFocus();
    // With one frame, no selection and the focus on the strip, Ctrl+D must neither duplicate nor
    // show a message.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Editor().FrameCount(), 1);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

}  // namespace
