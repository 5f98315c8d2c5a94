/*
 * Tests exporting the animation. SaveAnimation takes the editor, the GIF options dialog, the newer
 * formats' option dialogs and the progress window. It asks the scripted interaction for a path and
 * a filter index, shows a modal options dialog for formats that have one, and writes the file or
 * files. Modal dialogs run their own event loop, so the fixture arms zero-delay timers before Save
 * that act inside the dialog. Save fails the test if the wrong dialog appears or one stays open
 * past a deadline. Cancel is tested by queueing a click on the progress window's button once the
 * bar reaches a chosen value.
 */
#include "support/EditorFixture.h"

#include "windows/ExportOptionsForms.h"
#include "windows/GifOptionsForm.h"
#include "windows/MainForm.h"
#include "windows/ProgressForm.h"
#include "windows/QtInteraction.h"
#include "windows/SaveAnimationCommand.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "project/ProjectFile.h"
#include "support/ProjectDataLimit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

class SaveAnimationTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        // The GIF tests check shrunken sizes against these dimensions, for example 120/2 = 60 and
        // 240/2 = 120.
        editor->SetDimensions(120, 240);
        editor->CenterFigure(0);
        // The progress window is created first because both sets of option dialogs are built with
        // a reference to it.
        progress = std::make_unique<TProgressForm>();
        gifOptions = std::make_unique<TGifOptionsForm>(*progress);
        otherOptions = std::make_unique<TExportOptionsForms>(*progress);
    }

    QString Path(const QString& name) const { return folder.filePath(name); }
    // Only files are listed, sorted by name, so tests can compare against a fixed list.
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    // `count` more stored frames with the repeat count; the figure moves a pixel between frames.
    void StoreFrames(int count, int repeat = 1)
    {
        // Each new frame is the stored copy offset by its own count. The third stored frame, for
        // example, moves 3 pixels while the edited figures stay put, so no two stored frames are
        // identical. The repeat count is written to the same stored frame.
        for (int i = 0; i < count; ++i) {
            editor->NextFrame();
            Project().Frames.back()[0].MoveBy({static_cast<float>(Project().FrameCount()), 0});
            Project().FrameRepeats.back() = static_cast<uint16_t>(repeat);
        }
    }

    // Runs `act` on the GIF options dialog once it is shown modally.
    void WhenGifOptionsShow(std::function<void(TGifOptionsForm&)> act)
    {
        // `act` runs on the fixture's GIF dialog, which lives as long as the fixture and so
        // outlasts the timer.
        WhenShown(*gifOptions, [this, act] { act(*gifOptions); });
    }

    // Runs `act` on an options dialog of the newer formats once it is shown modally.
    void WhenOptionsShow(TExportOptionsForm& form, std::function<void(TExportOptionsForm&)> act)
    {
        // The form is captured by reference; the forms are owned by the fixture, so the reference
        // stays valid while the timer can fire.
        WhenShown(form, [&form, act] { act(form); });
    }

    // Exports as the "Save Animation" command does. A dialog that is still open after
    // DialogDeadlineMs is closed and fails the test, and so does a dialog expected by
    // WhenShown that this export did not show: a wrong choice of dialog fails at once instead
    // of leaving a modal dialog that nobody closes.
    void Save()
    {
        QTimer deadline;
        deadline.setSingleShot(true);
        // On timeout, the modal dialog still open is closed after the failure is recorded, so its
        // event loop ends and SaveAnimation can return.
        QObject::connect(&deadline, &QTimer::timeout, [] {
            if (QWidget* open = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "the \"" << open->windowTitle().toStdString() << "\" dialog was still open after "
                              << DialogDeadlineMs << " ms";
                open->close();
            }
        });
        deadline.start(DialogDeadlineMs);
        // A zero-delay timer that is still active never fired, which means no event loop ran
        // during the export. The expected dialog therefore never opened.
        const auto checkExpected = [this] {
            for (const TExpectedDialog& expected : expectedDialogs)
                if (expected.Timer->isActive())
                    ADD_FAILURE() << "expected the \"" << expected.Title.toStdString() << "\" dialog, but it was not shown";
            // Clearing destroys the timers, so an expectation cannot fire during a later Save.
            expectedDialogs.clear();
        };
        // The check also runs when the export throws, and the exception is rethrown so
        // EXPECT_THROW can still see it.
        try {
            SaveAnimation(*editor, *gifOptions, *otherOptions, *progress);
        } catch (...) {
            checkExpected();
            throw;
        }
        checkExpected();
    }

    static constexpr int DialogDeadlineMs = 10000;

    QTemporaryDir folder;
    std::unique_ptr<TProgressForm> progress;
    std::unique_ptr<TGifOptionsForm> gifOptions;
    std::unique_ptr<TExportOptionsForms> otherOptions;

