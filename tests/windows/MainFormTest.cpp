/*
 * Drives the main window with simulated mouse clicks, drags, wheel turns, keys, menu actions and
 * context-menu events, then checks both the widgets and the editor the window holds. Each test
 * gets a fresh, shown window whose program folder is a temporary folder, so the ReadMe lookup and
 * the animations folder resolve there. A scripted interaction answers questions and file dialogs
 * in the order the test queued them. It records messages, questions, opened paths and calls for
 * the checks, and TearDown expects its script to be finished. A last test outside the fixture
 * checks that dialog captions fit at several font sizes.
 */
#include "windows/AboutBox.h"
#include "windows/CanvasView.h"
#include "windows/DesignFit.h"
#include "editor/Editor.h"
#include "windows/GifOptionsForm.h"
#include "windows/MainForm.h"
#include "windows/OptionsForm.h"
#include "windows/ProgressForm.h"
#include "windows/TimelineStrip.h"
#include "project/ProjectFile.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // Made here rather than as a plain member, because members are built before SetUp runs and
        // the window needs the application first.
        form = std::make_unique<TMainForm>(&ui);
        form->SetProgramFolder(folder.path());
        // Shown, so geometry, visible regions and focus behave as on screen.
        form->show();
    }
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    TEditor& Editor() { return form->Editor(); }
    // Rounds the handle's float position to a canvas pixel; e.g. (150.4, 99.6) becomes (150, 100).
    QPoint HandleOnCanvas(int figure, int handle)
    {
        const TFloatPoint p = Editor().EditedFigures()[figure].Points()[static_cast<size_t>(handle)];
        return QPoint(qRound(p.X), qRound(p.Y));
    }

    // Declared before the window, so the folder and interaction outlive it.
    QTemporaryDir folder;
    TScriptedInteraction ui;
    std::unique_ptr<TMainForm> form;
};

