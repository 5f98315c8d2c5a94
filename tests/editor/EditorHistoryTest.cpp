/*
 * Checks that every editing action records exactly one history step, named as in the Edit menu,
 * and that undo, redo and a second undo bring back the saved project bytes, the canvas frame, the
 * repeat value, the canvas size, the thumbnails and the background pictures. The fixture drives
 * the editor as a user would, through drags, stored frames, and picture and type files written
 * into a temporary folder. Dialog answers are queued on ui before the action that asks for them. A
 * table pairs a set-up with the action under test, and the loop runs each pair on a fresh editor.
 * The remaining tests cover browsing that records nothing, index bookkeeping across frame inserts
 * and deletes, the bounded depth, the save point, field edits that merge, an undo during a drag,
 * and multi-frame inserts.
 */
#include "support/EditorFixture.h"

#include "core/FileIO.h"
#include "editor/Loaders.h"
#include "images/BmpCodec.h"
#include "images/ImageGeneral.h"
#include "images/JpegCodec.h"
#include "project/ProjectFile.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// What undo and redo must bring back: the project as saving writes it and the frame on the
// canvas.
struct TSnapshot {
    // Compared byte for byte, so any change that saving would write shows up here, even one no
    // other field covers.
    QByteArray FileBytes;
    TFigures Edited;
    // A negative value means the end frame; ExpectState then takes the label from FrameCount() +
    // 1.
    int EditedFrame = -1;
    int Repeat = 1;
    int Width = 0;
    int Height = 0;
    int Thumbnails = 0;
    std::vector<QImage> Backgrounds;  // the decoded pictures, slot 1 on
};

// Adds snapshots and file-writing helpers to EditorTest; the public using-declarations let the
// table's lambdas call protected members through a T&.
class EditorHistoryTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The helpers write every file into this folder, so without it no case can set up its
        // files.
        ASSERT_TRUE(folder.isValid());
    }

