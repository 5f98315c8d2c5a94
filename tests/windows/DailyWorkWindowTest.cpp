// The main window's everyday file work: Save and Save As, the title with the project's name and
// the unsaved mark, and Cancel at the save question leaving everything as it was.
#include "core/FileIO.h"
#include "editor/Editor.h"
#include "editor/EditCanvas.h"
#include "editor/Loaders.h"
#include "export/Export.h"
#include "editor/Settings.h"
#include "images/BmpCodec.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "windows/FileCommands.h"
#include "windows/MainForm.h"
#include "windows/QtInteraction.h"
#include "windows/ReadMeWindow.h"
#include "windows/WindowPlace.h"
#include "support/MainWindowFixture.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <functional>

namespace {

using Kind = TScriptedInteraction::TCallKind;

// Runs each test against the main window that the base fixture builds. The scripted interaction
// `ui` answers every dialog, question and choice in the order the test queues the answers, and it
// records each call.
class DailyWorkWindowTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Stops here, so that a fatal failure in the base setup is not followed by calls on the
        // window.
        if (HasFatalFailure())
            return;
        form->activateWindow();
        // Qt fires window shortcuts only for the active window, and the tests send Ctrl+S and
        // Ctrl+Shift+S as key clicks, so the window must be active before any test runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // An unsaved project would ask at the end of the test.
        if (form && form->isVisible()) {
            // Queues a No for the save question that `close()` may ask, so the window closes
            // without writing anything.
            ui.AnswerNo();
            form->close();
        }
    }

    // Scans every call the scripted interaction has recorded so far. A test compares this count
    // before and after a command to learn whether that command showed a save dialog.
    int SaveDialogs() const
    {
        return static_cast<int>(std::count_if(ui.Calls().begin(), ui.Calls().end(),
                                               [](const auto& call) { return call.Kind == Kind::SaveFile; }));
    }
    // Adds a frame through the window, leaving the project unsaved.
    void Edit() { QTest::mouseClick(form->NextFrameButton(), Qt::LeftButton); }

};

// --- Save, Save As and the title ----------------------------------------------------------------

TEST_F(DailyWorkWindowTest, TitleShowsTheFileNameAndTheUnsavedMark)
{
    // `[*]` is Qt's placeholder for the unsaved mark. It shows only while `isWindowModified()` is
    // true.
    EXPECT_EQ(form->windowTitle(), "Untitled[*] - Kelto 3 Beta");
    EXPECT_FALSE(form->isWindowModified());
    Edit();
    EXPECT_TRUE(form->isWindowModified());

    // Save on a project with no name must ask for one. This queues the path that the dialog
    // returns, and that path's file name then goes into the title.
    ui.AnswerSave(folder.filePath("walk.klt"));
    form->SaveAction()->trigger();
    EXPECT_EQ(form->windowTitle(), "walk.klt[*] - Kelto 3 Beta");
    EXPECT_FALSE(form->isWindowModified());
    Edit();
    EXPECT_TRUE(form->isWindowModified());
    // Undo back to the saved state takes the mark away again.
    form->UndoAction()->trigger();
    EXPECT_FALSE(form->isWindowModified());
}