TEST_F(MainFormTest, StartUpShowsTheWindowOfTheDesign)
{
    // The [*] marker is where the window shows the unsaved mark.
    EXPECT_EQ(form->windowTitle(), "Untitled[*] - Kelto 3 Beta");
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 1");
    EXPECT_EQ(form->RepeatSpinEdit()->value(), 1);
    EXPECT_EQ(form->ScaleSpinEdit()->value(), 100);
    EXPECT_EQ(form->FigureComboBox()->currentText(), "Stickman");
    EXPECT_EQ(form->BackComboBox()->currentText(), "White Back");
    EXPECT_EQ(form->EditImage()->size(), QSize(505, 425));
    EXPECT_EQ(form->Bevel1()->geometry(), QRect(1, 1, 59, 59));
    // The whole empty frame box is on screen, not cut by a strip laid out before the window was.
    EXPECT_EQ(form->Bevel1()->visibleRegion().boundingRect(), QRect(0, 0, 59, 59));
    EXPECT_TRUE(form->RepeatCheckBox()->isChecked());
    // A rate of 50 ms a frame is 1000 / 50 = 20 frames a second, as the tooltip and label below
    // say.
    EXPECT_EQ(form->RateScrollBar()->value(), 50);
    EXPECT_EQ(form->Timer1()->interval(), 50);
    EXPECT_FALSE(form->Timer1()->isActive());
    EXPECT_TRUE(form->PlayButton()->toolTip().startsWith("play animation"));
    EXPECT_TRUE(form->StopButton()->toolTip().startsWith("stop animation"));
    EXPECT_EQ(form->RateScrollBar()->toolTip(), "frame rate: 20 frames a second (50 ms a frame)");
    EXPECT_EQ(form->RateLabel()->text(), "20 fps");
    EXPECT_TRUE(form->FigureComboBox()->toolTip().startsWith("add figure type"));
    EXPECT_EQ(form->BackComboBox()->toolTip(), "current background");
    EXPECT_TRUE(form->ScaleSpinEdit()->toolTip().startsWith("Scale"));
    EXPECT_EQ(form->NewAction()->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(form->ExitAction()->shortcut(), QKeySequence(QKeySequence::Quit));
    EXPECT_TRUE(form->SaveAnimationAction()->isEnabled());
    EXPECT_FALSE(form->CreateFigureTypeAction()->isEnabled());
    EXPECT_EQ(Editor().Thumbnails().Count(), 0);
}

TEST_F(MainFormTest, MouseDragOnTheCanvasTurnsTheForearm)
{
    // Dragging handle 5 is expected to change joint angle 4 of the same figure.
    const QPoint hand = HandleOnCanvas(0, 5);
    const double before = Editor().EditedFigures()[0].Angles[4];
    QTest::mousePress(form->EditImage(), Qt::LeftButton, {}, hand);
    QTest::mouseMove(form->EditImage(), QPoint(120, 120));
    QTest::mouseRelease(form->EditImage(), Qt::LeftButton, {}, QPoint(120, 120));
    EXPECT_NE(Editor().EditedFigures()[0].Angles[4], before);
    EXPECT_EQ(Editor().DragTarget(), TEditor::NoDrag);
}

TEST_F(MainFormTest, NextFrameMakesAThumbnailThatCanBeClickedAndInsertedBefore)
{
    // Set before the first click, so the repeat count 3 goes with frame 1, and the field resets to
    // 1 for the next frame.
    form->RepeatSpinEdit()->setValue(3);
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    ASSERT_EQ(Editor().Thumbnails().Count(), 2);
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 3");
    EXPECT_EQ(form->RepeatSpinEdit()->value(), 1);
    TTimelineStrip* strip = form->TimelineStrip();
    EXPECT_EQ(strip->HintAt(QPoint(72, 10)), "Frame2");
    // Thumbnails sit 68 pixels apart starting at x 3, so frame 0 spans x 3 to 67 and frame 1 spans
    // x 71 to 135 and y 3 to 57.
    EXPECT_EQ(Editor().ThumbnailRect(1), QRect(71, 3, 65, 55));
    // The gaps between thumbnails and the strip past the last one belong to no frame.
    EXPECT_EQ(strip->FrameAt(QPoint(69, 10)), -1);
    EXPECT_EQ(strip->FrameAt(QPoint(136, 10)), -1);
    EXPECT_EQ(strip->FrameAt(QPoint(135, 57)), 1);

    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 1");
    // Selecting frame 1 brings back the repeat count of 3 kept with it.
    EXPECT_EQ(form->RepeatSpinEdit()->value(), 3);
    // The box now frames the first thumbnail and is 70 wide, not the 59 of the empty end-frame
    // box.
    EXPECT_EQ(form->Bevel1()->geometry(), QRect(1, 1, 70, 59));

    // FramePopup marks the frame the actions act on. The insert adds a frame and moves the label
    // to frame 2, and the delete then removes one again.
    form->FramePopup(1);
    form->InsertAction()->trigger();
    EXPECT_EQ(Editor().Thumbnails().Count(), 3);
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 2");
    form->FramePopup(2);
    form->DeleteFrameAction()->trigger();
    EXPECT_EQ(Editor().Thumbnails().Count(), 2);
}

TEST_F(MainFormTest, FigureListAddsOnChoiceAndOnEnterAndButtonsFollowTheCount)
{
    QTest::keyClick(form->FigureComboBox(), Qt::Key_Return);
    EXPECT_EQ(Editor().EditedFigures().Count(), 2);
    // Emits the combo's activated signal as choosing item 0 would, adding a second figure of that
    // type.
    form->FigureComboBox()->activated(0);
    EXPECT_EQ(Editor().EditedFigures().Count(), 3);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form->DeleteFigureButton(), Qt::LeftButton);
    // With no figures left, the per-figure controls turn off but new frames can still be made.
    EXPECT_EQ(Editor().EditedFigures().Count(), 0);
    EXPECT_FALSE(form->DeleteFigureButton()->isEnabled());
    EXPECT_FALSE(form->ScaleSpinEdit()->isEnabled());
    EXPECT_TRUE(form->NextFrameButton()->isEnabled());
}

TEST_F(MainFormTest, ScaleEditChangesTheFigureButNotWhenTheWindowShowsAnotherFigure)
{
    form->ScaleSpinEdit()->setValue(150);
    EXPECT_FLOAT_EQ(Editor().EditedFigures()[0].Scale, 1.5f);
    QTest::keyClick(form->FigureComboBox(), Qt::Key_Return);
    // The scale field follows the current figure: the new figure shows 100 while figure 0 keeps
    // 1.5.
    EXPECT_EQ(form->ScaleSpinEdit()->value(), 100);
    EXPECT_FLOAT_EQ(Editor().EditedFigures()[0].Scale, 1.5f);
    EXPECT_FLOAT_EQ(Editor().EditedFigures()[1].Scale, 1.0f);
}