public:
    // The cases of the table below reach the fixture through a reference.
    using EditorTest::Drag;
    using EditorTest::SegmentEnd;
    using EditorTest::ui;

    TSnapshot Snapshot()
    {
        // The brace order follows TSnapshot's field order; Backgrounds starts empty and is filled
        // below.
        TSnapshot snapshot{ProjectFileBytes(Project()),  editor->EditedFigures(),
                           editor->EditedFrame(),         editor->RepeatValue(),
                           Project().AnimationWidth,      Project().AnimationHeight,
                           editor->Thumbnails().Count(),   {}};
        // A slot without an image is stored as a null QImage so that the counts still line up when
        // compared.
        for (int i = 1; i < Project().BackgroundCount(); ++i) {
            const TImageGeneral* image = Project().Backgrounds[static_cast<size_t>(i)].Image.get();
            snapshot.Backgrounds.push_back(image ? image->Picture() : QImage());
        }
        return snapshot;
    }

    void ExpectState(const TSnapshot& expected, const char* when)
    {
        // Failures are labelled with the moment (after undo, after redo), so one case can fail in
        // three distinct places.
        SCOPED_TRACE(when);
        const TSnapshot now = Snapshot();
        // Compared with == inside EXPECT_TRUE, so a failure prints the message rather than the
        // values.
        EXPECT_TRUE(now.FileBytes == expected.FileBytes) << "project file bytes differ";
        EXPECT_TRUE(now.Edited == expected.Edited) << "edited frame differs";
        EXPECT_EQ(now.EditedFrame, expected.EditedFrame);
        EXPECT_EQ(now.Repeat, expected.Repeat);
        EXPECT_EQ(now.Width, expected.Width);
        EXPECT_EQ(now.Height, expected.Height);
        EXPECT_EQ(now.Thumbnails, expected.Thumbnails);
        EXPECT_TRUE(now.Backgrounds == expected.Backgrounds) << "background pictures differ";
        // For example, on stored frame 0 the label must read "Frame 1"; on the end frame after two
        // stored frames (-1) it must read "Frame 3".
        EXPECT_EQ(editor->FrameLabel(), QStringLiteral("Frame ") +
                                            QString::number((now.EditedFrame >= 0 ? now.EditedFrame : editor->FrameCount()) + 1));
    }

    void DragRoot(int figure, int dx, int dy)
    {
        // Drags handle 0 through a midpoint to the full offset; integer halves truncate toward
        // zero, so dy = -9 passes through root.Y - 4 and ends at root.Y - 9.
        const TPoint root = HandlePoint(figure, 0);
        Drag(root, {TPoint{root.X + dx / 2, root.Y + dy / 2}, TPoint{root.X + dx, root.Y + dy}});
    }

    // Two stored frames with the Stickman in different places; the canvas on the end frame.
    void StoreTwoFrames()
    {
        // The first drag is stored as frame 0; the second, together with the repeat value, is
        // stored as frame 1; the canvas ends on the end frame.
        DragRoot(0, -40, 0);
        editor->NextFrame();
        DragRoot(0, 60, 10);
        editor->SetRepeatValue(3);
        editor->NextFrame();
    }

    QString WriteBmp(const QString& name, int width, int height, QRgb colour)
    {
        // A single solid colour, written through the BMP codec; the returned path is meant for
        // ui.AnswerOpen.
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = folder.filePath(name);
        WriteFileAtomically(path, ::WriteBmp(picture));
        return path;
    }

    // A picture of the canvas size whose lower right quarter has a colour of its own, so that a
    // canvas made smaller crops that part away. Loaded, it becomes the edited frame's background.
    void LoadQuarteredBackground(const QString& name)
    {
        QImage picture(Project().AnimationWidth, Project().AnimationHeight, QImage::Format_RGB32);
        picture.fill(0xFF2080F0);
        // Pixels in the quarter vary with x and y, so a crop or any re-encoding changes the
        // compared picture.
        for (int y = picture.height() / 2; y < picture.height(); ++y)
            for (int x = picture.width() / 2; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x40));
        const QString path = folder.filePath(name);
        // Names ending in .jpg are encoded as JPEG at quality 80, all others as BMP.
        WriteFileAtomically(path, name.endsWith(QStringLiteral(".jpg")) ? EncodeJpeg(picture, 80) : ::WriteBmp(picture));
        // The open answer must be queued before LoadBackground asks for a file.
        ui.AnswerOpen(path);
        TLoaders(*editor).LoadBackground();
    }

    // A Stickman with its own body thickness, so that types from different files differ.
    QString WriteStickman(const QString& name, float thickness)
    {
        TFigureType type;
        // Starts from the built-in Stickman and changes only segment 0, so two files differ only
        // in that thickness.
        type.Assign(Types().Type(TFigureTypeList::StickmanSlot));
        type.Segments[0].Thickness = thickness;
        const QString path = folder.filePath(name);
        type.SaveToFile(path);
        return path;
    }

    QTemporaryDir folder;
};

// setUp runs before the "before" snapshot; action must add exactly one step named name.
struct TStepCase {
    const char* name;  // the step's name in the Edit menu
    std::function<void(EditorHistoryTest&, TEditor&)> setUp;
    std::function<void(EditorHistoryTest&, TEditor&)> action;
};

}  // namespace

