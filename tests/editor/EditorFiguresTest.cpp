/*
 * Checks the editor's figure commands on the edited frame: adding at the centre, the figure limit,
 * deleting and which figure becomes current, removing a type nothing uses any more, front and back
 * order, flip and centre, colour, scale and background, and copying a type to the builder slot.
 * FigureCommandsTest adds user types to the project directly, so the type-removal tests can follow
 * figures' type indices through both the edited figures and the stored frames.
 */
#include "support/EditorFixture.h"

namespace {

class FigureCommandsTest : public EditorTest {
protected:
    // A user type of `segments` line segments hanging one after another from the root.
    int AddUserType(const QString& name, int segments)
    {
        // The first segment runs from the root, handle 0, to handle 1; each further segment starts
        // at handle i, the end of the one before, so a type of n segments has n+1 handles. The
        // returned index is the new type's slot: 2, 3 and 4 for the first three added.
        auto type = std::make_unique<TFigureType>();
        type->SetSegmentCount(1);
        TSegmentStruct& first = type->Segments[0];
        first.StartHandle = 0;
        first.EndHandle = 1;
        first.Length = 30;
        first.Thickness = 5;
        type->RebuildHandles();
        for (int i = 1; i < segments; ++i)
            type->AddSegment(static_cast<uint8_t>(i), skLine, 20, 5, 0.5 * i, false, 0);
        return Project().FigureTypes.Add(std::move(type), name);
    }