TEST_F(MainFormTest, WheelAnywhereInTheWindowChangesTheCurrentFigure)
{
    QTest::keyClick(form->FigureComboBox(), Qt::Key_Return);
    ASSERT_EQ(Editor().CurrentFigure(), 1);
    // An angle delta of -120 is one notch towards the user, sent over the scale field; current
    // figure 1 becomes 0 while the field's value stays put.
    QWheelEvent wheel(QPointF(5, 5), form->ScaleSpinEdit()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form->ScaleSpinEdit(), &wheel);
    EXPECT_EQ(Editor().CurrentFigure(), 0);
    EXPECT_EQ(form->ScaleSpinEdit()->value(), 100);  // the spin edit itself did not scroll
}

TEST_F(MainFormTest, PlayDisablesEditingAndStopRestoresIt)
{
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    QTest::mouseClick(form->PlayButton(), Qt::LeftButton);
    EXPECT_TRUE(form->Timer1()->isActive());
    EXPECT_FALSE(form->EditImage()->isEnabled());
    EXPECT_FALSE(form->NextFrameButton()->isEnabled());
    EXPECT_FALSE(form->RepeatSpinEdit()->isEnabled());
    EXPECT_FALSE(form->FlipButton()->isEnabled());
    EXPECT_TRUE(form->FigureComboBox()->isEnabled());
    form->RateScrollBar()->setValue(10);
    // The timer interval follows the rate bar while playing, here 10 ms.
    EXPECT_EQ(form->Timer1()->interval(), 10);
    QTest::mouseClick(form->StopButton(), Qt::LeftButton);
    EXPECT_FALSE(form->Timer1()->isActive());
    EXPECT_TRUE(form->EditImage()->isEnabled());
    EXPECT_TRUE(form->FlipButton()->isEnabled());
    // After stop the editor is back on the frame after the one stored, frame 2.
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 2");
}

TEST_F(MainFormTest, OptionsDialogWithAndWithoutStoredFrames)
{
    TOptionsForm options(Editor(), form.get());
    // The dialog must be registered before the action triggers it.
    form->SetOptionsForm(&options);
    form->OptionsAction()->trigger();
    EXPECT_EQ(options.windowTitle(), "OptionsForm");
    EXPECT_EQ(options.SpinEditWidth()->value(), 505);
    options.SpinEditWidth()->setValue(300);
    options.SpinEditHeight()->setValue(200);
    QTest::mouseClick(options.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    EXPECT_EQ(form->EditImage()->size(), QSize(300, 200));
    // Handle 0 is at the centre of the new 300 by 200 canvas.
    EXPECT_EQ(HandleOnCanvas(0, 0), QPoint(150, 100));

    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    form->Options1Click();
    options.SpinEditWidth()->setValue(400);
    options.RepBitmapCheckBox()->setChecked(false);
    // Queued for the dimension question, which is asked now that a frame is stored. No keeps the
    // width at 300, while the bitmap choice still changes.
    ui.AnswerNo();
    options.BitBtn1Click();
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::DimensionQuestion});
    EXPECT_EQ(Editor().Project().AnimationWidth, 300);
    EXPECT_FALSE(Editor().Project().SaveRepeatedFramesAsBitmaps);
    // Values typed but not confirmed are replaced when the dialog comes back.
    form->Options1Click();
    // Reactivating refills the fields from the project, so 300 replaces the unconfirmed 400.
    options.FormActivate();
    EXPECT_EQ(options.SpinEditWidth()->value(), 300);
    options.SpinEditWidth()->setValue(600);
    QTest::mouseClick(options.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(Editor().Project().AnimationWidth, 300);
}

TEST_F(MainFormTest, ReadMeIsOpenedWhenPresentAndReportedWhenMissing)
{
    form->ViewReadMeAction()->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{"ReadMe file not found in executable folder"});
    QFile readMe(folder.filePath("ReadMe.txt"));
    ASSERT_TRUE(readMe.open(QIODevice::WriteOnly));
    // An empty ReadMe is enough; the second trigger opens its path instead of reporting it
    // missing.
    readMe.close();
    form->ViewReadMeAction()->trigger();
    EXPECT_EQ(ui.Opened(), QStringList{folder.filePath("ReadMe.txt")});
}