private:
    // Runs `act` once `dialog` is shown modally by the next Save(). Another dialog shown
    // instead is closed and fails the test.
    void WhenShown(QDialog& dialog, std::function<void()> act)
    {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // With the dialog as the context object, the connection is dropped if the dialog is
        // destroyed first.
        QObject::connect(timer.get(), &QTimer::timeout, &dialog, [&dialog, act] {
            if (dialog.isVisible()) {
                act();
                return;
            }
            // The timer fired inside some other modal loop. That dialog is named in the failure
            // and closed so Save does not hang.
            QWidget* shown = QApplication::activeModalWidget();
            ADD_FAILURE() << "expected the \"" << dialog.windowTitle().toStdString() << "\" dialog, but "
                          << (shown ? "the \"" + shown->windowTitle().toStdString() + "\" dialog was shown"
                                    : std::string("no dialog was shown"));
            if (shown)
                shown->close();
        });
        // A zero delay fires on the first pass of an event loop, which during Save is the loop of
        // the modal dialog being shown.
        timer->start(0);
        expectedDialogs.push_back(TExpectedDialog{std::move(timer), dialog.windowTitle()});
    }

    struct TExpectedDialog {
        std::unique_ptr<QTimer> Timer;
        QString Title;
    };
    std::vector<TExpectedDialog> expectedDialogs;
};

}  // namespace

TEST_F(SaveAnimationTest, NothingToSaveWithoutFrames)
{
    Save();
    EXPECT_EQ(ui.Messages(), QStringList{"You must create at least 1 frame before saving an animation"});
    // Only the message is shown; no save dialog is asked for.
    EXPECT_EQ(ui.Calls().size(), 1u);
}

TEST_F(SaveAnimationTest, ProjectIsSavedUnderTheBareName)
{
    StoreFrames(2);
    // Filter index 1 is the first type in SaveAnimationFilter, the project file.
    ui.AnswerSave(Path("walk.klt"), 1);
    Save();
    EXPECT_EQ(ui.Calls()[0].Save.Filter, SaveAnimationFilter);
    EXPECT_EQ(ui.Calls()[0].Save.DefaultExtension, "klt");
    EXPECT_EQ(Files(), QStringList{"walk.klt"});
    EXPECT_EQ(LoadProject(Path("walk.klt"), 50)->FrameCount(), 2);
    EXPECT_TRUE(editor->ProjectSaved());
}

TEST_F(SaveAnimationTest, AProjectTooLargeToOpenAgainIsNotSaved)
{
    StoreFrames(2);
    ui.AnswerSave(Path("walk.klt"), 1);
    Save();
    const QByteArray saved = ReadWholeFile(Path("walk.klt"));
    // The limit equals the saved size, so adding one frame pushes the project over it. The RAII
    // object lifts the limit when the test ends.
    TProjectDataLimit limit(ProjectData(Project()).size());  // what was saved, not one frame more
    StoreFrames(1);
    ui.AnswerSave(Path("walk.klt"), 1);
    ui.AnswerYes();  // replace it
    // The failure is reported rather than thrown. The file on disk keeps the earlier bytes, no
    // other file is left next to it, and the project stays unsaved.
    EXPECT_FALSE(RunReportingErrors(ui, [&] { Save(); }));
    EXPECT_EQ(ui.Messages(), QStringList{ProjectTooLargeMessage});
    EXPECT_EQ(ReadWholeFile(Path("walk.klt")), saved);
    EXPECT_EQ(Files(), QStringList{"walk.klt"});
    EXPECT_FALSE(editor->ProjectSaved());
}