TEST_F(EditorHistoryTest, EveryEditIsOneStepThatUndoesAndRedoesExactly)
{
    using T = EditorHistoryTest;
    const auto nothing = [](T&, TEditor&) {};
    const auto twoFrames = [](T& t, TEditor&) { t.StoreTwoFrames(); };
    // Leaves a second, dragged Stickman on the end frame next to the first.
    const auto twoFigures = [](T& t, TEditor& e) {
        t.StoreTwoFrames();
        e.AddFigure(TFigureTypeList::StickmanSlot);
        t.DragRoot(1, 30, 30);
    };
    // Leaves the canvas on stored frame 0 with an unstored drag, so any action that leaves the
    // frame must first write the drag back.
    const auto onStoredFrame = [](T& t, TEditor& e) {
        t.StoreTwoFrames();
        e.FrameClick(0);
        t.DragRoot(0, 5, 25);
    };
    const std::vector<TStepCase> cases = {
        {"Move Figure", twoFrames, [](T& t, TEditor&) { t.DragRoot(0, 17, -9); }},
        {"Move Figure", twoFrames,
         [](T& t, TEditor&) {
             // Moves the forearm end along a bent path instead of moving the root.
             const TPoint end = t.SegmentEnd(0, StickmanForearm);
             t.Drag(end, {TPoint{end.X + 10, end.Y + 20}, TPoint{end.X + 25, end.Y + 5}});
         }},
        {"Move Figure", onStoredFrame, [](T& t, TEditor&) { t.DragRoot(0, -12, 4); }},
        {"Add Figure", twoFrames, [](T&, TEditor& e) { e.AddFigure(TFigureTypeList::StickmanSlot); }},
        {"Delete Figure", twoFigures, [](T&, TEditor& e) { e.DeleteCurrentFigure(); }},
        {"Center Figure", twoFigures, [](T&, TEditor& e) { e.CenterCurrentFigure(); }},
        {"Flip Figure", twoFigures, [](T&, TEditor& e) { e.FlipCurrentFigure(); }},
        {"Figure Colour", twoFigures,
         [](T& t, TEditor& e) {
             // The colour answer must be queued before ChooseColor opens its dialog.
             t.ui.AnswerColor(0x3366CC);
             e.ChooseColor();
         }},
        {"Scale Figure", twoFigures, [](T&, TEditor& e) { e.ScaleEditChanged(175); }},
        {"Send to Back", twoFigures, [](T&, TEditor& e) { e.SendToBack(); }},
        {"Bring to Front",
         [](T& t, TEditor& e) {
             t.StoreTwoFrames();
             e.AddFigure(TFigureTypeList::StickmanSlot);
             e.Wheel(true);  // the back figure is current
         },
         [](T&, TEditor& e) { e.BringToFront(); }},
        {"Next Frame", twoFrames, [](T&, TEditor& e) { e.NextFrame(); }},
        {"Next Frame", nothing, [](T&, TEditor& e) { e.NextFrame(); }},
        {"Store Frame", onStoredFrame, [](T&, TEditor& e) { e.FrameClick(1); }},
        {"Store Frame", onStoredFrame, [](T&, TEditor& e) { e.NextFrame(); }},
        {"Store Frame", onStoredFrame, [](T&, TEditor& e) { e.StoreEditedFrame(false); }},
        {"Insert Frame", twoFrames,
         [](T&, TEditor& e) {
             // FramePopup picks the frame that the following popup command acts on.
             e.FramePopup(1);
             e.InsertFrame();
         }},
        {"Insert Frame", onStoredFrame,
         [](T&, TEditor& e) {
             e.FramePopup(0);
             e.InsertFrame();
         }},
        {"Delete Frame", twoFrames,
         [](T&, TEditor& e) {
             e.FramePopup(0);
             e.DeleteFrame();
         }},
        {"Delete Frame", onStoredFrame,
         [](T&, TEditor& e) {
             e.FramePopup(0);  // the frame being edited
             e.DeleteFrame();
         }},
        {"Repeat", onStoredFrame, [](T&, TEditor& e) { e.SetRepeatValue(12); }},
        {"Canvas Size", twoFrames,
         [](T& t, TEditor& e) {
             // With stored frames a Yes answer is queued before resizing; the case without frames
             // queues none, and ScriptFinished checks that no answer is left over.
             t.ui.AnswerYes();
             e.ApplyOptions(300, 200, true);
         }},
        {"Canvas Size", nothing, [](T&, TEditor& e) { e.ApplyOptions(640, 480, true); }},
        // Backgrounds are cropped to the smaller canvas; undo brings back the whole picture (a
        // JPEG with its very bytes).
        {"Canvas Size",
         [](T& t, TEditor&) {
             t.StoreTwoFrames();
             t.LoadQuarteredBackground(QStringLiteral("sky.bmp"));
         },
         [](T& t, TEditor& e) {
             t.ui.AnswerYes();
             e.ApplyOptions(300, 200, true);
         }},
        {"Canvas Size",
         [](T& t, TEditor&) {
             // Further frames are stored after the JPEG is loaded, so the resize also meets frames
             // stored after the background.
             t.StoreTwoFrames();
             t.LoadQuarteredBackground(QStringLiteral("sky.jpg"));
             t.StoreTwoFrames();
         },
         [](T& t, TEditor& e) {
             t.ui.AnswerYes();
             e.ApplyOptions(260, 410, true);
         }},
        {"Load Background", twoFrames,
         [](T& t, TEditor& e) {
             t.ui.AnswerOpen(t.WriteBmp(QStringLiteral("sky.bmp"), 40, 30, 0xFF2080F0));
             t.ui.AnswerChoice(2);  // fill the canvas
             TLoaders(e).LoadBackground();
         }},
        {"Load Background", nothing,
         [](T& t, TEditor& e) {
             t.ui.AnswerOpen(t.WriteBmp(QStringLiteral("wide.bmp"), 300, 120, 0xFF20F080));
             t.ui.AnswerYes();  // take the picture's size
             TLoaders(e).LoadBackground();
         }},
        {"Choose Background",
         [](T& t, TEditor& e) {
             t.StoreTwoFrames();
             t.ui.AnswerOpen(t.WriteBmp(QStringLiteral("sky.bmp"), 40, 30, 0xFF2080F0));
             t.ui.AnswerChoice(2);  // fill the canvas
             TLoaders(e).LoadBackground();
             e.NextFrame();
         },
         [](T&, TEditor& e) { e.SetBackground(0); }},
        {"Load Figure Type", twoFrames,
         [](T& t, TEditor& e) {
             // Two files whose types differ by body thickness, loaded together as one step.
             t.ui.AnswerOpenFiles({t.WriteStickman(QStringLiteral("a.stk"), 9), t.WriteStickman(QStringLiteral("b.stk"), 14)});
             TLoaders(e).LoadFigureTypes(t.folder.path());
         }},
        {"Load Sprite", twoFrames,
         [](T& t, TEditor& e) {
             t.ui.AnswerOpen(t.WriteBmp(QStringLiteral("ball.bmp"), 12, 12, 0xFFF02020));
             TLoaders(e).LoadSprite();
         }},
        {"Add To Animation", twoFrames,
         [](T&, TEditor& e) {
             // Adds the type straight to the project's list; only FigureTypeAdded records the
             // step.
             auto type = std::make_unique<TFigureType>();
             type->Assign(e.Project().FigureTypes.Type(TFigureTypeList::StickmanSlot));
             const int slot = e.Project().FigureTypes.Add(std::move(type), QStringLiteral("built"));
             e.FigureTypeAdded(slot);
         }},
        // Deleting the last figure of a type and removing the type moves the last type into its
        // slot and renumbers the stored figures of that type.
        {"Delete Figure",
         [](T& t, TEditor& e) {
             t.ui.AnswerOpenFiles({t.WriteStickman(QStringLiteral("a.stk"), 9)});
             TLoaders(e).LoadFigureTypes(t.folder.path());
             t.ui.AnswerNo();  // keep type "a" without figures
             e.DeleteCurrentFigure();
             t.ui.AnswerOpenFiles({t.WriteStickman(QStringLiteral("b.stk"), 14)});
             TLoaders(e).LoadFigureTypes(t.folder.path());
             e.NextFrame();  // a stored frame with a figure of type "b"
             e.AddFigure(2);
             // Three figures: the type-"a" figure deleted earlier is gone, and the canvas holds
             // two.
             ASSERT_EQ(e.EditedFigures().Count(), 3);
         },
         [](T& t, TEditor& e) {
             t.ui.AnswerYes();  // remove the unused type
             e.DeleteCurrentFigure();
             // The type count after removing one; the undo must bring the removed type back into
             // its slot.
             ASSERT_EQ(e.Project().FigureTypeCount(), 3);
         }},
    };

    // A fresh editor per case keeps cases from sharing history; ui is reused, so each set-up must
    // consume every answer it queues.
    for (const TStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor = std::make_unique<TEditor>(ui);
        c.setUp(*this, *editor);
        ASSERT_TRUE(ui.ScriptFinished());
        const int steps = editor->History().Index();
        const TSnapshot before = Snapshot();

        c.action(*this, *editor);
        ASSERT_TRUE(ui.ScriptFinished());
        const TSnapshot after = Snapshot();
        // Index rises by one only if the action recorded a single step; a second step or none
        // fails here.
        EXPECT_EQ(editor->History().Index(), steps + 1) << "not exactly one step";
        EXPECT_EQ(editor->UndoName(), QString::fromLatin1(c.name));

        editor->Undo();
        ExpectState(before, "after undo");
        EXPECT_EQ(editor->RedoName(), QString::fromLatin1(c.name));
        editor->Redo();
        ExpectState(after, "after redo");
        // A second undo checks that redo left the history able to undo the same step again.
        editor->Undo();
        ExpectState(before, "after a second undo");
    }
}