TEST_F(MainFormTest, AboutBoxShowsTheVersionAndOpensTheCreditLink)
{
    TAboutBox about(ui, form.get());
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.VersionLabel()->text(), "Version 3.1 Beta");
    QTest::mouseClick(about.WebsiteLabel(), Qt::LeftButton);
    // The click opens the address kept in the about box through the interaction; nothing reaches a
    // browser.
    EXPECT_EQ(ui.Opened(), QStringList{QString::fromLatin1(TAboutBox::WebsiteAddress)});
    // The credits name the licence and the libraries with theirs.
    QTest::mouseClick(about.CreditsButton(), Qt::LeftButton);
    ASSERT_EQ(ui.Messages().size(), 1);
    for (const char* name : {"GNU General Public License, version 3", "FFmpeg", "libwebp", "libimagequant"})
        EXPECT_TRUE(ui.Messages()[0].contains(QLatin1String(name))) << name;
}

TEST_F(MainFormTest, ClosingAsksTheSavePromptOnlyWhenUnsaved)
{
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    // The answer for the save question, asked because a frame was added; No lets the window close
    // without saving.
    ui.AnswerNo();
    EXPECT_TRUE(form->close());
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::SaveQuestion});
}

TEST_F(MainFormTest, OpenAnimationStartsInTheAnimationsFolderAndCancelDoesNothing)
{
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFile);
    form->OpenAnimationAction()->trigger();
    ASSERT_EQ(ui.Calls().size(), 1u);
    // The filter is written as description, bar, then pattern.
    EXPECT_EQ(ui.Calls()[0].Open.Filter, "Kelto File (*.klt)|*.klt");
    EXPECT_EQ(ui.Calls()[0].Open.InitialFolder, folder.filePath("animations"));
    EXPECT_EQ(Editor().EditedFigures().Count(), 1);

    // A file that is not a project is reported in a message box; nothing changes.
    QFile junk(folder.filePath("junk.klt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("junk");
    junk.close();
    // The four bytes are not a project, so opening them must leave the single figure in place.
    ui.AnswerOpen(folder.filePath("junk.klt"));
    form->OpenAnimation1Click();
    EXPECT_EQ(ui.Messages().size(), 1);
    EXPECT_EQ(Editor().EditedFigures().Count(), 1);
}

TEST_F(MainFormTest, EditMenuUndoesAndRedoesWithItsShortcutsAndNamesTheStep)
{
    QStringList menus;
    for (QAction* menu : form->menuBar()->actions())
        menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "F&rames", "&Options", "&Help"}));
    EXPECT_EQ(form->UndoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_EQ(form->RedoAction()->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    EXPECT_FALSE(form->RedoAction()->isEnabled());
    EXPECT_EQ(form->UndoAction()->text(), "Undo");

    // A drag of many moves is one step.
    const TFigures before = Editor().EditedFigures();
    const QPoint hand = HandleOnCanvas(0, 5);
    QTest::mousePress(form->EditImage(), Qt::LeftButton, {}, hand);
    // Five moves of (8, 5) each end at (40, 25) from the hand, and the whole drag must undo as one
    // step.
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(form->EditImage(), hand + QPoint(8 * i, 5 * i));
    QTest::mouseRelease(form->EditImage(), Qt::LeftButton, {}, hand + QPoint(40, 25));
    const TFigures dragged = Editor().EditedFigures();
    ASSERT_FALSE(dragged == before);
    EXPECT_TRUE(form->UndoAction()->isEnabled());
    EXPECT_EQ(form->UndoAction()->text(), "Undo Move Figure");

    // Shortcuts go to the active window only, so the key presses below need it active.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Editor().EditedFigures() == before);
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    EXPECT_EQ(form->RedoAction()->text(), "Redo Move Figure");
    QTest::keyClick(form.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(Editor().EditedFigures() == dragged);
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Shift+Z is the other redo shortcut; after an undo it must restore the dragged figures.
    QTest::keyClick(form.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Editor().EditedFigures() == dragged);

    // A value typed into the scale field is one step once it is committed.
    form->ScaleSpinEdit()->setFocus();
    form->ScaleSpinEdit()->selectAll();
    QTest::keyClicks(form->ScaleSpinEdit(), "250");
    QTest::keyClick(form->ScaleSpinEdit(), Qt::Key_Return);
    // Typed 250 percent is committed on Return as a scale of 2.5.
    EXPECT_EQ(Editor().EditedFigures()[0].Scale, 2.5f);
    EXPECT_EQ(form->UndoAction()->text(), "Undo Scale Figure");
    // The field keeps the focus; the keys still undo the project, not the field's text.
    QTest::keyClick(form->ScaleSpinEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Editor().EditedFigures()[0].Scale, 1.0f);
    EXPECT_EQ(form->ScaleSpinEdit()->value(), 100);
    // Only the scale step was undone; the drag before it is next on the stack.
    EXPECT_EQ(form->UndoAction()->text(), "Undo Move Figure");

    // Playback disables both.
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    // Playback is entered here after storing a frame, as in the play test above.
    QTest::mouseClick(form->PlayButton(), Qt::LeftButton);
    EXPECT_FALSE(form->UndoAction()->isEnabled());
    QTest::mouseClick(form->StopButton(), Qt::LeftButton);
    EXPECT_TRUE(form->UndoAction()->isEnabled());
}

TEST_F(MainFormTest, OpenAnimationAsksTheSaveQuestionAfterTheDialogAndBeforeReplacing)
{
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    // Written beside the editor: its own project stays a new one, whose first save asks for a name.
    SaveProject(Editor().Project(), folder.filePath("two"));
    QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);

    // Queued in the order the calls must come: the file to open, Yes to save the current project,
    // then its new file name.
    ui.AnswerOpen(folder.filePath("two.klt"));
    ui.AnswerYes();
    ui.AnswerSave(folder.filePath("three.klt"));
    form->OpenAnimationAction()->trigger();
    using Kind = TScriptedInteraction::TCallKind;
    ASSERT_EQ(ui.Calls().size(), 3u);
    EXPECT_EQ(ui.Calls()[0].Kind, Kind::OpenFile);
    EXPECT_EQ(ui.Calls()[1].Kind, Kind::Question);
    EXPECT_EQ(ui.Calls()[1].Text, TEditor::SaveQuestion);
    EXPECT_EQ(ui.Calls()[2].Kind, Kind::SaveFile);
    // The opened file held the two frames stored before it was written, so the editor now edits
    // frame 3.
    EXPECT_EQ(Editor().FrameCount(), 2);
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 3");

    // The project that was open went to the chosen file with its three frames.
    ui.ClearCalls();
    ui.AnswerOpen(folder.filePath("three.klt"));
    form->OpenAnimationAction()->trigger();
    // The project just saved is unchanged, so only the file dialog is called.
    EXPECT_EQ(ui.Calls().size(), 1u);  // nothing unsaved now: no question
    EXPECT_EQ(Editor().FrameCount(), 3);
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 4");
}

TEST_F(MainFormTest, ALongAnimationOpensWithOnlyTheVisibleThumbnailsMadeAndScrollsToTheRest)
{
    // Each frame shifts its figure by i % 100 and has a repeat count of i + 1.
    constexpr int Frames = 300;
    {
        TProject stored;
        for (int i = 0; i < Frames; ++i) {
            TFigures frame;
            frame.Items.push_back(stored.NewFigure(TFigureTypeList::StickmanSlot));
            frame[0].MoveBy(TFloatPoint{0, static_cast<float>(i % 100)});
            stored.AppendFrame(frame, static_cast<uint16_t>(i + 1));
        }
        SaveProject(stored, folder.filePath("long"));
    }
    ui.AnswerOpen(folder.filePath("long.klt"));
    form->OpenAnimation1Click();
    // Lets the window run the layout and scrolling work queued by the open before the strip is
    // measured.
    QApplication::processEvents();
    QApplication::processEvents();

    // The whole strip's range is there at once, and the strip shows its end.
    QScrollBar* bar = form->ScrollBox1()->horizontalScrollBar();
    const int pitch = 65 + 3;
    const int viewport = form->ScrollBox1()->viewport()->width();
    // Up to the end-frame box after the last thumbnail: 3 + 299 * 68 + 65 + 1 + 70.
    EXPECT_EQ(bar->maximum(), 3 + (Frames - 1) * pitch + 65 + 1 + 70 - viewport);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Made: the visible thumbnails and at most one visible width on either side.
    const TThumbnailCache& thumbnails = Editor().Thumbnails();
    const int firstVisible = bar->value() / pitch;
    // Two more than fit, for part-shown thumbnails at the edges; e.g. a 500 pixel viewport gives 7
    // + 2 = 9, so at most 27 renders.
    const int visibleCount = viewport / pitch + 2;
    EXPECT_TRUE(thumbnails.Holds(Frames - 1));
    EXPECT_TRUE(thumbnails.Holds(firstVisible + 1));
    EXPECT_LE(thumbnails.RenderCount(), 3 * visibleCount);
    // Frames more than a visible width plus one left of the view must never have been made.
    for (int i = 0; i < firstVisible - visibleCount - 1; ++i)
        ASSERT_FALSE(thumbnails.Holds(i)) << i;

    bar->setValue(0);
    QApplication::processEvents();
    EXPECT_TRUE(thumbnails.Holds(0));
    // Frame 150 lies far from both ends the strip has shown, so it was not made.
    EXPECT_FALSE(thumbnails.Holds(Frames / 2));

    // A late thumbnail: scrolled into view and clicked where it is drawn.
    const int late = Frames - 3;
    // Puts thumbnail 297 fifty pixels inside the left edge of the view.
    bar->setValue(Editor().ThumbnailRect(late).left() - 50);
    QApplication::processEvents();
    TTimelineStrip* strip = form->TimelineStrip();
    QTest::mouseClick(strip, Qt::LeftButton, {}, Editor().ThumbnailRect(late).center());
    EXPECT_EQ(Editor().EditedFrame(), late);
    EXPECT_EQ(form->FrameLabel()->text(), QStringLiteral("Frame %1").arg(late + 1));
    // Frame 297 was stored with a repeat count of 298.
    EXPECT_EQ(form->RepeatSpinEdit()->value(), late + 1);
    EXPECT_EQ(form->Bevel1()->geometry().left(), Editor().ThumbnailRect(late).left() - 2);
}

TEST_F(MainFormTest, TheThumbnailContextMenuActsOnTheFrameItWasOpenedOn)
{
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    TTimelineStrip* strip = form->TimelineStrip();
    // (69, 20) is in the gap between frames 0 and 1.
    QContextMenuEvent onGap(QContextMenuEvent::Mouse, QPoint(69, 20), strip->mapToGlobal(QPoint(69, 20)));
    QApplication::sendEvent(strip, &onGap);
    EXPECT_EQ(Editor().PopupFrame(), 0);  // unchanged: the gap is no thumbnail
    const QPoint onSecond = Editor().ThumbnailRect(1).center();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, onSecond, strip->mapToGlobal(onSecond));
    QApplication::sendEvent(strip, &menu);
    EXPECT_EQ(Editor().PopupFrame(), 1);
    // Closes any popup still open once the event loop next runs, so the trigger below does not
    // wait on it.
    QTimer::singleShot(0, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    form->DeleteFrameAction()->trigger();
    // Four frames were stored, and the one the menu was opened on is deleted.
    EXPECT_EQ(Editor().FrameCount(), 2);
}

}  // namespace

