/*
 * Drives a fresh editor from the shared fixture through presses, moves, releases, wheel turns and
 * scale changes, and checks the figures' points and the canvas pixels that result. The first tests
 * pin down the start state and how a press chooses the current figure and its drag target.
 * PartialRedrawTest then compares each incremental redraw with a full DrawFigures pass, and checks
 * that each step's reported changed region covers every pixel it changed. The last tests cover the
 * key colour chosen for a figure's colour and scales at the edit's limits.
 */
#include "support/EditorFixture.h"

#include "editor/EditCanvas.h"

namespace {

// Computed in double so the length check after a drag can use a tight tolerance.
double Distance(TFloatPoint a, TFloatPoint b) { return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y); }

// The root sits at 252,212, which is 505/2 and 425/2 in whole pixels, the middle of the 505 by 425
// canvas checked below.
TEST_F(EditorTest, StartsWithOneBlackStickmanAtTheCentre)
{
    ASSERT_EQ(editor->EditedFigures().Count(), 1);
    const TFigure& stickman = Figure(0);
    EXPECT_EQ(stickman.TypeIndex, TFigureTypeList::StickmanSlot);
    EXPECT_EQ(stickman.Color, 0u);
    EXPECT_FLOAT_EQ(stickman.Scale, 1.0f);
    EXPECT_EQ(stickman.Points()[0], (TFloatPoint{252, 212}));
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
    EXPECT_EQ(editor->ScaleValue(), 100);
    // -1 is the end frame: nothing has been stored yet, so there are no frames and no thumbnails.
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameCount(), 0);
    EXPECT_EQ(editor->Thumbnails().Count(), 0);
    EXPECT_TRUE(editor->ProjectSaved());
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(505, 425));
    // White canvas, orange root mark of the current figure, black body.
    EXPECT_EQ(CanvasColor(0, 0), 0xFFFFFFu);
    EXPECT_EQ(CanvasColor(252, 212), TEditCanvas::SelectedRootColor);
    const TFloatPoint neck = stickman.Points()[1];
    // The midpoint between root and neck lies on the body segment; the cast drops the fraction of
    // its y.
    EXPECT_EQ(CanvasColor(252, static_cast<int>((212 + neck.Y) / 2)), 0u);
    // Handle marks of the current figure's other handles are red.
    EXPECT_EQ(CanvasColor(SegmentEnd(0, StickmanForearm).X, SegmentEnd(0, StickmanForearm).Y), TEditCanvas::CurrentHandleColor);
}

TEST_F(EditorTest, DraggingAHandTurnsTheForearmAboutTheElbowAndKeepsItsLength)
{
    const TSegmentStruct& forearm = Types().Type(1).Segments[StickmanForearm];
    const TFloatPoint elbow = Figure(0).Points()[forearm.StartHandle];
    const std::vector<TFloatPoint> before = Figure(0).Points();

    // The hand is pulled through 150,150 to 140,100, but it lands at forearm length from the
    // elbow, so it need not lie on the last mouse point.
    Drag(SegmentEnd(0, StickmanForearm), {TPoint{150, 150}, TPoint{140, 100}});

    const TFigure& figure = Figure(0);
    EXPECT_EQ(figure.Points()[forearm.StartHandle], elbow);
    EXPECT_NEAR(Distance(elbow, figure.Points()[forearm.EndHandle]), forearm.Length, 1e-3);
    // The stored angle is the direction from the elbow to the last mouse point, not to where the
    // hand ended up.
    EXPECT_NEAR(figure.Angles[StickmanForearm], SegmentAngleFromPoints(elbow, TFloatPoint{140, 100}), 1e-9);
    // Every other handle stays where it was.
    for (size_t h = 0; h < before.size(); ++h) {
        if (h != forearm.EndHandle) {
            EXPECT_EQ(figure.Points()[h], before[h]) << "handle " << h;
        }
    }
    EXPECT_EQ(editor->DragTarget(), TEditor::NoDrag);
}

