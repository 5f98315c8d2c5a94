/*
 * Tests creating, closing, opening and saving a project, and the options dialog, through the
 * EditorTest fixture and its scripted `ui`, which records each question and dialog and replays
 * answers queued beforehand. Each test queues answers such as AnswerYes, AnswerNo, AnswerSave and
 * AnswerCancel before the command that asks. It then checks the recorded calls along with the
 * editor's frames, figures and saved mark. Files go into a fixture-owned temporary folder, so each
 * test starts empty.
 */
#include "support/EditorFixture.h"

#include "project/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ProjectLifecycleTest : public EditorTest {
protected:
    // QTemporaryDir makes a unique folder when constructed and removes it with its contents when
    // destroyed, so no test sees another test's files.
    QTemporaryDir folder;
    QString PathOf(const QString& name) { return folder.filePath(name); }
};

TEST_F(ProjectLifecycleTest, ClosingRightAfterStartAsksNothing)
{
    // A fresh project has no changes, so closing it asks nothing.
    editor->CloseProject();
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(ProjectLifecycleTest, NoClosesWithoutSavingAndIsNotAskedAgain)
{
    // Storing a frame makes the project unsaved, which is what makes the save question appear
    // below.
    editor->NextFrame();
    // The answer is queued before the command, and the scripted interaction uses it when the
    // question is asked.
    ui.AnswerNo();
    editor->NewProject();
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::SaveQuestion});
    EXPECT_EQ(ui.Calls().front().QuestionKind, TInteraction::TQuestionKind::Warning);
    // After New there are no stored frames, one figure on the canvas, and the edited frame is
    // labelled as the first.
    EXPECT_EQ(editor->FrameCount(), 0);
    EXPECT_EQ(editor->EditedFigures().Count(), 1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
    // Neither this New nor the Close below finds anything unsaved, so the question count stays at
    // one.
    editor->NewProject();
    editor->CloseProject();
    EXPECT_EQ(ui.Questions().size(), 1);
}

TEST_F(ProjectLifecycleTest, YesSavesUnderTheChosenNameWithTheKeltoExtension)
{
    editor->NextFrame();
    ui.AnswerYes();
    // The name given ends in ".gif", but the file is written as "walk.klt" and nothing is written
    // under the given name.
    ui.AnswerSave(PathOf("walk.gif"));
    editor->CloseProject();
    // The save dialog comes last, after the question that led to it.
    const TScriptedInteraction::TCall& dialog = ui.Calls().back();
    EXPECT_EQ(dialog.Kind, TScriptedInteraction::TCallKind::SaveFile);
    EXPECT_EQ(dialog.Save.Filter, "Kelto File (*.klt)|*.klt");
    EXPECT_EQ(dialog.Save.DefaultExtension, "klt");
    EXPECT_TRUE(QFile::exists(PathOf("walk.klt")));
    EXPECT_FALSE(QFile::exists(PathOf("walk.gif")));
    EXPECT_TRUE(editor->ProjectSaved());

    // A longer extension stays and gets ".klt" behind it.
    editor->NewProject();
    editor->NextFrame();
    ui.AnswerYes();
    ui.AnswerSave(PathOf("walk.jpeg"));
    // This time New asks the question, so the save runs on the New path as well as the Close path.
    editor->NewProject();
    EXPECT_TRUE(QFile::exists(PathOf("walk.jpeg.klt")));
}

TEST_F(ProjectLifecycleTest, CancellingTheSaveDialogSavesNothingAndKeepsTheProject)
{
    editor->NextFrame();
    ui.AnswerYes();
    // The cancel applies only to the SaveFile call, so the Yes above still answers the question.
    ui.AnswerCancel(TScriptedInteraction::TCallKind::SaveFile);
    // NewProject returns false when it is called off.
    EXPECT_FALSE(editor->NewProject());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    EXPECT_EQ(editor->FrameCount(), 1);
}