    // Type index of each figure, in drawing order, back to front.
    std::vector<int> TypesOf(const TFigures& frame)
    {
        std::vector<int> types;
        for (const TFigure& f : frame.Items)
            types.push_back(f.TypeIndex);
        return types;
    }
};

// Figure 0 is at 2.5, but the new figure starts at scale 1 and the scale edit follows it back to
// 100.
TEST_F(FigureCommandsTest, AddFigurePutsANewCurrentFigureAtTheCentre)
{
    editor->ScaleEditChanged(250);
    editor->FigureTypeChosen(0);
    ASSERT_EQ(editor->EditedFigures().Count(), 2);
    EXPECT_EQ(editor->CurrentFigure(), 1);
    EXPECT_EQ(Figure(1).Points()[0], (TFloatPoint{252, 212}));
    EXPECT_FLOAT_EQ(Figure(1).Scale, 1.0f);
    EXPECT_EQ(editor->ScaleValue(), 100);
    // Adding does not make the project unsaved.
    EXPECT_TRUE(editor->ProjectSaved());
}

// NextFrame stores the start frame as frame 0, whose one figure is copied up to 255 figures;
// FrameClick loads it for editing. The refusal leaves the count at 255 and shows one message.
TEST_F(FigureCommandsTest, TheTwoHundredFiftySixthFigureIsRefused)
{
    // A stored frame filled to the limit, then edited (adding one by one would redraw 255 times).
    editor->NextFrame();
    TFigures& full = Project().Frames[0];
    full.Items.resize(255, full[0]);
    editor->FrameClick(0);
    ASSERT_EQ(editor->EditedFigures().Count(), 255);
    editor->AddFigure(1);
    EXPECT_EQ(editor->EditedFigures().Count(), 255);
    EXPECT_EQ(ui.Messages(), QStringList{"you cannot add any more figures"});
}

// Three figures, and the wheel wraps from 2 to 0. Deleting 0 leaves the figure that was in front
// of it at index 0 current; deleting the front one makes the new front, index 0, current.
TEST_F(FigureCommandsTest, DeletingMakesTheFigureInFrontCurrent)
{
    editor->AddFigure(1);
    editor->AddFigure(1);
    editor->Wheel(true);  // figure 0
    editor->DeleteCurrentFigure();
    EXPECT_EQ(editor->EditedFigures().Count(), 2);
    EXPECT_EQ(editor->CurrentFigure(), 0);
    editor->Wheel(true);
    editor->DeleteCurrentFigure();  // the front one: the new front figure becomes current
    EXPECT_EQ(editor->CurrentFigure(), 0);
    editor->DeleteCurrentFigure();
    EXPECT_EQ(editor->EditedFigures().Count(), 0);
    EXPECT_FALSE(editor->FigureControlsEnabled());
    EXPECT_TRUE(ui.Questions().isEmpty());  // Stickmen never ask
    // Commands on an empty frame do nothing.
    editor->DeleteCurrentFigure();
    editor->FlipCurrentFigure();
    editor->CenterCurrentFigure();
    editor->BringToFront();
    editor->SendToBack();
    editor->ScaleEditChanged(10);
    editor->MouseDown(TPoint{252, 212});
    editor->MouseMove(TPoint{200, 200});
    EXPECT_FALSE(editor->CopyCurrentTypeToBuilder());
    editor->AddFigure(1);
    EXPECT_TRUE(editor->FigureControlsEnabled());
}

// Types land on slots 2, 3 and 4. Frame 0 is stored with a Stickman and a C; the edited frame
// keeps them and gains the only A. After Yes, C's type moves from slot 4 into A's slot 2, so names
// read Stickman, C, B and every C figure, edited or stored, now has type 2 with its pose
// unchanged.
TEST_F(FigureCommandsTest, RemovingAnUnusedTypeMovesTheLastTypeIntoItsSlot)
{
    const int a = AddUserType("A", 2);
    const int b = AddUserType("B", 3);
    const int c = AddUserType("C", 4);
    ASSERT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{2, 3, 4}));
    editor->AddFigure(c);
    editor->NextFrame();  // frame 0 holds a Stickman and a C
    editor->AddFigure(a);
    const std::vector<TFloatPoint> cPose = Figure(1).Points();
    ui.AnswerYes();
    editor->DeleteCurrentFigure();  // the only A
    EXPECT_EQ(ui.Questions(), QStringList{TEditor::UnusedTypeQuestion});
    EXPECT_EQ(ui.Calls().back().QuestionKind, TInteraction::TQuestionKind::Information);
    EXPECT_EQ(editor->FigureTypeNames(), (QStringList{"Stickman", "C", "B"}));
    EXPECT_EQ(Project().FigureTypeCount(), 4);
    EXPECT_EQ(Types().Type(2).SegmentCount, 4);
    EXPECT_EQ(TypesOf(editor->EditedFigures()), (std::vector<int>{1, 2}));
    EXPECT_EQ(TypesOf(Project().Frames[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(Figure(1).Points(), cPose);
    editor->DrawFigures();  // every figure still fits its type
}

// NextFrame stores the A in frame 0, so deleting the edited copy asks nothing and the count stays
// at 3: the builder slot, the Stickman and A.
TEST_F(FigureCommandsTest, ATypeStillUsedInAStoredFrameIsNotOffered)
{
    const int a = AddUserType("A", 2);
    editor->AddFigure(a);
    editor->NextFrame();
    editor->DeleteCurrentFigure();
    EXPECT_TRUE(ui.Questions().isEmpty());
    EXPECT_EQ(Project().FigureTypeCount(), 3);
}

TEST_F(FigureCommandsTest, TheStoredCopyOfTheEditedFrameKeepsItsTypeInUse)
{
    // Frame 0 holds the only A; while it is edited and its A deleted, playback still draws
    // the stored copy, so the type must stay.
    const int a = AddUserType("A", 2);
    editor->AddFigure(a);
    editor->NextFrame();
    editor->FrameClick(0);
    editor->Wheel(true);
    ASSERT_EQ(Figure(editor->CurrentFigure()).TypeIndex, a);
    editor->DeleteCurrentFigure();
    EXPECT_TRUE(ui.Questions().isEmpty());
    EXPECT_EQ(Project().FigureTypeCount(), 3);
}

// With No, the A stays in slot 2 although no figure uses it.
TEST_F(FigureCommandsTest, NoToTheQuestionKeepsTheType)
{
    const int a = AddUserType("A", 2);
    editor->AddFigure(a);
    ui.AnswerNo();
    editor->DeleteCurrentFigure();
    EXPECT_EQ(Project().FigureTypeCount(), 3);
    EXPECT_EQ(editor->FigureTypeNames(), (QStringList{"Stickman", "A"}));
}

// After tagging, figure 3 is current; two wheel steps forward wrap 3 to 0, then 1. Bringing 1 to
// the front gives 0,2,3,1 and a second press changes nothing. Stepping back to index 2, colour 3,
// and sending it back gives 3,0,2,1.
TEST_F(FigureCommandsTest, FrontAndBackKeepTheOrderOfTheOthers)
{
    for (int i = 0; i < 3; ++i)
        editor->AddFigure(1);
    // Tag the figures by colour: 0, 1, 2, 3.
    for (int i = 0; i < 4; ++i) {
        while (editor->CurrentFigure() != i)
            editor->Wheel(true);
        ui.AnswerColor(static_cast<TColor>(i));
        editor->ChooseColor();
    }
    const auto colours = [this] {
        std::vector<TColor> c;
        for (const TFigure& f : editor->EditedFigures().Items)
            c.push_back(f.Color);
        return c;
    };
    editor->Wheel(true);
    editor->Wheel(true);  // figure 1
    editor->BringToFront();
    EXPECT_EQ(colours(), (std::vector<TColor>{0, 2, 3, 1}));
    EXPECT_EQ(editor->CurrentFigure(), 3);
    editor->BringToFront();
    EXPECT_EQ(colours(), (std::vector<TColor>{0, 2, 3, 1}));
    editor->Wheel(false);  // figure 2 (colour 3)
    editor->SendToBack();
    EXPECT_EQ(colours(), (std::vector<TColor>{3, 0, 2, 1}));
    EXPECT_EQ(editor->CurrentFigure(), 0);
    editor->SendToBack();
    EXPECT_EQ(colours(), (std::vector<TColor>{3, 0, 2, 1}));
}

// Flip mirrors each handle about the root's x: handle 5's offset from 252 changes sign. Two flips
// restore the pose only within float rounding, hence the tolerance.
TEST_F(FigureCommandsTest, FlipTwiceRestoresThePoseAndCenterMovesTheRoot)
{
    const std::vector<TFloatPoint> before = Figure(0).Points();
    editor->FlipCurrentFigure();
    EXPECT_TRUE(Figure(0).Flipped);
    EXPECT_EQ(Figure(0).Points()[0], before[0]);
    EXPECT_NEAR(Figure(0).Points()[5].X - 252, -(before[5].X - 252), 1e-3);
    editor->FlipCurrentFigure();
    EXPECT_FALSE(Figure(0).Flipped);
    for (size_t h = 0; h < before.size(); ++h) {
        EXPECT_NEAR(Figure(0).Points()[h].X, before[h].X, 1e-3);
        EXPECT_NEAR(Figure(0).Points()[h].Y, before[h].Y, 1e-3);
    }
    Drag(TPoint{252, 212}, {TPoint{40, 30}});
    editor->CenterCurrentFigure();
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{252, 212}));
}