// Selecting, browsing frames, playback and a click on a handle must record no step.
TEST_F(EditorHistoryTest, SelectionPlaybackAndBrowsingAreNoSteps)
{
    StoreTwoFrames();
    editor->AddFigure(TFigureTypeList::StickmanSlot);
    const int steps = editor->History().Index();
    editor->Wheel(true);
    editor->FrameClick(0);
    editor->FrameClick(1);
    editor->Play();
    editor->Tick();
    editor->Stop();
    editor->NextFrame();  // back to the end frame without a change
    editor->MouseDown(HandlePoint(0, 0));
    editor->MouseUp();  // a click on a handle moves nothing
    EXPECT_EQ(editor->History().Index(), steps);
}

// Interleaved undo and redo must keep the edited frame's index right while frames shift under it.
TEST_F(EditorHistoryTest, UndoAndRedoInterleavedOverFrameInsertsAndDeletesKeepIndicesRight)
{
    StoreTwoFrames();
    // Each stored frame is told apart by the x of its figure's root.
    const auto roots = [this] {
        std::vector<float> xs;
        for (const TFigures& frame : Project().Frames)
            xs.push_back(frame[0].Points()[0].X);
        return xs;
    };
    const std::vector<float> start = roots();

    editor->FramePopup(1);
    editor->InsertFrame();  // a copy of frame 0 at 1, edited
    DragRoot(0, 7, 0);
    editor->FramePopup(0);
    editor->DeleteFrame();  // the canvas stays on the inserted frame, now at 0
    ASSERT_EQ(editor->EditedFrame(), 0);
    editor->NextFrame();  // stores the drag into it and goes to the end
    const std::vector<float> done = roots();
    ASSERT_EQ(done.size(), 2u);
    // The inserted copy of frame 0 was dragged 7 to the right and is now frame 0.
    EXPECT_EQ(done[0], start[0] + 7);
    EXPECT_EQ(done[1], start[1]);

    editor->Undo();  // Store Frame
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(roots(), (std::vector<float>{start[0], start[1]}));
    editor->Undo();  // Delete Frame
    EXPECT_EQ(roots(), (std::vector<float>{start[0], start[0], start[1]}));
    EXPECT_EQ(editor->EditedFrame(), 1);
    editor->Redo();  // Delete Frame again
    EXPECT_EQ(roots(), (std::vector<float>{start[0], start[1]}));
    EXPECT_EQ(editor->EditedFrame(), 0);
    editor->Undo();
    editor->Undo();  // the drag
    EXPECT_EQ(editor->EditedFigures()[0].Points()[0].X, start[0]);
    editor->Undo();  // Insert Frame
    EXPECT_EQ(roots(), start);
    EXPECT_EQ(editor->Thumbnails().Count(), 2);
    // Four redos re-apply Insert Frame, the drag, Delete Frame and Store Frame, in that order.
    editor->Redo();
    editor->Redo();
    editor->Redo();
    editor->Redo();
    EXPECT_EQ(roots(), done);
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->Thumbnails().Count(), 2);
    EXPECT_FALSE(editor->CanRedo());
}

