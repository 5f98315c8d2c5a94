/*
 * Checks the in-betweens command, which fills frames between the popup frame and its successor by
 * easing each point from one key to the other. Also checked are that the edited frame moves along
 * with its stored frame and that its unstored changes are written back first, that the dialog
 * starts from the last answer, that cancelling or choosing the last frame changes nothing, that
 * the ghost follows the new neighbour, and that an insertion undoes as one step.
 */
#include "support/EditorFixture.h"

namespace {

class InBetweensEditorTest : public EditorTest {
protected:
    // Stores `count` frames; frame i has its Stickman's root 10 * i pixels right of the centre.
    void StoreFrames(int count)
    {
        for (int i = 0; i < count; ++i) {
            editor->NextFrame();
            // The frame is stored before the drag, so after StoreFrames(3) the end frame already
            // sits at root 282.
            Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X + 10, HandlePoint(0, 0).Y}});
        }
    }
    // Root x of figure 0 in a stored frame.
    float StoredRootX(int frame) { return Project().Frames[static_cast<size_t>(frame)][0].Points()[0].X; }
};

TEST_F(InBetweensEditorTest, InsertsBetweenThePopupFrameAndItsSuccessorAndKeepsTheEditedFrame)
{
    StoreFrames(3);  // roots 252, 262, 272
    editor->FrameClick(2);
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X, HandlePoint(0, 0).Y + 20}});
    const TFigures edited = editor->EditedFigures();
    editor->FramePopup(0);
    ASSERT_TRUE(editor->CanInsertInBetweens());
    ui.AnswerInBetweens(3, TEasing::Linear);
    editor->InsertInBetweens();

    ASSERT_EQ(editor->FrameCount(), 6);
    ASSERT_EQ(editor->Thumbnails().Count(), 6);
    // Linear with three in-betweens gives t = 1/4, 2/4, 3/4 from 252 to 262, which is 254.5, 257
    // and 259.5.
    const float roots[] = {252, 254.5f, 257, 259.5f, 262, 272};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(StoredRootX(i), roots[i]) << i;
    // A new in-between gets repeat 1.
    EXPECT_EQ(Project().FrameRepeats[2], 1);
    // The edited frame moved along with its stored frame; the canvas still shows it, and the
    // drag made on it was written back first.
    EXPECT_EQ(editor->EditedFrame(), 5);
    EXPECT_EQ(editor->FrameLabel(), "Frame 6");
    EXPECT_EQ(editor->BevelFrame(), 5);
    EXPECT_EQ(editor->EditedFigures()[0].Points(), edited[0].Points());
    EXPECT_EQ(Project().Frames[5][0].Points(), edited[0].Points());
    EXPECT_FALSE(editor->ProjectSaved());
    // The thumbnails of the new frames are theirs, not copies of a neighbour's.
    EXPECT_NE(editor->Thumbnail(2), editor->Thumbnail(0));
    EXPECT_NE(editor->Thumbnail(2), editor->Thumbnail(4));
}

TEST_F(InBetweensEditorTest, TheDialogStartsFromTheLastAnswerAndCancelChangesNothing)
{
    StoreFrames(3);
    editor->FramePopup(1);
    // 2 InOut is answered after the dialog opened with 3 Linear, shown below as the first call's
    // initial values.
    ui.AnswerInBetweens(2, TEasing::InOut);
    editor->InsertInBetweens();
    ASSERT_EQ(editor->FrameCount(), 5);
    // No frame is being edited, so the label counts the end frame after the 5 stored: "Frame 6".
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 6");

    editor->FramePopup(0);
    ui.AnswerCancel(TScriptedInteraction::TCallKind::InBetweens);
    editor->InsertInBetweens();
    EXPECT_EQ(editor->FrameCount(), 5);
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[0].InitialInBetweens.Count, 3);
    EXPECT_EQ(ui.Calls()[0].InitialInBetweens.Easing, TEasing::Linear);
    EXPECT_EQ(ui.Calls()[1].InitialInBetweens.Count, 2);
    EXPECT_EQ(ui.Calls()[1].InitialInBetweens.Easing, TEasing::InOut);
}

