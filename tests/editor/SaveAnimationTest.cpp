/*
 * Exercises SaveAnimation, which writes the editor's stored frames as a project file, numbered
 * bitmaps or a GIF, together with its GIF options and progress dialogs. The fixture gives the
 * editor a 120×240 picture and builds the progress form first, because the options form is given
 * it. Each test scripts the file dialog and the questions through ui before calling Save. The
 * options dialog runs modally, so WhenGifOptionsShow queues any action on it before Save.
 * Cancelling is done by queuing a click when the progress bar reaches a chosen value.
 */
#include "EditorFixture.h"

#include "editor/GifOptionsForm.h"
#include "editor/MainForm.h"
#include "editor/ProgressForm.h"
#include "editor/SaveAnimation.h"
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "project/ProjectFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QProgressBar>
#include <QScrollArea>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class SaveAnimationTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        editor->SetDimensions(120, 240);
        editor->CenterFigure(0);
        progress = std::make_unique<TProgressForm>();
        gifOptions = std::make_unique<TGifOptionsForm>(*progress);
    }

    QString Path(const QString& name) const { return folder.filePath(name); }
    QStringList Files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    // `count` more stored frames with the repeat count; the figure moves a pixel between frames.
    void StoreFrames(int count, int repeat = 1)
    {
        for (int i = 0; i < count; ++i) {
            editor->NextFrame();
            // Figure 0 of the frame just stored moves by the frame count after the append: 1, then
            // 2, then 3 from an empty project.
            Project().Frames.back()[0].MoveBy({static_cast<float>(Project().FrameCount()), 0});
            Project().FrameRepeats.back() = static_cast<uint16_t>(repeat);
        }
    }

    // Runs `act` on the GIF options dialog once it is shown modally.
    void WhenGifOptionsShow(std::function<void(TGifOptionsForm&)> act)
    {
        // A zero-delay singleShot fires on the next event loop pass, which here is the dialog's
        // modal loop, so this must be called before Save. With gifOptions as the context object,
        // the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, gifOptions.get(), [this, act] {
            ASSERT_TRUE(gifOptions->isVisible());
            act(*gifOptions);
        });
    }

    void Save() { SaveAnimation(*editor, *gifOptions, *progress); }

    QTemporaryDir folder;
    std::unique_ptr<TProgressForm> progress;
    std::unique_ptr<TGifOptionsForm> gifOptions;
};

}  // namespace

TEST_F(SaveAnimationTest, NothingToSaveWithoutFrames)
{
    Save();
    EXPECT_EQ(ui.Messages(), QStringList{"You must create at least 1 frame before saving an animation"});
    // The message is the only call; no file dialog opens when there are no frames.
    EXPECT_EQ(ui.Calls().size(), 1u);
}

TEST_F(SaveAnimationTest, ProjectIsSavedUnderTheBareName)
{
    StoreFrames(2);
    // The number given with each answer goes with the format: in these tests 1 goes with .klt, 2
    // with .gif and 3 with .bmp.
    ui.AnswerSave(Path("walk.klt"), 1);
    Save();
    EXPECT_EQ(ui.Calls()[0].Save.Filter, SaveAnimationFilter);
    EXPECT_EQ(ui.Calls()[0].Save.DefaultExtension, "klt");
    EXPECT_EQ(Files(), QStringList{"walk.klt"});
    EXPECT_EQ(LoadProject(Path("walk.klt"), 50)->FrameCount(), 2);
    EXPECT_TRUE(editor->ProjectSaved());
}

TEST_F(SaveAnimationTest, NoToTheReplaceQuestionWritesNothing)
{
    StoreFrames(1);
    WriteFileAtomically(Path("walk.bmp"), "keep");
    ui.AnswerSave(Path("walk.bmp"), 3);
    // No answers the replace question, which is asked because walk.bmp already exists.
    ui.AnswerNo();
    Save();
    EXPECT_EQ(ui.Questions(), QStringList{ReplaceFileQuestion});
    EXPECT_EQ(Files(), QStringList{"walk.bmp"});
    EXPECT_EQ(ReadWholeFile(Path("walk.bmp")), QByteArray("keep"));
}

TEST_F(SaveAnimationTest, BitmapsGetNumbersAndRepeatCopies)
{
    StoreFrames(2, 1);
    StoreFrames(1, 3);
    ui.AnswerSave(Path("walk.bmp"), 3);
    Save();
    // Frame 2 has repeat 3, so besides walk2.bmp it gets 3 - 1 = 2 copies, rep1 and rep2. Files()
    // lists the names sorted.
    EXPECT_EQ(Files(), (QStringList{"walk0.bmp", "walk1.bmp", "walk2.bmp", "walk2rep1.bmp", "walk2rep2.bmp"}));
    EXPECT_FALSE(progress->isVisible());

    for (const QString& name : Files())
        QFile::remove(Path(name));
    Project().SaveRepeatedFramesAsBitmaps = false;
    // A name without an extension still gets .bmp from the chosen format. With repeated copies
    // turned off, each frame is written once.
    ui.AnswerSave(Path("walk"), 3);
    Save();
    EXPECT_EQ(Files(), (QStringList{"walk0.bmp", "walk1.bmp", "walk2.bmp"}));
}