TEST_F(EditorHistoryTest, HistoryIsBoundedAndDropsTheOldestSteps)
{
    const float x0 = Figure(0).Points()[0].X;
    // Each drag moves the root 1 to the right and is its own step.
    const int steps = THistory::Depth + 10;
    for (int i = 0; i < steps; ++i)
        DragRoot(0, 1, 0);
    // The first ten drags are dropped once the history is full, so undoing everything leaves the
    // root at x0 + 10.
    EXPECT_EQ(editor->History().Count(), THistory::Depth);
    while (editor->CanUndo())
        editor->Undo();
    // The first ten drags can no longer be undone.
    EXPECT_EQ(Figure(0).Points()[0].X, x0 + 10);
}

TEST_F(EditorHistoryTest, NewAndOpenEmptyTheHistory)
{
    StoreTwoFrames();
    ASSERT_TRUE(editor->CanUndo());
    // NewProject asks whether to save the unsaved project; No discards it.
    ui.AnswerNo();  // do not save
    editor->NewProject();
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_FALSE(editor->CanRedo());

    StoreTwoFrames();
    editor->SaveProject(folder.filePath(QStringLiteral("two")));
    DragRoot(0, 3, 3);
    editor->Undo();
    ASSERT_TRUE(editor->CanRedo());
    // Opens the file by the name with .klt, the form SaveProject wrote it under.
    editor->OpenProject(folder.filePath(QStringLiteral("two.klt")));
    EXPECT_FALSE(editor->CanUndo());
    EXPECT_FALSE(editor->CanRedo());
}

