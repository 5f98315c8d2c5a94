// The timeline's "Insert In-betweens..." item with its dialog, and the onion skin options.

#include "windows/CanvasView.h"
#include "editor/Editor.h"
#include "windows/InBetweensForm.h"
#include "windows/MainForm.h"
#include "windows/OptionsForm.h"
#include "editor/Settings.h"
#include "windows/TimelineStrip.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Tests here reuse form, ui, folder and Editor() from the fixture, and drive the timeline with
// real events as a user would.
class TweenWindowTest : public MainWindowFixture {
protected:
    // A right-click on thumbnail `index`, as the mouse gives it.
    QMenu* RightClickThumbnail(int index)
    {
        TTimelineStrip* strip = form->TimelineStrip();
        // The point lies 10 pixels inside the thumbnail's top-left corner, so it falls within
        // thumbnail index's rectangle; a mouse-made context menu event carries both the
        // strip-local and the global position.
        const QPoint at = Editor().ThumbnailRect(index).topLeft() + QPoint(10, 10);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, strip->mapToGlobal(at));
        QApplication::sendEvent(strip, &event);
        // The menu is read back from the form after the event, and callers check that it became
        // visible.
        return form->FramePopupMenu();
    }

    void ClickMenuItem(QMenu* menu, QAction* action)
    {
        // Clicking the centre of the action's rectangle sends the press through the menu's own
        // mouse handling, so a disabled action does nothing.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    // Every TSettings opened on this path within one test reads the same file, which is how the
    // tests model a second run.
    QString SettingsPath() const { return folder.filePath(QStringLiteral("kelto.ini")); }

};

TEST_F(TweenWindowTest, TheTimelineMenuInsertsInBetweensThroughTheDialog)
{
    // After these clicks the project has three frames, as the count of 7 after adding 4 shows
    // below.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    QMenu* menu = RightClickThumbnail(0);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->actions().contains(form->InsertInBetweensAction()));
    EXPECT_EQ(form->InsertInBetweensAction()->text(), "Insert In-betweens...");
    ASSERT_TRUE(form->InsertInBetweensAction()->isEnabled());
    // The scripted interaction holds the answer in advance, 4 frames with easing In, so the click
    // needs no dialog input.
    ui.AnswerInBetweens(4, TEasing::In);
    ClickMenuItem(menu, form->InsertInBetweensAction());

    // A single recorded call shows the dialog was asked once; 3 frames plus 4 in-betweens gives 7
    // frames and 7 thumbnails.
    EXPECT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(Editor().FrameCount(), 7);
    EXPECT_EQ(Editor().Thumbnails().Count(), 7);
    EXPECT_EQ(form->FrameLabel()->text(), "Frame 8");
}

TEST_F(TweenWindowTest, TheItemIsDisabledOnTheLastFrame)
{
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
    QMenu* menu = RightClickThumbnail(1);
    ASSERT_TRUE(menu->isVisible());
    // Thumbnail 1 is the last of two frames, so it has no successor; clicking the disabled item
    // asks nothing and keeps 2 frames.
    EXPECT_FALSE(form->InsertInBetweensAction()->isEnabled());
    ClickMenuItem(menu, form->InsertInBetweensAction());
    EXPECT_TRUE(ui.Calls().empty());
    EXPECT_EQ(Editor().FrameCount(), 2);
    menu->hide();
    // The first frame has a successor again.
    RightClickThumbnail(0);
    EXPECT_TRUE(form->InsertInBetweensAction()->isEnabled());
    form->FramePopupMenu()->hide();
}

TEST_F(TweenWindowTest, TheInBetweensChoiceIsOfferedAgainInTheNextRun)
{
    {
        // The inner block destroys this TSettings before the second form opens the same file.
        TSettings settings(SettingsPath());
        form->SetSettings(&settings);
        QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
        QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton);
        ui.AnswerInBetweens(7, TEasing::Out);
        ClickMenuItem(RightClickThumbnail(0), form->InsertInBetweensAction());
        ASSERT_EQ(Editor().FrameCount(), 9);
        // Cleared before the block ends, since settings is destroyed there while form lives on.
        form->SetSettings(nullptr);
    }
    TScriptedInteraction otherUi;
    // A fresh form with its own interaction stands for the next run and sees only what the file
    // holds: count 7, easing Out.
    TMainForm next(&otherUi);
    TSettings settings(SettingsPath());
    next.SetSettings(&settings);
    EXPECT_EQ(next.Editor().InBetweenChoice().Count, 7);
    EXPECT_EQ(next.Editor().InBetweenChoice().Easing, TEasing::Out);
}

TEST(InBetweensForm, ShowsTheStartingValuesAndReturnsWhatWasChosen)
{
    EnsureTestApplication();
    TInBetweensForm dialog(TInteraction::TInBetweenChoice{5, TEasing::Out});
    EXPECT_EQ(dialog.CountSpinEdit()->value(), 5);
    EXPECT_EQ(dialog.EasingComboBox()->currentText(), "Ease out");
    EXPECT_EQ(dialog.CountSpinEdit()->minimum(), 1);
    EXPECT_EQ(dialog.CountSpinEdit()->maximum(), 100);
    dialog.open();
    // Selecting first makes the typed "12" replace 5 instead of joining it.
    dialog.CountSpinEdit()->selectAll();
    QTest::keyClicks(dialog.CountSpinEdit(), "12");
    // One Down from "Ease out" moves to the next entry, which the test expects to be InOut.
    QTest::keyClick(dialog.EasingComboBox(), Qt::Key_Down);
    QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Choice().Count, 12);
    EXPECT_EQ(dialog.Choice().Easing, TEasing::InOut);
}

TEST_F(TweenWindowTest, OnionSkinOptionsApplyAndAreKeptBetweenRuns)
{
    {
        TSettings settings(SettingsPath());
        form->SetSettings(&settings);
        // With a new settings file the onion skin starts at one previous frame and no next frame.
        EXPECT_EQ(Editor().OnionSkin(), (TOnionSkin{1, false}));
        TOptionsForm options(Editor(), form.get());
        form->SetOptionsForm(&options);
        form->OptionsAction()->trigger();
        EXPECT_EQ(options.OnionSpinEdit()->value(), 1);
        EXPECT_EQ(options.OnionSpinEdit()->maximum(), 5);
        EXPECT_FALSE(options.NextFrameCheckBox()->isChecked());
        options.OnionSpinEdit()->setValue(3);
        // The click turns the unchecked box on, so Ok applies {3, true}.
        QTest::mouseClick(options.NextFrameCheckBox(), Qt::LeftButton);
        QTest::mouseClick(options.OkButton(), Qt::LeftButton);
        EXPECT_EQ(Editor().OnionSkin(), (TOnionSkin{3, true}));
        form->SetOptionsForm(nullptr);
        form->SetSettings(nullptr);
    }
    // The next run reads them back.
    TScriptedInteraction otherUi;
    TMainForm next(&otherUi);
    TSettings settings(SettingsPath());
    next.SetSettings(&settings);
    EXPECT_EQ(next.Editor().OnionSkin(), (TOnionSkin{3, true}));

    // A value out of range reads as the default.
    settings.Set(QStringLiteral("OnionSkin/PreviousFrames"), 9);
    EXPECT_EQ(ReadOnionSkin(settings).PreviousFrames, 1);
}

}  // namespace