TEST_F(SaveAnimationTest, NoToTheReplaceQuestionWritesNothing)
{
    StoreFrames(1);
    WriteFileAtomically(Path("walk.bmp"), "keep");
    // Index 3 is Bitmap; the existing "walk.bmp" triggers the replace question.
    ui.AnswerSave(Path("walk.bmp"), 3);
    ui.AnswerNo();
    Save();
    EXPECT_EQ(ui.Questions(), QStringList{ReplaceFileQuestion});
    EXPECT_EQ(Files(), QStringList{"walk.bmp"});
    EXPECT_EQ(ReadWholeFile(Path("walk.bmp")), QByteArray("keep"));
}

TEST_F(SaveAnimationTest, BitmapsGetNumbersAndRepeatCopies)
{
    StoreFrames(2, 1);
    // Two frames shown once and one shown three times. The third frame gets two extra copies, rep1
    // and rep2, beside walk2.
    StoreFrames(1, 3);
    ui.AnswerSave(Path("walk.bmp"), 3);
    Save();
    EXPECT_EQ(Files(), (QStringList{"walk0.bmp", "walk1.bmp", "walk2.bmp", "walk2rep1.bmp", "walk2rep2.bmp"}));
    EXPECT_FALSE(progress->isVisible());

    for (const QString& name : Files())
        QFile::remove(Path(name));
    Project().SaveRepeatedFramesAsBitmaps = false;
    // A name without an extension still gets ".bmp" from filter index 3. With repeated-frame
    // bitmaps turned off, only one file is written per frame.
    ui.AnswerSave(Path("walk"), 3);
    Save();
    EXPECT_EQ(Files(), (QStringList{"walk0.bmp", "walk1.bmp", "walk2.bmp"}));
}

TEST_F(SaveAnimationTest, GifIsWrittenOnlyAfterOkWithTheDialogsValues)
{
    StoreFrames(3, 2);
    ui.AnswerSave(Path("anim.gif"), 2);
    // Rejecting the GIF dialog ends the export before any file is created.
    WhenGifOptionsShow([](TGifOptionsForm& form) { form.reject(); });
    Save();
    EXPECT_TRUE(Files().isEmpty());

    ui.AnswerSave(Path("anim.gif"), 2);
    WhenGifOptionsShow([](TGifOptionsForm& form) {
        form.SpinEditDelay()->setValue(7);
        form.SpinEditShrink()->setValue(2);
        form.CheckBoxMerge()->setChecked(false);
        form.BitBtn1()->click();
    });
    Save();
    EXPECT_FALSE(gifOptions->isVisible());
    EXPECT_FALSE(progress->isVisible());
    ASSERT_EQ(Files(), QStringList{"anim.gif"});
    TGIFImage gif;
    gif.LoadFromFile(Path("anim.gif"));
    ASSERT_EQ(gif.FrameCount(), 3);
    EXPECT_EQ(gif.Header.Width, 60);
    EXPECT_EQ(gif.Header.Height, 120);
    // Each frame repeats twice, so the dialog's delay of 7 becomes 14 on the frame.
    EXPECT_EQ(gif.Frame(1).Delay(), 14);
    // With merging turned off, the second frame is expected to have no transparency.
    EXPECT_FALSE(gif.Frame(1).Transparent());

    // The values stay for the next export.
    EXPECT_EQ(gifOptions->Options().Delay, 7);
    EXPECT_EQ(gifOptions->Options().Shrink, 2);
    EXPECT_FALSE(gifOptions->Options().Merge);
    EXPECT_TRUE(gifOptions->Options().Palette);
}

TEST_F(SaveAnimationTest, ExactColoursChosenInTheDialogKeepAPickedColourAndStay)
{
    StoreFrames(2);
    for (TFigures& frame : Project().Frames)
        frame[0].Color = 0xD47F2A;  // $2A7FD4, between the web palette's colours
    ui.AnswerSave(Path("anim.gif"), 2);
    WhenGifOptionsShow([](TGifOptionsForm& form) {
        form.ComboBoxColours()->setFocus();
        // After the key press and the click on the dither box, the test expects the choice to be
        // Exact colours with dither off. The written palette must then hold the figure's colour
        // unchanged.
        QTest::keyClick(form.ComboBoxColours(), Qt::Key_Down);
        EXPECT_TRUE(form.CheckBoxDither()->isEnabled());
        QTest::mouseClick(form.CheckBoxDither(), Qt::LeftButton, {}, QPoint(4, 8));
        QTest::mouseClick(form.BitBtn1(), Qt::LeftButton);
    });
    Save();
    ASSERT_EQ(Files(), QStringList{"anim.gif"});
    TGIFImage gif;
    gif.LoadFromFile(Path("anim.gif"));
    const std::vector<TGIFColor>& table = gif.GlobalColorMap().Colors();
    EXPECT_NE(std::find(table.begin(), table.end(), TGIFColor{0x2A, 0x7F, 0xD4}), table.end());

    EXPECT_EQ(gifOptions->Options().Colors, TGifColors::Exact);
    EXPECT_FALSE(gifOptions->Options().Dither);
    EXPECT_EQ(gifOptions->ComboBoxColours()->currentText(), "Exact colours");
}

