// The edit canvas of a smooth project: drawn at the view's scale, switched with one undo step,
// and redrawn in part exactly as in whole.

#include "support/EditorFixture.h"

#include <set>

namespace {

size_t ColourCount(const QImage& image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

int Differing(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

}  // namespace

TEST_F(EditorTest, SmoothCanvasFollowsTheViewScaleAndPixelOneStaysEnlargedByTheView)
{
    ASSERT_TRUE(Project().SmoothLines);
    EXPECT_TRUE(editor->Canvas().Smooth());
    EXPECT_GT(ColourCount(editor->Canvas().Image()), 10u);

    editor->SetViewScale(4);
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(4 * 505, 4 * 425));
    EXPECT_EQ(editor->Canvas().Width(), 505);
    EXPECT_EQ(editor->Canvas().Scale(), 4);
    EXPECT_FALSE(editor->CanUndo()) << "the view is no change to the project";

    editor->SetSmoothLines(false);
    EXPECT_FALSE(Project().SmoothLines);
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(505, 425));
    EXPECT_EQ(ColourCount(editor->Canvas().Image()), 4u);  // white, black, the root and handle marks
    EXPECT_FALSE(editor->ProjectSaved());
    EXPECT_EQ(editor->UndoName(), QStringLiteral("Smooth Lines"));

    editor->Undo();
    EXPECT_TRUE(Project().SmoothLines);
    EXPECT_EQ(editor->Canvas().Image().size(), QSize(4 * 505, 4 * 425));
    editor->Redo();
    EXPECT_FALSE(Project().SmoothLines);
}

TEST_F(EditorTest, SmoothPartialRedrawAtAZoomEqualsAFullRedraw)
{
    editor->SetViewScale(2.5);
    for (const TPoint place : {TPoint{232, 212}, TPoint{282, 230}}) {
        editor->AddFigure(1);
        Drag(TPoint{252, 212}, {place});
    }
    ui.AnswerColor(0x2040C0);
    editor->ChooseColor();
    // A hand dragged, then a whole figure across the others and past the edge.
    editor->MouseDown(SegmentEnd(1, StickmanForearm));
    ASSERT_EQ(editor->DragTarget(), StickmanForearm);
    editor->Canvas().TakeChangedRegion();
    for (int step = 0; step < 6; ++step) {
        const QImage before = editor->Canvas().Image().copy();
        editor->MouseMove(TPoint{100 + step * 40, 60 + step * 30});
        const QRegion changed = editor->Canvas().TakeChangedRegion();
        EXPECT_EQ(UnreportedPixels(before, changed), 0) << "step " << step;
    }
    editor->MouseUp();
    Drag(TPoint{282, 230}, {TPoint{250, 200}, TPoint{20, 410}, TPoint{300, 212}});

    const QImage partial = editor->Canvas().Image().copy();
    editor->DrawFigures();
    EXPECT_EQ(Differing(partial, editor->Canvas().Image()), 0);
}

// A filled, translucent type in a pixel project: the canvas draws it straight (no key colour
// could stand for its blended pixels), the fill follows a drag, and the partial redraw still
// equals the full one.
TEST_F(EditorTest, AFillFollowsADragAndStyledFiguresRedrawInPartAsInWhole)
{
    editor->SetSmoothLines(false);
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 60, 3, 0.0, false, 0);
    type->AddSegment(1, skLine, 60, 3, M_PI / 2, false, 0);
    type->Styles.Edit(1, type->SegmentCount).Opacity = 40;
    type->Styles.Fills.push_back(TFill{{0, 1, 2}, 0xFF0000, 100});
    const int slot = Project().FigureTypes.Add(std::move(type), QStringLiteral("corner"));
    editor->AddFigure(slot);
    editor->AddFigure(1);  // a Stickman in front
    const int corner = 1;
    ASSERT_EQ(Figure(corner).TypeIndex, slot);
    const auto centroid = [&] {
        const auto& p = Figure(corner).Points();
        return TPoint{static_cast<int>((p[0].X + p[1].X + p[2].X) / 3), static_cast<int>((p[0].Y + p[1].Y + p[2].Y) / 3)};
    };
    const TPoint before = centroid();
    EXPECT_EQ(CanvasColor(before.X, before.Y), 0xFF0000u);

    // The corner's end handle swings: the fill turns with it.
    editor->MouseDown(HandlePoint(corner, 2));
    ASSERT_EQ(editor->CurrentFigure(), corner);
    for (const TPoint to : {TPoint{300, 320}, TPoint{260, 340}, TPoint{200, 330}})
        editor->MouseMove(to);
    editor->MouseUp();
    const TPoint after = centroid();
    ASSERT_GT(std::abs(after.X - before.X) + std::abs(after.Y - before.Y), 10);
    EXPECT_EQ(CanvasColor(after.X, after.Y), 0xFF0000u);

    const QImage partial = editor->Canvas().Image().copy();
    editor->DrawFigures();
    EXPECT_EQ(Differing(partial, editor->Canvas().Image()), 0);
}