TEST_F(EditorHistoryTest, UndoingBackToTheSaveAsksNoSaveQuestion)
{
    StoreTwoFrames();
    editor->SaveProject(folder.filePath(QStringLiteral("walk")));
    ASSERT_TRUE(editor->ProjectSaved());

    // NextFrame stores the end frame as a new frame, which changes the saved file.
    editor->NextFrame();
    EXPECT_FALSE(editor->ProjectSaved());
    editor->Undo();
    EXPECT_TRUE(editor->ProjectSaved());
    // ui.Calls() stays empty only if closing asked nothing.
    editor->CloseProject();  // no question asked
    EXPECT_TRUE(ui.Calls().empty());

    // Before the save point, and after it again: unsaved.
    editor->Undo();
    EXPECT_FALSE(editor->ProjectSaved());
    editor->Redo();
    EXPECT_TRUE(editor->ProjectSaved());
    editor->Redo();
    EXPECT_FALSE(editor->ProjectSaved());

    // Changes of the end frame alone are not saved, so undoing across them keeps it saved.
    editor->Undo();
    DragRoot(0, 9, 9);
    editor->AddFigure(TFigureTypeList::StickmanSlot);
    editor->Undo();
    EXPECT_TRUE(editor->ProjectSaved());

    // A new step after undoing past the save point can never return to it.
    editor->Undo();
    editor->Undo();
    editor->NextFrame();
    editor->Undo();
    EXPECT_FALSE(editor->ProjectSaved());
}

TEST_F(EditorHistoryTest, ValuesTypedIntoAFieldAreOneStepUntilCommitted)
{
    StoreTwoFrames();
    const int steps = editor->History().Index();
    // Three values typed in a row merge into one step until CommitFieldValue ends it.
    for (int value : {1, 15, 150})
        editor->ScaleEditChanged(value);
    EXPECT_EQ(editor->History().Index(), steps + 1);
    editor->CommitFieldValue();
    editor->ScaleEditChanged(200);
    EXPECT_EQ(editor->History().Index(), steps + 2);
    editor->Undo();
    // The first undo returns to the last value before the commit, 150; the second to the starting
    // value, 100.
    EXPECT_EQ(editor->ScaleValue(), 150);
    editor->Undo();
    EXPECT_EQ(editor->ScaleValue(), 100);

    // A value typed back to where it started leaves no step.
    editor->SetRepeatValue(4);
    editor->SetRepeatValue(1);
    EXPECT_EQ(editor->History().Index(), steps);
}

TEST_F(EditorHistoryTest, UndoDuringADragEndsItAsItsOwnStep)
{
    const TPoint root = HandlePoint(0, 0);
    // An undo in the middle of a drag must close the drag as a step and revert it.
    editor->MouseDown(root);
    editor->MouseMove(TPoint{root.X + 20, root.Y});
    editor->Undo();
    EXPECT_EQ(HandlePoint(0, 0), root);
    // Later moves and the release no longer move the figure, since the drag has ended.
    editor->MouseMove(TPoint{root.X + 40, root.Y});  // the drag has ended
    editor->MouseUp();
    EXPECT_EQ(HandlePoint(0, 0), root);
    EXPECT_EQ(editor->RedoName(), QStringLiteral("Move Figure"));
}

TEST_F(EditorHistoryTest, InsertFramesIsOneStepAndKeepsTheEditedFrame)
{
    StoreTwoFrames();
    editor->FrameClick(1);
    const TFigures edited = editor->EditedFigures();
    // Three copies of frame 0, each with repeat 2, inserted at index 1 under a custom step name.
    std::vector<TFigures> run(3, Project().Frames[0]);
    editor->InsertFrames(1, run, {2, 2, 2}, QStringLiteral("In-betweens"));
    EXPECT_EQ(editor->FrameCount(), 5);
    // Stored frame 1 shifts by three to 4, and the canvas keeps showing it unchanged.
    EXPECT_EQ(editor->EditedFrame(), 4);
    EXPECT_EQ(editor->Thumbnails().Count(), 5);
    EXPECT_TRUE(editor->EditedFigures() == edited);
    EXPECT_EQ(editor->UndoName(), QStringLiteral("In-betweens"));
    editor->Undo();
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_EQ(editor->EditedFrame(), 1);
    EXPECT_EQ(editor->Thumbnails().Count(), 2);
}