TEST_F(SaveAnimationTest, TheLargestDelayAndShrinkCanBeTypedIntoTheDialog)
{
    StoreFrames(2);
    ui.AnswerSave(Path("anim.gif"), 2);
    WhenGifOptionsShow([](TGifOptionsForm& form) {
        // Ctrl+A selects the current text so the typed digits replace it instead of adding to it.
        for (auto [edit, text] : {std::pair{form.SpinEditDelay(), "1000000"}, {form.SpinEditShrink(), "9"}}) {
            edit->setFocus();
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        QTest::mouseClick(form.BitBtn1(), Qt::LeftButton);
    });
    Save();
    EXPECT_EQ(gifOptions->Options().Delay, 1000000);
    EXPECT_EQ(gifOptions->Options().Shrink, 9);
    ASSERT_EQ(Files(), QStringList{"anim.gif"});
    TGIFImage gif;
    gif.LoadFromFile(Path("anim.gif"));
    // The shrink of 9 truncates: 120/9 = 13 and 240/9 = 26.
    EXPECT_EQ(gif.Header.Width, 120 / 9);
    EXPECT_EQ(gif.Header.Height, 240 / 9);
    // A GIF frame delay is a 16-bit field, so the typed 1000000 is stored as its largest value,
    // 65535.
    EXPECT_EQ(gif.Frame(0).Delay(), 65535);
}

TEST_F(SaveAnimationTest, DialogStartsWithTheDefaults)
{
    const TGifOptions options = gifOptions->Options();
    // The delay of the preview's speed (a 50 ms tick: 5 hundredths) and exact colours.
    EXPECT_EQ(options.Delay, 5);
    EXPECT_EQ(options.Shrink, 1);
    EXPECT_TRUE(options.Merge && options.Crop && options.Palette);
    EXPECT_EQ(options.Colors, TGifColors::Exact);
    EXPECT_TRUE(options.Dither);
    EXPECT_TRUE(gifOptions->CheckBoxDither()->isEnabled());
    EXPECT_EQ(gifOptions->windowTitle(), "Gif Options");
    EXPECT_EQ(gifOptions->SpinEditDelay()->maximum(), 1000000);
    EXPECT_EQ(gifOptions->SpinEditShrink()->maximum(), 9);
    EXPECT_EQ(progress->windowTitle(), "Saving Animation");
}

TEST_F(SaveAnimationTest, CancelDuringFrameFiveWritesNothingAndALaterExportWorks)
{
    // The existing file must survive a cancelled export, so it is written before the export
    // starts.
    StoreFrames(10);
    WriteFileAtomically(Path("anim.gif"), "old");
    // The click arrives while frame 5 of 10 is being added: the bar shows 40 then.
    const QMetaObject::Connection clickAtFive =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress.get(), [this](int value) {
            if (value == 40)
                QMetaObject::invokeMethod(progress->BitBtn1(), &QPushButton::click, Qt::QueuedConnection);
        });
    ui.AnswerSave(Path("anim.gif"), 2);
    ui.AnswerYes();
    WhenGifOptionsShow([](TGifOptionsForm& form) { form.BitBtn1()->click(); });
    Save();
    QObject::disconnect(clickAtFive);

    EXPECT_TRUE(progress->ExportCancelled());
    // Cancelling resets the bar and hides the window. The old file stays, and no temporary file is
    // left beside it.
    EXPECT_EQ(progress->ProgressBar1()->value(), 0);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(Files(), QStringList{"anim.gif"});
    EXPECT_EQ(ReadWholeFile(Path("anim.gif")), QByteArray("old"));

    // A second export after a cancel must write all ten frames, so the cancelled state does not
    // carry over.
    ui.AnswerSave(Path("anim.gif"), 2);
    ui.AnswerYes();
    WhenGifOptionsShow([](TGifOptionsForm& form) { form.BitBtn1()->click(); });
    Save();
    TGIFImage gif;
    gif.LoadFromFile(Path("anim.gif"));
    EXPECT_EQ(gif.FrameCount(), 10);
}