TEST_F(InBetweensEditorTest, TheLastFrameHasNoSuccessorAndAsksNothing)
{
    StoreFrames(2);
    editor->FramePopup(1);
    EXPECT_FALSE(editor->CanInsertInBetweens());
    editor->InsertInBetweens();
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_TRUE(ui.Calls().empty());
}

TEST_F(InBetweensEditorTest, TheGhostOfTheNextKeyFrameBecomesTheLastInBetween)
{
    StoreFrames(2);  // roots 252, 262
    editor->FrameClick(1);
    const TFigure& figure = editor->EditedFigures()[0];
    // A row halfway between points 0 and 1, through the body segment.
    const int bodyY = static_cast<int>((figure.Points()[0].Y + figure.Points()[1].Y) / 2);
    // The ghost of frame 0 lies on x 249..255; the in-between's at 257 reaches x 259.
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(250, bodyY), qRgb(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(259, bodyY), qRgb(255, 255, 255));
    editor->FramePopup(0);
    // One linear in-between at 257 is inserted; edited frame 1 becomes 2, and its ghost now comes
    // from the in-between.
    ui.AnswerInBetweens(1, TEasing::Linear);
    editor->InsertInBetweens();
    EXPECT_EQ(editor->EditedFrame(), 2);
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(250, bodyY), qRgb(255, 255, 255));
    EXPECT_EQ(editor->Canvas().BackBitmap().pixel(259, bodyY), qRgb(0xC0, 0xC0, 0xC0));
}

TEST_F(InBetweensEditorTest, AnInsertionIsOneUndoStepWithTheFrameWrittenBack)
{
    StoreFrames(3);
    editor->FrameClick(1);
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X, HandlePoint(0, 0).Y + 20}});
    const float movedY = editor->EditedFigures()[0].Points()[0].Y;
    editor->FramePopup(0);
    ui.AnswerInBetweens(5, TEasing::In);
    editor->InsertInBetweens();
    // Five in-betweens plus the three stored frames.
    ASSERT_EQ(editor->FrameCount(), 8);
    EXPECT_EQ(editor->UndoName(), "Insert In-betweens");

    editor->Undo();
    EXPECT_EQ(editor->FrameCount(), 3);
    EXPECT_EQ(editor->Thumbnails().Count(), 3);
    EXPECT_EQ(editor->EditedFrame(), 1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
    // The drag is the step before; the stored frame is back as it was before the insertion.
    EXPECT_EQ(editor->EditedFigures()[0].Points()[0].Y, movedY);
    EXPECT_EQ(editor->UndoName(), "Move Figure");

    editor->Redo();
    EXPECT_EQ(editor->FrameCount(), 8);
    // Stored frame 1 moves past the five new frames to 6.
    EXPECT_EQ(editor->EditedFrame(), 6);
    EXPECT_EQ(Project().Frames[6][0].Points()[0].Y, movedY);
    EXPECT_FLOAT_EQ(StoredRootX(1), 252 + 10.0f / 36);  // t = 1/6, s = 1/36
}

// An edited frame before the popup frame keeps its index.
TEST_F(InBetweensEditorTest, AFrameBeforeTheKeyStaysWhereItIs)
{
    StoreFrames(3);
    editor->FrameClick(0);
    editor->FramePopup(1);
    ui.AnswerInBetweens(4, TEasing::Out);
    editor->InsertInBetweens();
    // Four in-betweens are inserted after frame 1, so frame 0 and its root at 252 stay as they
    // were.
    EXPECT_EQ(editor->FrameCount(), 7);
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
    EXPECT_EQ(editor->EditedFigures()[0].Points()[0].X, 252.0f);
}

}  // namespace