TEST_F(SaveAnimationTest, GifIsWrittenOnlyAfterOkWithTheDialogsValues)
{
    StoreFrames(3, 2);
    ui.AnswerSave(Path("anim.gif"), 2);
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
    // The delay is scaled by the frame's repeat count, 7 × 2 = 14. The 60×120 size is 120×240
    // divided by the shrink of 2.
    EXPECT_EQ(gif.Frame(1).Delay(), 14);
    EXPECT_FALSE(gif.Frame(1).Transparent());

    // The values stay for the next export.
    EXPECT_EQ(gifOptions->Options().Delay, 7);
    EXPECT_EQ(gifOptions->Options().Shrink, 2);
    EXPECT_FALSE(gifOptions->Options().Merge);
    EXPECT_TRUE(gifOptions->Options().Palette);
}

TEST_F(SaveAnimationTest, TheLargestDelayAndShrinkCanBeTypedIntoTheDialog)
{
    StoreFrames(2);
    ui.AnswerSave(Path("anim.gif"), 2);
    WhenGifOptionsShow([](TGifOptionsForm& form) {
        // Ctrl+A selects the spin box text so the typed digits replace it. Typing, rather than
        // setValue, shows that the dialog accepts these largest values as entered.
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
    // Shrink 9 divides with truncation: 120/9 = 13 and 240/9 = 26.
    EXPECT_EQ(gif.Header.Width, 120 / 9);
    EXPECT_EQ(gif.Header.Height, 240 / 9);
    // A delay of 1000000 with repeat 1 is clamped to 65535, the largest value a GIF frame's 16-bit
    // delay field holds.
    EXPECT_EQ(gif.Frame(0).Delay(), 65535);
}

TEST_F(SaveAnimationTest, DialogStartsWithTheDefaults)
{
    const TGifOptions options = gifOptions->Options();
    EXPECT_EQ(options.Delay, 1);
    EXPECT_EQ(options.Shrink, 1);
    EXPECT_TRUE(options.Merge && options.Crop && options.Palette);
    EXPECT_EQ(gifOptions->windowTitle(), "Gif Options");
    EXPECT_EQ(gifOptions->SpinEditDelay()->maximum(), 1000000);
    EXPECT_EQ(gifOptions->SpinEditShrink()->maximum(), 9);
    EXPECT_EQ(progress->windowTitle(), "Saving Animation");
}

TEST_F(SaveAnimationTest, CancelDuringFrameFiveWritesNothingAndALaterExportWorks)
{
    StoreFrames(10);
    WriteFileAtomically(Path("anim.gif"), "old");
    // The click arrives while frame 5 of 10 is being added: the bar shows 40 then.
    const QMetaObject::Connection clickAtFive =
        QObject::connect(progress->ProgressBar1(), &QProgressBar::valueChanged, progress.get(), [this](int value) {
            // The click is queued rather than made at once, so it is taken while the export
            // processes events, as a user's click would be.
            if (value == 40)
                QMetaObject::invokeMethod(progress->BitBtn1(), &QPushButton::click, Qt::QueuedConnection);
        });
    ui.AnswerSave(Path("anim.gif"), 2);
    // Yes lets the export replace the existing anim.gif, whose old content must survive the
    // cancel.
    ui.AnswerYes();
    WhenGifOptionsShow([](TGifOptionsForm& form) { form.BitBtn1()->click(); });
    Save();
    // Disconnecting keeps this handler from cancelling the second export below.
    QObject::disconnect(clickAtFive);

    EXPECT_TRUE(progress->ExportCancelled());
    EXPECT_EQ(progress->ProgressBar1()->value(), 0);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(Files(), QStringList{"anim.gif"});
    EXPECT_EQ(ReadWholeFile(Path("anim.gif")), QByteArray("old"));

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
    // The write fails because the missing folder does not exist. The error leaves Save only after
    // both dialogs are hidden, and the folder stays empty, with no missing directory created.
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
            // 25 is a quarter of the four frames. The queued click is taken while the second
            // bitmap is written, that bitmap is finished, and no later frame is started. Bitmaps
            // already written stay, unlike the GIF.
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
    for (QAction* action : {form.SaveAnimationAction(), form.LoadBackgroundAction(), form.LoadFigureTypeAction(),
                            form.LoadSpriteAction()})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();

    form.SaveAnimationAction()->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{NoFramesMessage});
    EXPECT_EQ(form.ScrollBox2()->cursor().shape(), Qt::ArrowCursor);

    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    WriteFileAtomically(folder.filePath("Ball.bmp"), WriteBmp(picture));
    ui.AnswerOpen(folder.filePath("Ball.bmp"));
    form.LoadSpriteAction()->trigger();
    // The sprite's figure type is named after the file without its extension, lower-cased.
    EXPECT_EQ(form.FigureComboBox()->currentText(), "ball");

    ui.AnswerOpen(folder.filePath("Ball.bmp"));
    // No answers the one question the background load asks; the background is still listed, under
    // the lower-cased file name with its extension.
    ui.AnswerNo();
    form.LoadBackgroundAction()->trigger();
    EXPECT_EQ(form.BackComboBox()->currentText(), "ball.bmp");

    form.SetProgramFolder(folder.path());
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFiles);
    form.LoadFigureTypeAction()->trigger();
    // The figure type dialog opens in the figures subfolder of the program folder set just before.
    EXPECT_EQ(ui.Calls().back().Open.InitialFolder, folder.filePath("figures"));
    EXPECT_TRUE(ui.ScriptFinished());
}