TEST_F(SaveAnimationTest, ExportErrorIsThrownAfterTheDialogsClose)
{
    StoreFrames(2);
    ui.AnswerSave(Path("missing/anim.gif"), 2);
    WhenGifOptionsShow([](TGifOptionsForm& form) { form.BitBtn1()->click(); });
    // A folder that does not exist makes the write throw. By then both windows are hidden, and
    // nothing at all, not even a subfolder, was created.
    EXPECT_THROW(Save(), KeltoError);
    EXPECT_FALSE(gifOptions->isVisible());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(SaveAnimationTest, CancelStopsTheBitmapExportAfterTheCurrentFrame)
{
    StoreFrames(4);
    const QMetaObject::Connection clickAtTwo =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress.get(), [this](int value) {
            // The bar reads 25 with one of four frames done. The click lands while the second
            // frame is written, and that frame still completes, giving two files.
            if (value == 25)
                QMetaObject::invokeMethod(progress->BitBtn1(), &QPushButton::click, Qt::QueuedConnection);
        });
    ui.AnswerSave(Path("walk.bmp"), 3);
    Save();
    QObject::disconnect(clickAtTwo);
    EXPECT_EQ(Files(), (QStringList{"walk0.bmp", "walk1.bmp"}));
}

TEST(SaveAndLoadMenus, AreWiredInTheMainWindow)
{
    EnsureTestApplication();
    QTemporaryDir folder;
    TScriptedInteraction ui;
    TMainForm form(&ui);
    // Each loading and saving menu action starts out enabled in a new window.
    for (QAction* action : {form.SaveAnimationAction(), form.LoadBackgroundAction(), form.LoadFigureTypeAction(),
                            form.LoadSpriteAction()})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    form.SaveAnimationAction()->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{NoFramesMessage});
    // The window's cursor is back to an arrow after the no-frames message.
    EXPECT_EQ(form.ScrollBox2()->cursor().shape(), Qt::ArrowCursor);

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    WriteFileAtomically(folder.filePath("Ball.bmp"), WriteBmp(picture));
    ui.AnswerOpen(folder.filePath("Ball.bmp"));
    form.LoadSpriteAction()->trigger();
    // The sprite is named after its file, in lower case and without the extension.
    EXPECT_EQ(form.FigureComboBox()->currentText(), "ball");

    ui.AnswerOpen(folder.filePath("Ball.bmp"));
    ui.AnswerNo();
    ui.AnswerChoice(1);  // fit inside
    form.LoadBackgroundAction()->trigger();
    EXPECT_EQ(form.BackComboBox()->currentText(), "ball.bmp");

    form.SetProgramFolder(folder.path());
    // Cancelling the open dialog is enough to check where it starts: the "figures" folder under
    // the program folder.
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFiles);
    form.LoadFigureTypeAction()->trigger();
    EXPECT_EQ(ui.Calls().back().Open.InitialFolder, folder.filePath("figures"));
    // Every scripted answer was used, so each action asked exactly the questions scripted for it.
    EXPECT_TRUE(ui.ScriptFinished());
}

// --- the newer formats ------------------------------------------------------------------------

TEST_F(SaveAnimationTest, NewTypesFollowTheThreeOldOnes)
{
    // The position of a type in this string is its 1-based filter index: project 1, Gif 2, Bitmap
    // 3, MP4 4, WebM 5, Animated PNG 6, Animated WebP 7.
    EXPECT_EQ(SaveAnimationFilter, "Kelto File (*.klt)|*.klt|Gif (*.gif)|*.gif|Bitmap (*.bmp)|*.bmp|"
                                   "MP4 video (*.mp4)|*.mp4|WebM video (*.webm)|*.webm|"
                                   "Animated PNG (*.png)|*.png|Animated WebP (*.webp)|*.webp");
}

