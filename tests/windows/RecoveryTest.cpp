/*
 * Tests crash recovery. An autosave object watches an editor and writes the project and the edit
 * in progress through a recovery store into a folder. A later run gets that file back through
 * OfferRecovery, which asks the restore question. The fixture builds the file a crashed run would
 * leave by writing through a store that is then destroyed without removing its file. Tests call
 * EditorChanged after each edit so the autosave can decide whether a write is pending, and they
 * wait for the store's writes before reading the file.
 */
#include "support/EditorFixture.h"

#include "core/ByteStream.h"
#include "core/FileIO.h"
#include "editor/Autosave.h"
#include "windows/MainForm.h"
#include "project/ProjectFile.h"
#include "project/RecoveryFile.h"
#include "project/RecoveryStore.h"
#include "support/ProjectDataLimit.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The frame as a project file records it; a frame read back from a file has its points
// computed anew from the stored angles, so frames are compared in this form.
QByteArray FrameBytes(const TFigures& frame, const TFigureTypeList& types)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    frame.SaveToStream(out, types);
    return bytes;
}

// Runs the event loop until the pending write has happened, for at most five seconds.
bool WaitForAutosave(const TAutosave& autosave)
{
    for (int i = 0; i < 500 && autosave.Pending(); ++i)
        QTest::qWait(10);
    // False means the write was still pending when the loop ran out, so callers assert on the
    // result rather than read a file that may not exist yet.
    return !autosave.Pending();
}

class RecoveryTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // Every recovery file and saved project goes under this temporary folder, so a test cannot
        // run without it.
        ASSERT_TRUE(folder.isValid());
    }

    // Stores made in one test share this folder, so a store created later sees files that an
    // earlier store left behind.
    QString RecoveryFolder() const { return folder.filePath(QStringLiteral("recovery")); }

    // Each pass drags the root handle of figure 0 by (15, -5) and then stores the frame, so
    // `count` frames are added and each one differs from the one before.
    void StoreFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            const TPoint root = HandlePoint(0, 0);
            Drag(root, {TPoint{root.X + 15, root.Y - 5}});
            editor->NextFrame();
        }
    }

    // A recovery file left by a run that crashed while editing stored frame 1 of three.
    QString LeaveCrashedRun()
    {
        // A separate editor with its own scripted interaction plays the crashed run, so the
        // fixture's editor stays untouched until the test offers recovery to it.
        TScriptedInteraction otherUi;
        TEditor other(otherUi);
        const TPoint root = TPoint{static_cast<int>(other.EditedFigures()[0].Points()[0].X),
                                   static_cast<int>(other.EditedFigures()[0].Points()[0].Y)};
        // Three drags of 10, 20 and 30 pixels to the right, each stored, leave three distinct
        // frames.
        for (int i = 0; i < 3; ++i) {
            other.MouseDown(root);
            other.MouseMove(TPoint{root.X + 10 * (i + 1), root.Y});
            other.MouseUp();
            other.NextFrame();
        }
        // Reopening frame 1 (shown as "Frame 2") and adding a figure makes the edit in progress
        // differ from every stored frame.
        other.FrameClick(1);
        other.AddFigure(TFigureTypeList::StickmanSlot);
        // The expected project and edit are kept as bytes, so the restored state can be compared
        // exactly.
        crashedProject = ProjectFileBytes(other.Project());
        crashedEdit = FrameBytes(other.EditedFigures(), other.Project().FigureTypes);
        TRecoveryStore run(RecoveryFolder());
        run.Write(RecoveryData(other.Project(), other.RecoveryEdit()));
        return run.OwnPath();  // the run ends without removing it
    }

    QTemporaryDir folder;
    QByteArray crashedProject;
    QByteArray crashedEdit;
};

}  // namespace