TEST_F(ProjectLifecycleTest, AFailedSaveKeepsTheProjectAndItsUnsavedMark)
{
    editor->NextFrame();
    ui.AnswerYes();
    // The folder does not exist, so the write fails; the error leaves NewProject as an exception,
    // and the old project is not replaced.
    ui.AnswerSave(PathOf("no/such/folder/walk.klt"));
    EXPECT_ANY_THROW(editor->NewProject());
    EXPECT_EQ(editor->FrameCount(), 1);
    EXPECT_FALSE(editor->ProjectSaved());
}

TEST_F(ProjectLifecycleTest, TheSaveWritesBackTheEditedStoredFrame)
{
    editor->NextFrame();
    editor->FrameClick(0);
    // The Stickman's root starts at the centre of the 505 by 425 canvas, (252, 212). Moving it
    // changes stored frame 0 while it is being edited, and the save must write that change without
    // a new NextFrame.
    Drag(TPoint{252, 212}, {TPoint{100, 90}});
    // No extension is given, so the file is created as "edited.klt".
    editor->SaveProject(PathOf("edited"));
    editor->NewProject();
    editor->OpenProject(PathOf("edited.klt"));
    ASSERT_EQ(editor->FrameCount(), 1);
    EXPECT_EQ(Project().Frames[0][0].Root(), (TFloatPoint{100, 90}));
}

// Stored frames of an opened project hold no handles until edited; visiting one and leaving
// it unchanged is no step, and its handles answer the pointer.
TEST_F(ProjectLifecycleTest, AnOpenedFrameLeftUnchangedIsNoStepAndItsHandlesAnswer)
{
    editor->NextFrame();
    // The root moves before the second NextFrame, so stored frame 1 differs from frame 0.
    Drag(TPoint{252, 212}, {TPoint{300, 200}});
    editor->NextFrame();
    editor->SaveProject(PathOf("two"));
    editor->NewProject();
    editor->OpenProject(PathOf("two.klt"));
    // Opening a file starts with an empty history.
    ASSERT_FALSE(editor->CanUndo());

    // Visiting frames without changing them adds no undo step.
    editor->FrameClick(0);
    editor->FrameClick(1);
    editor->FrameClick(0);
    EXPECT_FALSE(editor->CanUndo());

    editor->FrameClick(1);
    // Frame 1 was stored with its root at (300, 200), so the press must land on a handle built
    // when the frame is visited.
    Drag(TPoint{300, 200}, {TPoint{200, 150}});
    EXPECT_EQ(Figure(0).Root(), (TFloatPoint{200, 150}));
    EXPECT_TRUE(editor->CanUndo());
}

TEST_F(ProjectLifecycleTest, OpeningShowsTheEndFrameAfterTheLastStoredFrame)
{
    editor->SetFrameRate(20);
    editor->NextFrame();
    Drag(TPoint{252, 212}, {TPoint{300, 212}});
    editor->NextFrame();
    editor->SaveProject(PathOf("two"));
    // Changing the speed after the save makes the project unsaved, hence the No below.
    editor->SetFrameRate(70);
    ui.AnswerNo();  // the speed is saved with the project
    editor->NewProject();

    editor->OpenProject(PathOf("two.klt"));
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_EQ(editor->Thumbnails().Count(), 2);
    // -1 is the end frame after the stored ones, so the label counts it as frame 3.
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{300, 212}));
    EXPECT_EQ(editor->FrameRate(), 20);
    EXPECT_TRUE(editor->ProjectSaved());
    // Thumbnails are 55 pixels high, and their width scales with the canvas: 505 * 55 / 425 is
    // 65.35, which gives 65.
    EXPECT_EQ(editor->Thumbnail(1).size(), QSize(65, 55));
}

TEST_F(ProjectLifecycleTest, OpeningOverUnsavedChangesAsksTheSaveQuestionFirst)
{
    editor->NextFrame();
    editor->NextFrame();
    editor->SaveProject(PathOf("two"));
    editor->NewProject();
    editor->NextFrame();

    // Yes: the open project (one frame) is written before the file's project replaces it.
    ui.AnswerYes();
    // The name is for saving the current project, which is written before two.klt is read.
    ui.AnswerSave(PathOf("one.klt"));
    editor->OpenProject(PathOf("two.klt"));
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::SaveQuestion});
    EXPECT_EQ(LoadProject(PathOf("one.klt"), 50)->FrameCount(), 1);
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_TRUE(editor->ProjectSaved());

    // No: nothing is written and the file is opened all the same.
    editor->NextFrame();
    ui.AnswerNo();
    editor->OpenProject(PathOf("one.klt"));
    EXPECT_EQ(ui.Questions().size(), 2);
    // With No, two.klt is read but not rewritten, so it still holds two frames.
    EXPECT_EQ(LoadProject(PathOf("two.klt"), 50)->FrameCount(), 2);
    EXPECT_EQ(editor->FrameCount(), 1);
}