TEST_F(SaveAnimationTest, ATypedExtensionOfAnOfferedTypeChoosesThatType)
{
    struct Case {
        QString Typed;
        int FilterIndex;
        QString Written;
        TExportOptionsForm* Dialog;  // nullptr: no dialog of the newer formats
    };
    // An extension typed for an offered type wins over the selected filter, in any letter case
    // ("walk.MP4" gives "walk.mp4"). A bare name takes the filter's extension, and an extension
    // not offered is replaced by it ("walk.txt" with index 4 gives "walk.mp4").
    const std::vector<Case> cases = {
        {"walk.gif", 1, "walk.gif", nullptr},  // the GIF dialog
        {"walk.klt", 2, "walk.klt", nullptr},
        {"walk.webm", 1, "walk.webm", &otherOptions->WebM()},
        {"walk.png", 3, "walk.png", &otherOptions->Apng()},
        {"walk.MP4", 7, "walk.mp4", &otherOptions->Mp4()},
        {"walk", 7, "walk.webp", &otherOptions->WebP()},
        {"walk.txt", 4, "walk.mp4", &otherOptions->Mp4()},
    };
    StoreFrames(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        ui.AnswerSave(Path(c.Typed), c.FilterIndex);
        if (c.Written.endsWith(".gif"))
            WhenGifOptionsShow([](TGifOptionsForm& form) { form.BitBtn1()->click(); });
        if (c.Dialog)
            WhenOptionsShow(*c.Dialog, [](TExportOptionsForm& form) { form.OkButton()->click(); });
        Save();
        EXPECT_EQ(Files(), QStringList{c.Written});
        // Removing the file keeps the next case's Files() list down to the file it writes.
        QFile::remove(Path(c.Written));
    }
}