TEST_F(RecoveryTest, AutosaveWritesAfterABurstOfEditsAndRemovesTheFileOnceSaved)
{
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(*editor, store);
    // With these times the first write follows soon after the burst and stays within
    // WaitForAutosave's limit, while the 60000 ms waits keep any later write pending for the rest
    // of the test.
    autosave.SetTimes(20, 60000, 60000);
    autosave.EditorChanged();
    EXPECT_FALSE(autosave.Pending()) << "nothing changed yet";

    StoreFrames(2);
    autosave.EditorChanged();
    ASSERT_TRUE(autosave.Pending());
    ASSERT_TRUE(WaitForAutosave(autosave));
    store.WaitForWrites();
    const TRecovered written = ReadRecoveryFile(ReadWholeFile(store.OwnPath()), 50);
    EXPECT_EQ(written.Project->FrameCount(), 2);
    EXPECT_EQ(FrameBytes(written.Edit.EditedFigures, Types()), FrameBytes(editor->EditedFigures(), Types()));

    // The next edits wait for the interval since the last write.
    StoreFrames(1);
    autosave.EditorChanged();
    // After a write, the next one waits for the 60000 ms interval, so well over 30000 ms remain.
    EXPECT_GT(autosave.RemainingMs(), 30000);

    // Once the project is saved there is nothing unsaved, so EditorChanged drops the pending write
    // and deletes this run's file.
    editor->SaveProject(folder.filePath(QStringLiteral("walk")));
    autosave.EditorChanged();
    EXPECT_FALSE(autosave.Pending());
    EXPECT_FALSE(QFile::exists(store.OwnPath()));

    // Undoing back to the save point leaves nothing unsaved either.
    StoreFrames(1);
    autosave.EditorChanged();
    // WriteNow forces the write without waiting out the times, so the file exists before the undo.
    autosave.WriteNow();
    store.WaitForWrites();
    ASSERT_TRUE(QFile::exists(store.OwnPath()));
    // The two undos take the editor back to the save point, so the next EditorChanged finds
    // nothing unsaved and removes the file.
    editor->Undo();
    editor->Undo();
    autosave.EditorChanged();
    EXPECT_FALSE(QFile::exists(store.OwnPath()));
}

// After a save, a pose on the end frame is the only unsaved work: the file holds nothing new,
// yet a crash must not lose it.
TEST_F(RecoveryTest, AnEditOfTheEndFrameAloneAfterASaveIsKeptAndOfferedBack)
{
    QByteArray edited;
    {
        TRecoveryStore store(RecoveryFolder());
        TAutosave autosave(*editor, store);
        autosave.SetTimes(20, 60000, 60000);
        StoreFrames(2);
        editor->SaveProject(folder.filePath(QStringLiteral("walk")));
        autosave.EditorChanged();
        ASSERT_FALSE(autosave.Pending());

        // This pose changes only the figures being edited on the end frame; no stored frame
        // changes.
        const TPoint root = HandlePoint(0, 0);
        Drag(root, {TPoint{root.X - 30, root.Y + 20}});
        edited = FrameBytes(editor->EditedFigures(), Types());
        autosave.EditorChanged();
        ASSERT_TRUE(autosave.Pending()) << "the edit of the end frame is not kept";
        ASSERT_TRUE(WaitForAutosave(autosave));
        store.WaitForWrites();
        ASSERT_TRUE(QFile::exists(store.OwnPath()));
    }  // the run ends without removing its file: a crash

    // A fresh editor and store stand for the next run, which finds the file the first run left
    // behind.
    TScriptedInteraction nextUi;
    TEditor next(nextUi);
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(next, store);
    // The scripted answer is queued before the question is asked.
    nextUi.AnswerYes();
    OfferRecovery(next, store, autosave);
    EXPECT_EQ(nextUi.Questions(), QStringList{RestoreQuestion});
    EXPECT_EQ(next.FrameCount(), 2);
    // The restored editor is back on the end frame rather than on a stored frame.
    EXPECT_EQ(next.EditedFrame(), -1);
    EXPECT_TRUE(FrameBytes(next.EditedFigures(), next.Project().FigureTypes) == edited)
        << "the end frame was not restored as it was edited";
    EXPECT_FALSE(next.ProjectSaved());
}

TEST_F(RecoveryTest, AProjectTooLargeForARecoveryFileKeepsTheOneBeforeAndSaysSoOnce)
{
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(*editor, store);
    StoreFrames(1);
    autosave.EditorChanged();
    autosave.WriteNow();
    store.WaitForWrites();
    const QByteArray written = ReadWholeFile(store.OwnPath());

    StoreFrames(1);
    // The limit is one byte less than what this state needs, so this write fails. The writes after
    // it hold even more frames and fail as well, which leaves the first file in place.
    TProjectDataLimit limit(RecoveryData(editor->Project(), editor->RecoveryEdit()).size() - 1);
    // Two failing writes in a row must still produce only one message.
    for (int i = 0; i < 2; ++i) {
        autosave.EditorChanged();
        autosave.WriteNow();
        store.WaitForWrites();
        StoreFrames(1);
    }
    EXPECT_EQ(ReadWholeFile(store.OwnPath()), written);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_TRUE(ui.Messages()[0].endsWith(ProjectTooLargeMessage)) << ui.Messages()[0].toStdString();
}