// A root drag from 252,212 ending at 272,202 shifts every handle and the bounds by exactly 20,-10;
// the point in between changes nothing in the result.
TEST_F(EditorTest, DraggingTheRootMovesTheWholeFigure)
{
    const std::vector<TFloatPoint> before = Figure(0).Points();
    const TRect bounds = Figure(0).Bounds();
    Drag(TPoint{252, 212}, {TPoint{260, 215}, TPoint{272, 202}});
    for (size_t h = 0; h < before.size(); ++h)
        EXPECT_EQ(Figure(0).Points()[h], (TFloatPoint{before[h].X + 20, before[h].Y - 10})) << "handle " << h;
    EXPECT_EQ(Figure(0).Bounds(), (TRect{bounds.Left + 20, bounds.Top - 10, bounds.Right + 20, bounds.Bottom - 10}));
}

// The added Stickman lies exactly on the first, so every handle is shared. With figure 0 made
// current, the press still goes to figure 1, the later one in the list, which becomes current with
// a forearm drag.
TEST_F(EditorTest, PressOnSharedHandlesPicksTheFrontFigure)
{
    editor->AddFigure(TFigureTypeList::StickmanSlot);  // lies exactly on the first one
    editor->Wheel(true);                                // make the back figure current
    ASSERT_EQ(editor->CurrentFigure(), 0);
    editor->MouseDown(SegmentEnd(0, StickmanForearm));
    EXPECT_EQ(editor->CurrentFigure(), 1);
    EXPECT_EQ(editor->DragTarget(), StickmanForearm);
    editor->MouseUp();
}

// 5,5 touches neither figure, so figure 1, current since it was added, stays current and the
// following move leaves every pixel as it was.
TEST_F(EditorTest, PressOutsideEveryFigureKeepsTheCurrentFigureAndStartsNoDrag)
{
    editor->AddFigure(TFigureTypeList::StickmanSlot);
    const QImage before = editor->Canvas().Image().copy();
    editor->MouseDown(TPoint{5, 5});
    EXPECT_EQ(editor->CurrentFigure(), 1);
    EXPECT_EQ(editor->DragTarget(), TEditor::NoDrag);
    editor->MouseMove(TPoint{30, 30});
    EXPECT_EQ(editor->Canvas().Image(), before);
}

// Wheel(true) steps forward and wraps from the last figure to 0; Wheel(false) steps back and wraps
// from 0 to the last, so 0 goes to 2, then 1.
TEST_F(EditorTest, WheelCyclesTheCurrentFigureWithWrapAround)
{
    editor->Wheel(false);
    EXPECT_EQ(editor->CurrentFigure(), 0);  // one figure: nothing happens
    editor->AddFigure(1);
    editor->AddFigure(1);
    ASSERT_EQ(editor->CurrentFigure(), 2);
    editor->Wheel(true);
    EXPECT_EQ(editor->CurrentFigure(), 0);
    editor->Wheel(false);
    EXPECT_EQ(editor->CurrentFigure(), 2);
    editor->Wheel(false);
    EXPECT_EQ(editor->CurrentFigure(), 1);
}

// A drag in progress ends if the current figure changes by the wheel or by adding a figure, so
// later moves cannot move the figure that became current.
TEST_F(EditorTest, ADragEndsWhenTheCurrentFigureChangesOtherwise)
{
    editor->AddFigure(1);
    editor->MouseDown(SegmentEnd(1, StickmanForearm));
    ASSERT_EQ(editor->DragTarget(), StickmanForearm);
    editor->Wheel(true);
    EXPECT_EQ(editor->DragTarget(), TEditor::NoDrag);
    const std::vector<TFloatPoint> before = Figure(0).Points();
    editor->MouseMove(TPoint{10, 10});
    EXPECT_EQ(Figure(0).Points(), before);

    editor->MouseDown(SegmentEnd(0, StickmanForearm));
    editor->AddFigure(1);
    EXPECT_EQ(editor->DragTarget(), TEditor::NoDrag);
}