TEST_F(SaveAnimationTest, EachNewDialogKeepsItsValuesForTheNextExport)
{
    StoreFrames(3);
    ui.AnswerSave(Path("walk.webm"), 5);
    // The empty action only records that the WebM dialog must appear; the separate zero-delay
    // timer does the typing and the clicking.
    WhenOptionsShow(otherOptions->WebM(), [](TExportOptionsForm&) {});
    QTimer::singleShot(0, [this] {
        TVideoOptionsForm& form = otherOptions->WebM();
        QTest::keyClick(form.SpinEditQuality(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(form.SpinEditQuality(), "40");
        form.SpinEditFps()->setValue(12);
        QTest::mouseClick(form.OkButton(), Qt::LeftButton);
    });
    Save();
    EXPECT_EQ(Files(), QStringList{"walk.webm"});
    EXPECT_EQ(otherOptions->WebM().Options().Quality, 40);
    EXPECT_EQ(otherOptions->WebM().Options().Fps, 12);
    // The MP4 dialog has values of its own.
    EXPECT_EQ(otherOptions->Mp4().Options().Quality, TVideoOptions::DefaultQuality);
    // A frame rate of 0 is shown as "As played" in the MP4 dialog, which still holds its own
    // defaults.
    EXPECT_EQ(otherOptions->Mp4().Options().Fps, 0);
    EXPECT_EQ(otherOptions->Mp4().SpinEditFps()->text(), "As played");

    ui.AnswerSave(Path("walk.webp"), 7);
    QTimer::singleShot(0, [this] {
        TWebPOptionsForm& form = otherOptions->WebP();
        // The quality field is enabled only while Lossy is checked.
        EXPECT_FALSE(form.SpinEditQuality()->isEnabled());
        QTest::mouseClick(form.CheckBoxLossy(), Qt::LeftButton);
        EXPECT_TRUE(form.SpinEditQuality()->isEnabled());
        form.SpinEditQuality()->setValue(55);
        form.OkButton()->click();
    });
    Save();
    EXPECT_TRUE(otherOptions->WebP().Options().Lossy);
    EXPECT_EQ(otherOptions->WebP().Options().Quality, 55);

    // Cancel exports nothing and keeps the values.
    ui.AnswerSave(Path("walk.png"), 6);
    QTimer::singleShot(0, [this] {
        otherOptions->Apng().CheckBoxBest()->setChecked(true);
        otherOptions->Apng().CancelButton()->click();
    });
    Save();
    EXPECT_EQ(Files(), (QStringList{"walk.webm", "walk.webp"}));
    EXPECT_TRUE(otherOptions->Apng().Options().BestCompression);
}

TEST_F(SaveAnimationTest, OptionsRoundTripThroughTheDialogs)
{
    // Both ends of the ranges and a value between them must come back unchanged from each dialog.
    for (const TVideoOptions& options : {TVideoOptions{0, 0, {}}, TVideoOptions{100, 60, {}}, TVideoOptions{37, 9, {}}}) {
        otherOptions->Mp4().SetOptions(options);
        EXPECT_EQ(otherOptions->Mp4().Options().Quality, options.Quality);
        EXPECT_EQ(otherOptions->Mp4().Options().Fps, options.Fps);
    }
    for (const TWebPOptions& options : {TWebPOptions{true, 0, {}}, TWebPOptions{false, 100, {}}}) {
        otherOptions->WebP().SetOptions(options);
        EXPECT_EQ(otherOptions->WebP().Options().Lossy, options.Lossy);
        EXPECT_EQ(otherOptions->WebP().Options().Quality, options.Quality);
        EXPECT_EQ(otherOptions->WebP().SpinEditQuality()->isEnabled(), options.Lossy);
    }
    EXPECT_EQ(otherOptions->Mp4().windowTitle(), "MP4 Options");
    EXPECT_EQ(otherOptions->WebM().windowTitle(), "WebM Options");
    EXPECT_EQ(otherOptions->Apng().windowTitle(), "Animated PNG Options");
    EXPECT_EQ(otherOptions->WebP().windowTitle(), "Animated WebP Options");
}

TEST_F(SaveAnimationTest, CancelInTheProgressWindowLeavesTheOldVideo)
{
    StoreFrames(10);
    WriteFileAtomically(Path("anim.mp4"), "old");
    const QMetaObject::Connection clickAtFive =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress.get(), [this](int value) {
            // As in the GIF case, the queued click comes while frame 5 of 10 is added. The MP4
            // export must also leave the old file and close both windows.
            if (value == 40)
                QMetaObject::invokeMethod(progress->BitBtn1(), &QPushButton::click, Qt::QueuedConnection);
        });
    ui.AnswerSave(Path("anim.mp4"), 4);
    ui.AnswerYes();
    WhenOptionsShow(otherOptions->Mp4(), [](TExportOptionsForm& form) { form.OkButton()->click(); });
    Save();
    QObject::disconnect(clickAtFive);
    EXPECT_TRUE(progress->ExportCancelled());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(otherOptions->Mp4().isVisible());
    EXPECT_EQ(Files(), QStringList{"anim.mp4"});
    EXPECT_EQ(ReadWholeFile(Path("anim.mp4")), QByteArray("old"));
}

TEST_F(SaveAnimationTest, AnErrorOfANewFormatIsThrownAfterTheDialogsClose)
{
    StoreFrames(2);
    // The missing folder makes the WebP write throw after both windows have been hidden.
    ui.AnswerSave(Path("missing/anim.webp"), 7);
    WhenOptionsShow(otherOptions->WebP(), [](TExportOptionsForm& form) { form.OkButton()->click(); });
    EXPECT_THROW(Save(), KeltoError);
    EXPECT_FALSE(otherOptions->WebP().isVisible());
    EXPECT_FALSE(progress->isVisible());
}

// With Qt's own save dialog: a bare name gets the extension of the type left selected, so the
// typed-extension rule never mistakes "walk" with "WebM video" selected for a project.
TEST(QtSaveDialog, ANameWithoutExtensionGetsTheSelectedTypes)
{
    EnsureTestApplication();
    QTemporaryDir folder;
    TQtInteraction qt(nullptr);
    TInteraction::TSaveRequest request;
    request.Filter = SaveAnimationFilter;
    request.DefaultExtension = QStringLiteral("klt");
    request.InitialFolder = folder.path();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(types && name);
        types->setFocus();
        // Four steps down from the first type reach the fifth, WebM video, which the answer
        // reports as filter index 5.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(types, Qt::Key_Down);  // to "WebM video"
        name->setText(QStringLiteral("walk"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<TInteraction::TSaveAnswer> answer = qt.SaveFile(request);
    ASSERT_TRUE(answer);
    EXPECT_EQ(QFileInfo(answer->Path).fileName(), "walk.webm");
    EXPECT_EQ(answer->FilterIndex, 5);
}