TEST_F(RecoveryTest, EditsWithoutAPauseAreWrittenAfterTheLongestWait)
{
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(*editor, store);
    // Edits keep arriving without a 10000 ms pause, but the 50 ms bound caps the wait, so the
    // remaining time is under a second.
    autosave.SetTimes(10000, 0, 50);
    StoreFrames(1);
    autosave.EditorChanged();
    EXPECT_LT(autosave.RemainingMs(), 1000);
    ASSERT_TRUE(WaitForAutosave(autosave));
    store.WaitForWrites();
    EXPECT_TRUE(QFile::exists(store.OwnPath()));
}

TEST_F(RecoveryTest, YesRestoresTheCrashedRunAsAnUnsavedProject)
{
    const QString crashed = LeaveCrashedRun();
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(*editor, store);
    ui.AnswerYes();
    OfferRecovery(*editor, store, autosave);

    // Restoring asks only the restore question; no save or replace question comes before it.
    ASSERT_EQ(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].Text, RestoreQuestion);
    EXPECT_EQ(ProjectFileBytes(Project()), crashedProject);
    EXPECT_EQ(FrameBytes(editor->EditedFigures(), Types()), crashedEdit);
    EXPECT_EQ(editor->EditedFrame(), 1);
    EXPECT_EQ(editor->FrameLabel(), QStringLiteral("Frame 2"));
    EXPECT_EQ(editor->Thumbnails().Count(), 3);
    EXPECT_FALSE(editor->ProjectSaved());
    // The restored state is a starting point with no undo history, yet it counts as unsaved.
    EXPECT_FALSE(editor->CanUndo());
    // The work now lives in this run's file; the old one is gone.
    EXPECT_FALSE(QFile::exists(crashed));
    // This run's file holds all three restored frames.
    EXPECT_EQ(ReadRecoveryFile(ReadWholeFile(store.OwnPath()), 50).Project->FrameCount(), 3);

    // Closing asks the save question, as for any unsaved project.
    ui.AnswerNo();
    editor->CloseProject();
    EXPECT_EQ(ui.Calls().back().Text, TEditor::SaveQuestion);
}

TEST_F(RecoveryTest, NoDeletesTheFileAndADamagedOneIsReportedAndDeleted)
{
    const QString declined = LeaveCrashedRun();
    TRecoveryStore store(RecoveryFolder());
    TAutosave autosave(*editor, store);
    // Declining deletes the crashed run's file and leaves the editor empty.
    ui.AnswerNo();
    OfferRecovery(*editor, store, autosave);
    EXPECT_FALSE(QFile::exists(declined));
    EXPECT_EQ(editor->FrameCount(), 0);

    // A file with a recovery name but contents that cannot be read.
    const QString damaged = QDir(RecoveryFolder()).filePath(QStringLiteral("1-1.krec"));
    WriteFileAtomically(damaged, QByteArrayLiteral("not a recovery file"));
    ui.AnswerYes();
    OfferRecovery(*editor, store, autosave);
    // The calls are the first restore question, the second restore question (answered Yes) and
    // then the damage report. The editor keeps its empty, saved state.
    ASSERT_EQ(ui.Calls().size(), 3u);
    EXPECT_EQ(ui.Calls()[2].Text, DamagedRecoveryReport);
    EXPECT_FALSE(QFile::exists(damaged));
    EXPECT_EQ(editor->FrameCount(), 0);
    EXPECT_TRUE(editor->ProjectSaved());
}

TEST_F(RecoveryTest, TheWindowRemovesItsFileWhenItClosesCleanly)
{
    TRecoveryStore store(RecoveryFolder());
    // The main window creates its own autosave once given the store. Clicking Next Frame stores a
    // frame, which is an unsaved change.
    TMainForm form(&ui);
    form.SetRecovery(&store);
    form.show();
    QTest::mouseClick(form.NextFrameButton(), Qt::LeftButton);
    ASSERT_TRUE(form.Autosave()->Pending());
    form.Autosave()->WriteNow();
    store.WaitForWrites();
    ASSERT_TRUE(QFile::exists(store.OwnPath()));
    // Declining to save still closes the window, and a clean close deletes this run's file.
    ui.AnswerNo();  // do not save
    form.close();
    EXPECT_FALSE(QFile::exists(store.OwnPath()));
}