TEST_F(DailyWorkWindowTest, SaveAsksOnlyForANewProjectAndSaveAsAlways)
{
    const QString walk = folder.filePath("walk.klt");
    Edit();
    ui.AnswerSave(walk);
    // Ctrl+S triggers Save. The project has no name yet, so this Save shows the dialog, and
    // `SaveDialogs()` counts 1.
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(SaveDialogs(), 1);
    ASSERT_TRUE(QFileInfo::exists(walk));

    // Ctrl+S again writes the same file without a dialog.
    Edit();
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(SaveDialogs(), 1);
    // The two Edits stored two frames, so reading 2 back proves that the second Ctrl+S wrote the
    // file again without asking.
    EXPECT_EQ(LoadProject(walk, 50)->FrameCount(), 2);
    EXPECT_FALSE(form->isWindowModified());

    // Ctrl+Shift+S asks every time, and the project goes on under the new name.
    const QString run = folder.filePath("run.klt");
    ui.AnswerSave(run);
    QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Save As asks even though the project already has a name, so the count rises to 2.
    EXPECT_EQ(SaveDialogs(), 2);
    EXPECT_TRUE(QFileInfo::exists(run));
    EXPECT_EQ(form->windowTitle(), "run.klt[*] - Kelto 3 Beta");

    // A cancelled Save As writes nothing and keeps the name.
    Edit();
    // Queues Cancel for the next save-file dialog. The file on disk must still hold two frames,
    // and no message may appear, so a cancel is not reported as an error.
    ui.AnswerCancel(Kind::SaveFile);
    form->SaveAsAction()->trigger();
    EXPECT_EQ(form->windowTitle(), "run.klt[*] - Kelto 3 Beta");
    EXPECT_TRUE(form->isWindowModified());
    EXPECT_EQ(LoadProject(run, 50)->FrameCount(), 2);
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(DailyWorkWindowTest, SaveAnimationNoLongerTakesCtrlS)
{
    EXPECT_EQ(form->SaveAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(form->SaveAsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // Only Save holds Ctrl+S. The animation save has no key, so the two actions never compete for
    // it.
    EXPECT_TRUE(form->SaveAnimationAction()->shortcut().isEmpty());
    EXPECT_EQ(form->SaveAsAction()->text(), "Save As...");
}

TEST_F(DailyWorkWindowTest, SpeedBarShowsFramesASecondAsItMoves)
{
    // Each pair is a speed-bar value in milliseconds per frame and the label it must produce.
    // Frames per second are 1000 divided by the value, with at most one decimal and no trailing
    // ".0". For example, 7 gives 1000 / 7 = 142.857…, shown as "142.9"; 30 gives "33.3"; 50 gives
    // "20".
    const std::vector<std::pair<int, QString>> cases = {
        {50, "20 fps"}, {30, "33.3 fps"}, {100, "10 fps"}, {1, "1000 fps"}, {7, "142.9 fps"}};
    for (const auto& [tick, label] : cases) {
        form->RateScrollBar()->setValue(tick);
        EXPECT_EQ(form->RateLabel()->text(), label) << tick;
        EXPECT_TRUE(form->RateScrollBar()->toolTip().contains(QStringLiteral("(%1 ms a frame)").arg(tick))) << tick;
    }
    // Another speed is a change to save, and Undo's speed shows too.
    EXPECT_TRUE(form->isWindowModified());
    // Undo changes the editor's frame rate. Both the label and the bar must then follow the
    // editor's value rather than keep the last value set.
    form->UndoAction()->trigger();
    EXPECT_EQ(form->RateLabel()->text(), FramesPerSecondText(Editor().FrameRate()) + " fps");
    EXPECT_EQ(form->RateScrollBar()->value(), Editor().FrameRate());
}

// --- Cancel at the save question ----------------------------------------------------------------

TEST_F(DailyWorkWindowTest, CancelOnCloseKeepsTheWindowAndTheProject)
{
    Edit();
    Edit();
    // With Cancel at the save question, `close()` returns false, and the window, its frames and
    // the unsaved mark stay as they were.
    ui.AnswerCancel(Kind::Question);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Editor().FrameCount(), 2);
    EXPECT_TRUE(form->isWindowModified());

    // Exit asks again; Yes with a cancelled save dialog keeps the window too.
    ui.AnswerYes();
    // The two answers are used in order: Yes to the save question, then Cancel to the save-file
    // dialog that Yes opens for the unnamed project.
    ui.AnswerCancel(Kind::SaveFile);
    form->ExitAction()->trigger();
    EXPECT_TRUE(form->isVisible());
    // The close and the Exit each asked the editor's save question once.
    EXPECT_EQ(ui.Questions(), QStringList(2, TEditor::SaveQuestion));
}

TEST_F(DailyWorkWindowTest, CancelAbandonsNewOpenAndDroppedFiles)
{
    // A saved project with three frames, a picture, and then unsaved work of two frames.
    for (int i = 0; i < 3; ++i)
        Editor().NextFrame();
    // Saved under a name with no extension. The commands below open it as `three.klt`.
    Editor().SaveProject(folder.filePath("three"));
    const QString three = folder.filePath("three.klt");
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString sky = folder.filePath("sky.bmp");
    WriteFileAtomically(sky, WriteBmp(picture));
    // New starts an unnamed project. The two Edits that follow make the unsaved work that each
    // command in the table must leave untouched.
    form->NewAction()->trigger();
    Edit();
    Edit();
    const QStringList backgrounds = Editor().BackgroundNames();

    // Each command would replace the unsaved project or add to it, so each must ask the save
    // question first.
    const std::vector<std::pair<const char*, std::function<void()>>> commands = {
        {"New", [&] { form->NewAction()->trigger(); }},
        {"Open", [&] {
             // The Open command queues its own answers: the file to pick, then Cancel for the
             // question. The loop queues only a Cancel for the other commands.
             ui.AnswerOpen(three);
             ui.AnswerCancel(Kind::Question);
             form->OpenAnimationAction()->trigger();
         }},
        {"Open Recent", [&] { form->OpenRecent(three); }},
        {"drop", [&] { form->OpenFiles({three, sky}); }},
    };
    for (const auto& [name, command] : commands) {
        if (std::string(name) != "Open")
            ui.AnswerCancel(Kind::Question);
        command();
        // Every queued answer was used, which proves that each command really asked the question
        // before giving up.
        EXPECT_TRUE(ui.ScriptFinished()) << name;
        EXPECT_EQ(Editor().FrameCount(), 2) << name;
        // The name stays empty, so nothing was opened into the project. The background list below
        // shows that the dropped picture was not added either.
        EXPECT_TRUE(Editor().ProjectFileName().isEmpty()) << name;
        EXPECT_EQ(Editor().BackgroundNames(), backgrounds) << name;
        EXPECT_TRUE(form->isWindowModified()) << name;
    }
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('\n').toStdString();
}

TEST_F(DailyWorkWindowTest, ADroppedPngBecomesABackground)
{
    // The picture has exactly the animation's size, unlike the later test, where a picture of
    // another size brings up the fit question.
    QImage picture(Editor().Project().AnimationWidth, Editor().Project().AnimationHeight, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = folder.filePath("Sky.PNG");
    ASSERT_TRUE(picture.save(path, "PNG"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(folder.filePath("notes.txt"))});
    // `DroppedFiles` keeps only the files it can open from the drop data. The text file is left
    // out.
    EXPECT_EQ(TFileCommands::DroppedFiles(&data), QStringList{path});
    form->OpenFiles({path});
    // The background is listed under the lower-case file name, so "Sky.PNG" becomes "sky.png".
    EXPECT_TRUE(Editor().BackgroundNames().contains(QStringLiteral("sky.png")));
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('\n').toStdString();
}

// --- A background of another size ------------------------------------------------------------

TEST_F(DailyWorkWindowTest, ADroppedPictureOfAnotherSizeIsFittedAsChosen)
{
    Edit();  // a stored frame: the canvas keeps its size
    QImage picture(50, 100, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.filePath("tall.png");
    ASSERT_TRUE(picture.save(path, "PNG"));
    // Queues the fit choice as its number. The recorded call below shows that the loader's fit
    // question was the one asked.
    ui.AnswerChoice(static_cast<int>(TBackgroundFit::FitInside));
    form->OpenFiles({path});
    ASSERT_EQ(ui.Calls().back().Kind, Kind::Choice);
    EXPECT_EQ(ui.Calls().back().Text, TLoaders::FitQuestion);
    EXPECT_EQ(form->BackComboBox()->currentText(), "tall.png");
    const QImage shown = Editor().Canvas().Image();
    // Fitted whole: red down the middle, white margins left and right.
    EXPECT_EQ(shown.pixel(shown.width() / 2, 5) | 0xFF000000, 0xFFFF0000);
    EXPECT_EQ(shown.pixel(2, 5) | 0xFF000000, 0xFFFFFFFF);
}

// Qt's question: a button for each choice, Escape for Cancel.
TEST_F(DailyWorkWindowTest, TheChoiceQuestionAnswersTheButtonPressed)
{
    // Uses Qt's real dialogs, not the script, to check how buttons and Escape map to answers.
    TQtInteraction qt(form.get());
    const auto answer = [&](const std::function<void(QMessageBox&)>& press) {
        // `AskChoice` blocks in the message box's own event loop, so the press must come from a
        // zero-time timer. The timer polls up to 100 times at 20 ms each for the box to become the
        // active modal widget.
        QTimer::singleShot(0, [&] {
            for (int wait = 0; wait < 100 && !QApplication::activeModalWidget(); ++wait)
                QTest::qWait(20);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                press(*box);
        });
        // Returns the number of the button pressed, or no value when the box was cancelled.
        return qt.AskChoice(TLoaders::FitQuestion, TLoaders::FitChoices);
    };
    const auto click = [](const QString& caption) {
        return [caption](QMessageBox& box) {
            for (QAbstractButton* button : box.buttons())
                if (button->text() == caption)
                    button->click();
        };
    };
    // "Fit Inside" answers 1 and "Fill" answers 2. Escape, below, gives no value.
    EXPECT_EQ(answer(click("Fit Inside")).value_or(-1), 1);
    EXPECT_EQ(answer(click("Fill")).value_or(-1), 2);
    EXPECT_FALSE(answer([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }).has_value());
}

// --- The window's place between runs -----------------------------------------------------------

// Saving, restoring in a new window and saving again gives the same place: it does not creep.
TEST_F(DailyWorkWindowTest, WindowComesBackExactlyWhereItWas)
{
    TSettings settings(folder.filePath("place.ini"));
    const QRect place(137, 91, 900, 640);
    {
        // The first window lives only inside this block. Its place is saved before it is
        // destroyed, and the stored text is then read back from the settings.
        TMainForm first(&ui, nullptr, &settings);
        first.show();
        first.setGeometry(place);
        WindowPlace::Save(first, settings, QStringLiteral("MainWindow"));
    }
    const QString stored = settings.String(QStringLiteral("MainWindow/Rect"));
    // The place is stored as "x,y,width,height".
    EXPECT_EQ(stored, "137,91,900,640");
    // Three rounds of restore and save. Each must give back the same rectangle and the same text,
    // so any small shift per run would show up as a growing difference.
    for (int run = 0; run < 3; ++run) {
        TMainForm again(&ui, nullptr, &settings);
        again.show();
        EXPECT_EQ(again.geometry(), place) << run;
        WindowPlace::Save(again, settings, QStringLiteral("MainWindow"));
        EXPECT_EQ(settings.String(QStringLiteral("MainWindow/Rect")), stored) << run;
    }
}

TEST_F(DailyWorkWindowTest, AnImplausibleStoredPlaceIsIgnored)
{
    TSettings settings(folder.filePath("place.ini"));
    // The geometry of a window made with no settings. Every rejected stored text must fall back to
    // this size.
    const QRect made = TMainForm(&ui).geometry();
    // Empty text, too few fields, non-numbers, zero size, a negative width, a position far off to
    // the left and above, and a huge width.
    for (const char* text : {"", "1,2,3", "a,b,c,d", "10,10,0,0", "10,10,-5,300", "-100000,-100000,800,600",
                             "0,0,100000000,600"}) {
        settings.Set(QStringLiteral("MainWindow/Rect"), QString::fromLatin1(text));
        TMainForm again(&ui, nullptr, &settings);
        EXPECT_EQ(again.geometry().size(), made.size()) << text;
    }
}

// --- Help › "View ReadMe File" ----------------------------------------------------------------

TEST_F(DailyWorkWindowTest, ReadMeOpensInKeltosOwnWindowWhenTheDesktopCannot)
{
    const QString path = folder.filePath("ReadMe.txt");
    WriteFileAtomically(path, QByteArray("Kelto\n\nFile > Save (Ctrl+S)\n"));

    // With a program for text files the desktop shows it.
    form->ViewReadMeAction()->trigger();
    // `Opened()` records the paths handed to the desktop. When the desktop opens the file, no
    // window of Kelto's own is made.
    EXPECT_EQ(ui.Opened(), QStringList{path});
    EXPECT_EQ(form->ReadMeWindow(), nullptr);

    // When the desktop cannot open the file, Kelto shows it in its own read-only window.
    ui.SetDesktopOpens(false);
    form->ViewReadMeAction()->trigger();
    TReadMeWindow* window = form->ReadMeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->TextView()->isReadOnly());
    EXPECT_EQ(window->TextView()->toPlainText(), "Kelto\n\nFile > Save (Ctrl+S)\n");

    // Shown again after it was closed, with the file as it is now; never a second window.
    window->close();
    WriteFileAtomically(path, QByteArray("changed"));
    form->ViewReadMeAction()->trigger();
    // The same window object is reused. It reloads the file each time it is shown.
    EXPECT_EQ(form->ReadMeWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TextView()->toPlainText(), "changed");
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(DailyWorkWindowTest, ReadMeWindowShowsOnlyTheStartOfAHugeFile)
{
    const QString path = folder.filePath("ReadMe.txt");
    // Writes a file 4096 bytes longer than `MaxTextBytes`, all 'a'. Each byte is one character, so
    // the text shown must be exactly `MaxTextBytes` long.
    WriteFileAtomically(path, QByteArray(TReadMeWindow::MaxTextBytes + 4096, 'a'));
    ui.SetDesktopOpens(false);
    form->ViewReadMeAction()->trigger();
    ASSERT_NE(form->ReadMeWindow(), nullptr);
    EXPECT_EQ(form->ReadMeWindow()->TextView()->toPlainText().size(), TReadMeWindow::MaxTextBytes);
}

}  // namespace