// After the same drag, the partial redraw must leave exactly the pixels a full redraw gives.
class PartialRedrawTest : public EditorTest {
protected:
    // The incremental image is copied first because DrawFigures repaints the same canvas; every
    // differing pixel is counted so a failure shows how much went wrong.
    void ExpectSameAsFullRedraw()
    {
        const QImage partial = editor->Canvas().Image().copy();
        editor->DrawFigures();
        const QImage full = editor->Canvas().Image();
        ASSERT_EQ(partial.size(), full.size());
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += partial.pixel(x, y) != full.pixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    // Afterwards figure 0 is at 252,212, 1 at 232,212, 2 at 282,230, 3 at 262,180 and 4 back at
    // 252,212. The wheel steps back from 3 to 2 before the colour is chosen.
    void AddCrowd()
    {
        // Five overlapping Stickmen: each new one lands in front at the centre and is moved by
        // its root; figure 2 is green, figure 4 stays at the centre over figure 0.
        const TPoint places[] = {TPoint{232, 212}, TPoint{282, 230}, TPoint{262, 180}};
        for (TPoint place : places) {
            editor->AddFigure(1);
            Drag(TPoint{252, 212}, {place});
        }
        editor->Wheel(false);
        ASSERT_EQ(editor->CurrentFigure(), 2);
        ui.AnswerColor(0x008000);
        editor->ChooseColor();
        editor->AddFigure(1);
    }
};

// Figure 1 has figure 0 behind it and figures 2 to 4 in front; twelve moves sweep the hand from
// 100,60 to 375,280 across them.
TEST_F(PartialRedrawTest, HandleDragAmongOverlappingFigures)
{
    AddCrowd();
    // Figure 1 has figures behind and in front of it.
    editor->MouseDown(SegmentEnd(1, StickmanForearm));
    ASSERT_EQ(editor->CurrentFigure(), 1);
    ASSERT_EQ(editor->DragTarget(), StickmanForearm);
    for (int step = 0; step < 12; ++step)
        editor->MouseMove(TPoint{100 + step * 25, 60 + step * 20});
    editor->MouseUp();
    ExpectSameAsFullRedraw();
}

// The press on 252,212 reaches figure 4, the front one over figure 0's root; 5,420 pushes it
// partly past the canvas edge before 300,212 brings it back.
TEST_F(PartialRedrawTest, WholeFigureDraggedAcrossOthersAndPastTheEdge)
{
    AddCrowd();
    editor->MouseDown(TPoint{252, 212});
    ASSERT_EQ(editor->CurrentFigure(), 4);
    ASSERT_EQ(editor->DragTarget(), TEditor::DragWholeFigure);
    for (TPoint p : {TPoint{230, 200}, TPoint{200, 240}, TPoint{60, 300}, TPoint{5, 420}, TPoint{300, 212}})
        editor->MouseMove(p);
    editor->MouseUp();
    ExpectSameAsFullRedraw();
}

// The view repaints only what a step reports as changed: every changed pixel must be reported,
// and a figure moved far is reported as its two areas, without the gap between them.
TEST_F(PartialRedrawTest, EachStepReportsEveryChangedPixelAndNotTheGapOfAFarMove)
{
    AddCrowd();
    editor->MouseDown(TPoint{252, 212});
    ASSERT_EQ(editor->DragTarget(), TEditor::DragWholeFigure);
    // Drops whatever the press reported, so each move's region is judged on its own.
    editor->Canvas().TakeChangedRegion();
    for (const TPoint p : {TPoint{255, 214}, TPoint{60, 300}, TPoint{440, 100}, TPoint{443, 98}, TPoint{500, 420}}) {
        SCOPED_TRACE(testing::Message() << "to " << p.X << "," << p.Y);
        const QImage before = editor->Canvas().Image().copy();
        editor->MouseMove(p);
        const QRegion changed = editor->Canvas().TakeChangedRegion();
        EXPECT_EQ(UnreportedPixels(before, changed), 0);
        EXPECT_FALSE(changed.isEmpty());
        // 440,100 is the far jump from 60,300; 250,200 is the exact midpoint of the two places,
        // and the unmoved figures there change no pixel, so it must not be reported.
        if (p.X == 440) {
            EXPECT_FALSE(changed.contains(QPoint(250, 200)));
        }
    }
    editor->MouseUp();
    ExpectSameAsFullRedraw();
}

TEST_F(PartialRedrawTest, FiguresReachedOnlyThroughAChainOfOverlapsAreRedrawn)
{
    // Three Stickmen in a row: the first overlaps the second, the second the third, but the
    // third is far from the first. Redrawing the second must redraw the third over it.
    Drag(TPoint{252, 212}, {TPoint{120, 212}});
    editor->AddFigure(1);
    Drag(TPoint{252, 212}, {TPoint{190, 212}});
    editor->AddFigure(1);
    Drag(TPoint{252, 212}, {TPoint{240, 212}});
    ui.AnswerColor(0x0000FF);  // the arms of the second and third cross: red over black
    editor->ChooseColor();
    ASSERT_TRUE(RectsOverlap(Figure(0).Bounds(), Figure(1).Bounds()));
    ASSERT_TRUE(RectsOverlap(Figure(1).Bounds(), Figure(2).Bounds()));
    // Figure 0's bounds grown by 8 on three sides and 18 below still miss figure 2, so figure 2 is
    // reached only through figure 1.
    const TRect far{Figure(0).Bounds().Left - 8, Figure(0).Bounds().Top - 8, Figure(0).Bounds().Right + 8,
                    Figure(0).Bounds().Bottom + 18};
    ASSERT_FALSE(RectsOverlap(far, Figure(2).Bounds()));

    editor->MouseDown(TPoint{120, 212});
    ASSERT_EQ(editor->CurrentFigure(), 0);
    editor->MouseMove(TPoint{120, 218});
    editor->MouseUp();
    ExpectSameAsFullRedraw();
}

// Scale 10 gives a tenth of the Stickman's size, small enough for the root mark to reach past the
// figure's bounds.
TEST_F(PartialRedrawTest, SmallFigureWhoseRootMarkReachesPastItsBounds)
{
    editor->AddFigure(1);
    editor->ScaleEditChanged(10);
    editor->MouseDown(TPoint{252, 212});
    ASSERT_EQ(editor->DragTarget(), TEditor::DragWholeFigure);
    for (TPoint p : {TPoint{255, 214}, TPoint{259, 219}, TPoint{300, 100}})
        editor->MouseMove(p);
    editor->MouseUp();
    ExpectSameAsFullRedraw();
}

// Each scale change redraws on its own, both when the figure grows to 2.5 and when it shrinks to
// 0.4.
TEST_F(PartialRedrawTest, ScaleChangeRedrawsLikeAFullRedraw)
{
    editor->AddFigure(1);
    Drag(TPoint{252, 212}, {TPoint{300, 230}});
    editor->ScaleEditChanged(250);
    ExpectSameAsFullRedraw();
    editor->ScaleEditChanged(40);
    ExpectSameAsFullRedraw();
}

// In both cases the key colour differs from the figure's own colour: green gets 0x0000FF, and
// 0x0000FF gets green.
TEST(EditCanvasKeyColour, GreenFiguresUseRedAsKeyOthersGreen)
{
    TFigureTypeList types;
    TFigure figure;
    figure.SetFigureType(types, 1);
    figure.Color = 0x008000;
    EXPECT_EQ(TEditCanvas::KeyColorFor(figure, types), 0x0000FFu);
    figure.Color = 0x0000FF;
    EXPECT_EQ(TEditCanvas::KeyColorFor(figure, types), 0x008000u);
}

TEST_F(EditorTest, GreenFigureIsDrawnInGreen)
{
    ui.AnswerColor(0x008000);
    editor->ChooseColor();
    const TFloatPoint neck = Figure(0).Points()[1];
    EXPECT_EQ(CanvasColor(252, static_cast<int>((212 + neck.Y) / 2)), 0x008000u);
}

// ScaleEditChanged takes hundredths, as 150 gives 1.5 elsewhere, so MaxScale gives 1000; 0 is
// accepted as scale 0.
TEST_F(EditorTest, HugeScaleDoesNotNeedAHugeBitmap)
{
    // 1000 times the Stickman: far larger than the canvas; drawing and dragging still work.
    editor->ScaleEditChanged(TEditor::MaxScale);
    EXPECT_FLOAT_EQ(Figure(0).Scale, 1000.0f);
    editor->MouseDown(TPoint{252, 212});
    editor->MouseMove(TPoint{250, 210});
    editor->MouseUp();
    editor->ScaleEditChanged(0);
    EXPECT_FLOAT_EQ(Figure(0).Scale, 0.0f);
}

}  // namespace