// Every caption of the dialogs fits its control in the dialog's font, whatever size the
// desktop's font has: the dialog grows with its content, and no control leaves the dialog.
TEST(DialogCaptions, FitTheFontAtEverySize)
{
    EnsureTestApplication();
    const QFont original = QApplication::font();
    // A size of 0 keeps the desktop's own font; the others set its point size.
    for (const int points : {0, 9, 14, 24}) {
        QFont font = original;
        if (points > 0)
            font.setPointSize(points);
        QApplication::setFont(font);
        TScriptedInteraction ui;
        TEditor editor(ui);
        TOptionsForm options(editor);
        TProgressForm progress;
        TGifOptionsForm gifOptions(progress);
        TAboutBox about(ui);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&options, &gifOptions, &progress, &about})
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                // The test expects a ratio of 1.0 for every control, meaning its text fits.
                EXPECT_EQ(TextOverflow(control), 1.0) << points << " pt: " << dialog->windowTitle().toStdString()
                                                      << " " << control->metaObject()->className();
                // The parts of a spin box are laid out by the spin box itself.
                if (!control->parentWidget()->inherits("QAbstractSpinBox")) {
                    EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
                        << points << " pt: " << dialog->windowTitle().toStdString() << " "
                        << control->metaObject()->className();
                }
            }
    }
    // Puts the original font back so later tests lay out with it.
    QApplication::setFont(original);
}