TEST_F(ProjectLifecycleTest, TheLargestRepeatCountIsKeptThroughSaveAndOpen)
{
    // MaxRepeat is stored as 65535, the largest value a uint16_t in FrameRepeats can hold.
    editor->SetRepeatValue(TEditor::MaxRepeat);
    editor->NextFrame();
    ASSERT_EQ(Project().FrameRepeats, std::vector<uint16_t>{65535});
    editor->SaveProject(PathOf("long"));
    editor->NewProject();
    editor->OpenProject(PathOf("long.klt"));
    EXPECT_EQ(Project().FrameRepeats, std::vector<uint16_t>{65535});
    editor->FrameClick(0);
    // Visiting the frame puts its stored repeat count back into the repeat value.
    EXPECT_EQ(editor->RepeatValue(), 65535);
}

TEST_F(ProjectLifecycleTest, ARefusedFileChangesNothingAndAsksNothing)
{
    editor->NextFrame();
    QFile junk(PathOf("junk.klt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a project");
    junk.close();
    // The file is refused before any save question, so the unsaved project stays and no call is
    // recorded.
    EXPECT_ANY_THROW(editor->OpenProject(PathOf("junk.klt")));
    EXPECT_EQ(editor->FrameCount(), 1);
    EXPECT_FALSE(editor->ProjectSaved());
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(ProjectLifecycleTest, OptionsWithUnchangedSizeApplyTheCheckBoxWithoutAsking)
{
    editor->NextFrame();
    // 505 by 425 is the current size, so only the bitmap check box is applied; the result is false
    // and nothing is asked, even with a stored frame.
    EXPECT_FALSE(editor->ApplyOptions(505, 425, false));
    EXPECT_FALSE(Project().SaveRepeatedFramesAsBitmaps);
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(ProjectLifecycleTest, OptionsWithoutFramesCentreEveryFigure)
{
    Drag(TPoint{252, 212}, {TPoint{30, 40}});
    editor->AddFigure(1);
    // With no stored frames, the size changes without a question and each figure's root moves to
    // the new centre, (150, 100).
    EXPECT_TRUE(editor->ApplyOptions(300, 200, true));
    EXPECT_TRUE(ui.Calls().empty());
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(300, 200));
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{150, 100}));
    EXPECT_EQ(Figure(1).Points()[0], (TFloatPoint{150, 100}));
    // New keeps the new size and centres its Stickman in it.
    ui.AnswerNo();  // the size is saved with the project
    // New keeps the 300 by 200 canvas and centres its Stickman there.
    editor->NewProject();
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{150, 100}));
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(300, 200));
}

TEST_F(ProjectLifecycleTest, OptionsWithFramesAskAndRebuildTheThumbnails)
{
    editor->NextFrame();
    editor->SaveProject(PathOf("saved"));
    ui.AnswerNo();
    // With stored frames, the dimension question is asked; No returns false and leaves the width
    // at 505.
    EXPECT_FALSE(editor->ApplyOptions(850, 425, true));
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::DimensionQuestion});
    EXPECT_EQ(Project().AnimationWidth, 505);

    ui.AnswerYes();
    EXPECT_TRUE(editor->ApplyOptions(850, 425, true));
    EXPECT_EQ(Project().AnimationWidth, 850);
    // Resizing with frames does not move figures.
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{252, 212}));  // figures keep their coordinates
    // 850 * 55 / 425 gives a width of 110 at the fixed height of 55.
    EXPECT_EQ(editor->Thumbnail(0).size(), QSize(110, 55));
    // The resize counts as a change after the earlier save.
    EXPECT_FALSE(editor->ProjectSaved());
}

}  // namespace