// The dialog opens on the current colour, and ColorDialogColor follows the current figure: 0 for
// the new black one, 0x123456 back on figure 0.
TEST_F(FigureCommandsTest, ColourDialogStartsFromTheFigureColourAndCancelChangesNothing)
{
    ui.AnswerColor(0x123456);
    editor->ChooseColor();
    EXPECT_EQ(Figure(0).Color, 0x123456u);
    ui.AnswerCancel(TScriptedInteraction::TCallKind::Color);
    editor->ChooseColor();
    EXPECT_EQ(Figure(0).Color, 0x123456u);
    EXPECT_EQ(ui.Calls().back().InitialColor, 0x123456u);
    editor->AddFigure(1);
    EXPECT_EQ(editor->ColorDialogColor(), 0u);
    editor->Wheel(true);
    EXPECT_EQ(editor->ColorDialogColor(), 0x123456u);
}

TEST_F(FigureCommandsTest, ScaleEditSetsTheScaleAndFollowsTheCurrentFigure)
{
    editor->ScaleEditChanged(150);
    EXPECT_FLOAT_EQ(Figure(0).Scale, 1.5f);
    editor->AddFigure(1);
    EXPECT_EQ(editor->ScaleValue(), 100);
    editor->Wheel(true);
    EXPECT_EQ(editor->ScaleValue(), 150);
}

// The picture is filled with red 10, green 20, blue 30; CanvasColor reads it back as 0x1E140A,
// blue in the high byte and red in the low.
TEST_F(FigureCommandsTest, BackgroundChoiceSetsTheEditedFrame)
{
    auto image = std::make_unique<TImageGeneral>();
    QImage picture(505, 425, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    image->SetBitmap(picture);
    const int index = Project().AddBackground(std::move(image), "dark.bmp");
    EXPECT_EQ(editor->BackgroundNames(), (QStringList{"White Back", "dark.bmp"}));
    editor->SetBackground(index);
    EXPECT_EQ(editor->BackgroundSelection(), index);
    EXPECT_EQ(editor->EditedFigures().BackgroundIndex, index);
    EXPECT_EQ(CanvasColor(2, 2), 0x1E140Au);
    editor->SetBackground(9);  // not in the list: ignored
    EXPECT_EQ(editor->EditedFigures().BackgroundIndex, index);
}

// The builder slot, type 0, receives a copy of the current figure's Stickman type.
TEST_F(FigureCommandsTest, EditCopiesTheCurrentTypeIntoTheBuilderSlot)
{
    EXPECT_TRUE(editor->CopyCurrentTypeToBuilder());
    EXPECT_EQ(Types().Type(0).SegmentCount, Types().Type(1).SegmentCount);
}

}  // namespace
