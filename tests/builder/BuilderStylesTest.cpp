/*
 * Tests for the figure builder's styles: segment colour, opacity and circle inside, and fills
 * picked from handles. Each test drives the builder through the fixture's clicks, drags and
 * two-click adds, then checks the type's styles, status text, selection and undo captions. Several
 * tests loop over cases, applying a command, undoing it, redoing it, and undoing again so the next
 * case starts from the same state. The last tests check that styles survive a file round trip,
 * change the file version only when present, and come and go with a whole adopted type.
 */
#include "BuilderFixture.h"

#include <functional>

namespace {

class BuilderStylesFixture : public BuilderFixture {
protected:
    // The styles of the type being edited, read fresh on each call so the test sees every change.
    const TFigureStyles& Styles() const { return Type().Styles; }

    // Picks the given handles of a new fill one click each.
    void PickFill(std::initializer_list<int> handles, TColor color = 0x00C000)
    {
        builder.StartNewFill(color);
        // Each handle is clicked at its position rounded to whole pixels. A repeated first handle
        // closes the fill once three are picked.
        for (const int h : handles)
            Click(At(Handle(h)));
    }

    // MakeChain and a fill through all four handles: the quad (160,152) (160,104) (200,104)
    // (200,150), closed on its first handle.
    void MakeFilledChain()
    {
        MakeChain();
        PickFill({0, 1, 2, 3, 0});
        ASSERT_EQ(Styles().Fills.size(), 1u);
    }

    int FileVersion(const TFigureType& type)
    {
        TFigureType read;
        // The version is whatever a fresh type reports after loading the saved bytes, so it checks
        // what a reader actually sees.
        return read.LoadFromFileData(type.ToFileData()).Version;
    }
};

}  // namespace

TEST_F(BuilderStylesFixture, EachSegmentStyleCommandIsOneUndoStep)
{
    struct Case {
        const char* caption;
        std::function<void(TFigureBuilder&)> command;
        TSegmentStyle expected;
    };
    const auto style = [](auto change) {
        TSegmentStyle s;
        change(s);
        return s;
    };
    const std::vector<Case> cases{
        {"Undo Colour", [](TFigureBuilder& b) { b.SetSegmentColor(0x00FF00); },
         style([](TSegmentStyle& s) {
             s.HasColor = true;
             s.Color = 0x00FF00;
         })},
        {"Undo Opacity", [](TFigureBuilder& b) { b.SetSegmentOpacity(40); },
         style([](TSegmentStyle& s) { s.Opacity = 40; })},
        {"Undo Opacity", [](TFigureBuilder& b) { b.SetSegmentOpacity(-5); },
         style([](TSegmentStyle& s) { s.Opacity = 0; })},
        {"Undo Inside", [](TFigureBuilder& b) { b.SetCircleInside(TCircleInside::Empty); },
         style([](TSegmentStyle& s) { s.Inside = TCircleInside::Empty; })},
        {"Undo Inside", [](TFigureBuilder& b) { b.SetCircleInside(TCircleInside::Own, 0x123456); },
         style([](TSegmentStyle& s) { s.Inside = TCircleInside::Own; })},
        {"Undo Inside", [](TFigureBuilder& b) { b.SetCircleInside(TCircleInside::Other, 0x123456); },
         style([](TSegmentStyle& s) {
             s.Inside = TCircleInside::Other;
             s.InsideColor = 0x123456;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        TFigureBuilder b;
        // The builder's single segment becomes a circle here. That step, Undo Kind, is the one the
        // undo at 687 must fall back to.
        b.ChangeKind();  // a circle, so that the inside matters
        c.command(b);
        const TFigureStyles& styles = b.WorkType().Styles;
        EXPECT_EQ(styles.Of(0), c.expected);
        EXPECT_EQ(b.UndoCaption(), QString::fromLatin1(c.caption));

        b.Undo();
        // Undo removes only the style, leaving the kind change and its caption in place.
        EXPECT_FALSE(styles.IsStyled());
        EXPECT_EQ(b.UndoCaption(), QStringLiteral("Undo Kind"));
        EXPECT_EQ(b.WorkType().Segments[0].Kind, skCircle);
        b.Redo();
        EXPECT_EQ(styles.Of(0), c.expected);
    }
}

TEST_F(BuilderStylesFixture, StylesGoToTheSelectedSegmentAndBackToTheFiguresColour)
{
    MakeChain();
    // Clicking segment 1's end handle selects segment 1, so the styles go to it alone.
    Click(At(EndOf(1)));
    builder.SetSegmentColor(0x0000FF);
    builder.SetSegmentOpacity(55);
    // Once any segment is styled, there is one style entry for each of the three segments; the
    // others stay default.
    ASSERT_EQ(Styles().Segments.size(), 3u);
    EXPECT_EQ(Styles().Of(0), TSegmentStyle{});
    EXPECT_EQ(Styles().Of(2), TSegmentStyle{});
    EXPECT_TRUE(Styles().Of(1).HasColor);
    // The status line for this styled segment adds its opacity; the plain one at 824 has none.
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 40, dynamic, opacity 55"));

    // std::nullopt removes the segment's own colour, so it is drawn in the figure's colour again.
    // This is its own undo step, and Undo brings back the exact colour.
    builder.SetSegmentColor(std::nullopt);
    EXPECT_FALSE(Styles().Of(1).HasColor);
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Colour"));
    builder.Undo();
    EXPECT_TRUE(Styles().Of(1).HasColor);
    EXPECT_EQ(Styles().Of(1).Color, 0x0000FFu);
}

TEST_F(BuilderStylesFixture, ChangesToWhatIsThereTakeNoStep)
{
    builder.SetSegmentColor(std::nullopt);
    builder.SetSegmentOpacity(100);
    // 250 is held to 100, the opacity already there, so no step is taken.
    builder.SetSegmentOpacity(250);  // held to 100
    builder.SetCircleInside(TCircleInside::White);
    // With no fill selected, and none being picked, the fill commands and CancelFill have nothing
    // to change.
    builder.SetFillColor(0x0000FF);  // no fill is selected
    builder.SetFillOpacity(20);
    builder.DeleteSelectedFill();
    builder.CancelFill();
    EXPECT_FALSE(builder.UndoEnabled());
    EXPECT_FALSE(Styles().IsStyled());

    builder.SetSegmentColor(0x00FF00);
    // Setting the colour it already has takes no step, so a single Undo empties the history.
    builder.SetSegmentColor(0x00FF00);
    builder.Undo();
    EXPECT_FALSE(builder.UndoEnabled());
}

TEST_F(BuilderStylesFixture, NewFillTakesTheHandlesInTheOrderClicked)
{
    MakeChain();
    // Closed on its first handle, or with Enter once it has three.
    const std::vector<std::pair<const char*, std::function<void()>>> closers{
        {"first handle", [&] { Click(At(Handle(2))); }},
        {"enter", [&] { EXPECT_TRUE(builder.CloseFill()); }},
    };
    // The same picking sequence runs once for each way of closing a fill. The first iteration
    // leaves a fill behind, and the second adds another.
    for (const auto& [name, close] : closers) {
        SCOPED_TRACE(name);
        builder.StartNewFill(0x00C000);
        EXPECT_TRUE(builder.PickingFill());
        EXPECT_TRUE(builder.CrossCursor());
        EXPECT_EQ(builder.StatusText(), QStringLiteral("click the handles of the fill in order"));
        Click(At(Handle(2)));
        Click(TPoint{20, 20});  // a miss changes nothing
        Click(At(Handle(0)));
        EXPECT_EQ(builder.StatusText(), QStringLiteral("click the next handle of the fill"));
        // Clicking the last picked handle again adds nothing: the picked list stays 2, 0 and then
        // gets 3.
        Click(At(Handle(0)));  // the same handle again is not taken twice
        Click(At(Handle(3)));
        EXPECT_EQ(builder.PickedHandles(), (std::vector<uint8_t>{2, 0, 3}));
        EXPECT_EQ(builder.StatusText(),
                  QStringLiteral("click the next handle, or the first one or Enter to close the fill"));
        // Picking clicks neither select segments nor arm a drag. Segment 2 stays selected from the
        // last Add.
        EXPECT_EQ(builder.SelectedSegment(), 2);  // picking selects nothing
        EXPECT_EQ(builder.DragTarget(), TFigureBuilder::NoHandle);
        close();

        EXPECT_FALSE(builder.PickingFill());
        EXPECT_FALSE(builder.CrossCursor());
        const TFill& fill = Styles().Fills.back();
        EXPECT_EQ(fill.Handles, (std::vector<uint8_t>{2, 0, 3}));
        EXPECT_EQ(fill.Color, 0x00C000u);
        EXPECT_EQ(fill.Opacity, 100);
        // The new fill becomes the selected one, at the last index.
        EXPECT_EQ(builder.SelectedFill(), static_cast<int>(Styles().Fills.size()) - 1);
        EXPECT_EQ(builder.StatusText(), QStringLiteral("fill: 3 handles, opacity 100"));
        EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo New Fill"));
    }
    builder.Undo();
    // One Undo for each closed fill brings the caption back to the chain's last Add.
    builder.Undo();
    EXPECT_TRUE(Styles().Fills.empty());
    EXPECT_EQ(builder.SelectedFill(), -1);
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Add"));
}

TEST_F(BuilderStylesFixture, AFillOfTooFewHandlesDoesNotClose)
{
    MakeChain();
    PickFill({1, 2});
    // Clicking the first handle again with only two picked does not close the fill, and picking
    // continues.
    Click(At(Handle(1)));  // back on the first handle with only two
    EXPECT_FALSE(builder.CloseFill());
    EXPECT_TRUE(builder.PickingFill());
    EXPECT_EQ(builder.StatusText(), QStringLiteral("a fill needs at least three handles"));
    EXPECT_TRUE(Styles().Fills.empty());
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Add"));
    Click(At(Handle(3)));
    EXPECT_TRUE(builder.CloseFill());
}

TEST_F(BuilderStylesFixture, EscapeOrAnyOtherCommandEndsPickingWithoutAFill)
{
    const std::vector<std::pair<const char*, std::function<void(TFigureBuilder&)>>> commands{
        {"escape", [](TFigureBuilder& b) { b.CancelFill(); }},
        {"kind", [](TFigureBuilder& b) { b.ChangeKind(); }},
        {"thickness", [](TFigureBuilder& b) { b.SetThickness(9); }},
        {"colour", [](TFigureBuilder& b) { b.SetSegmentColor(0x0000FF); }},
        {"add", [](TFigureBuilder& b) { b.StartAddingSegment(skLine); }},
        {"duplicate", [](TFigureBuilder& b) { b.StartDuplicating(); }},
        {"undo", [](TFigureBuilder& b) { b.Undo(); }},
        {"new", [](TFigureBuilder& b) { b.Initialize(); }},  // last: it empties the history
    };
    MakeChain();
    // Each command runs while three handles are picked, and must end picking with no fill.
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        PickFill({0, 1, 2});
        command(builder);
        EXPECT_FALSE(builder.PickingFill());
        EXPECT_TRUE(builder.PickedHandles().empty());
        EXPECT_FALSE(builder.CloseFill());
        EXPECT_TRUE(Styles().Fills.empty());
        builder.Undo();  // back to the chain for the next command
        // Escape takes no step and the undo command already undid an Add, so the Undo above may
        // have undone one or two Adds. Redoing until three segments exist restores the chain
        // either way.
        for (int i = 0; i < 2 && Type().SegmentCount < 3; ++i)
            builder.Redo();
    }
}

TEST_F(BuilderStylesFixture, EscapeShowsTheSelectionAgain)
{
    PickFill({0, 1});
    builder.CancelFill();
    // After Escape, the status line describes the selected segment again, not the picking prompt.
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 48, dynamic"));
    EXPECT_FALSE(builder.CrossCursor());
}

TEST_F(BuilderStylesFixture, AClickInsideAFillSelectsTheOneOnTop)
{
    MakeFilledChain();
    // The triangle (160,152), (160,104), (200,104) lies above the diagonal from (160,152) to
    // (200,104). At x = 190 that diagonal is at y = 116, so (190,140) is in the quad only.
    PickFill({0, 1, 2, 0}, 0xFF0000);  // the triangle over the quad's upper-left half
    Click(TPoint{20, 20});
    EXPECT_EQ(builder.SelectedFill(), -1);

    Click(TPoint{190, 140});  // inside the quad alone
    EXPECT_EQ(builder.SelectedFill(), 0);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("fill: 4 handles, opacity 100"));
    // At x = 170 the diagonal is at y = 140, so (170,112) is inside both fills. The fill added
    // later wins.
    Click(TPoint{170, 112});  // inside both: the later fill is drawn on top
    EXPECT_EQ(builder.SelectedFill(), 1);

    Click(At(EndOf(1)));  // a handle selects its segment instead
    EXPECT_EQ(builder.SelectedFill(), -1);
    EXPECT_EQ(builder.SelectedSegment(), 1);
    Click(TPoint{190, 140});
    Click(TPoint{300, 20});  // empty ground
    EXPECT_EQ(builder.SelectedFill(), -1);
    // Selection changes are not undo steps: the newest step is still the second fill.
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo New Fill"));  // selecting is no step

    // The fill moves with the pose.
    Drag(At(Handle(0)), TPoint{60, 152});  // the root: the whole figure 100 pixels left
    EXPECT_EQ(builder.FillAt(TPoint{190, 140}), -1);
    EXPECT_EQ(builder.FillAt(TPoint{90, 140}), 0);
}

TEST_F(BuilderStylesFixture, NextFillReachesFillsNoClickCan)
{
    builder.SelectNextFill();  // none yet
    EXPECT_EQ(builder.SelectedFill(), -1);
    MakeFilledChain();
    // Handles 0, 1 and 4 are at x = 160, so their fill has no inside and no click can select it.
    Add(1, TPoint{160, 60});  // segment 3 straight on from segment 0: handles 0, 1, 4 on one line
    PickFill({0, 1, 4, 0});
    ASSERT_EQ(Styles().Fills.size(), 2u);
    Click(TPoint{160, 80});  // on the line: no inside to click
    EXPECT_EQ(builder.SelectedFill(), -1);
    // SelectNextFill steps through the fills and wraps from the last back to the first.
    for (const int expected : {0, 1, 0}) {
        builder.SelectNextFill();
        EXPECT_EQ(builder.SelectedFill(), expected);
    }
    // This selects fill 1, the line-shaped one, so the deletion leaves the 4-handle quad.
    builder.SelectNextFill();
    builder.DeleteSelectedFill();
    EXPECT_EQ(Styles().Fills.size(), 1u);
    EXPECT_EQ(Styles().Fills[0].Handles.size(), 4u);
}

TEST_F(BuilderStylesFixture, SelectedFillCommandsAndTheirUndo)
{
    struct Case {
        const char* caption;
        std::function<void(TFigureBuilder&)> command;
        std::function<void(const TFigureStyles&)> check;
    };
    const std::vector<Case> cases{
        {"Undo Fill Colour", [](TFigureBuilder& b) { b.SetFillColor(0x0000FF); },
         [](const TFigureStyles& s) { EXPECT_EQ(s.Fills.at(0).Color, 0x0000FFu); }},
        {"Undo Fill Opacity", [](TFigureBuilder& b) { b.SetFillOpacity(30); },
         [](const TFigureStyles& s) { EXPECT_EQ(s.Fills.at(0).Opacity, 30); }},
        {"Undo Delete Fill", [](TFigureBuilder& b) { b.DeleteSelectedFill(); },
         [](const TFigureStyles& s) { EXPECT_TRUE(s.Fills.empty()); }},
    };
    MakeFilledChain();
    const TFill before = Styles().Fills[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // A click on empty ground clears any selection, then a click inside the quad selects fill
        // 0, so each case starts alike.
        Click(TPoint{20, 20});
        Click(TPoint{190, 140});
        ASSERT_EQ(builder.SelectedFill(), 0);
        c.command(builder);
        c.check(Styles());
        EXPECT_EQ(builder.UndoCaption(), QString::fromLatin1(c.caption));

        builder.Undo();
        ASSERT_EQ(Styles().Fills.size(), 1u);
        EXPECT_EQ(Styles().Fills[0], before);
        // Undo restores the selection as well as the fill, even when the command deleted the fill.
        EXPECT_EQ(builder.SelectedFill(), 0);  // as it was before the command
        builder.Redo();
        c.check(Styles());
        // The extra Undo removes the redone change, so the next case starts from the original
        // fill.
        builder.Undo();
    }
}

TEST_F(BuilderStylesFixture, DuplicateCopiesTheSegmentsStyle)
{
    builder.SetSegmentColor(0x0000FF);
    builder.SetCircleInside(TCircleInside::Other, 0x00FFFF);
    builder.SetSegmentOpacity(70);
    ASSERT_TRUE(builder.StartDuplicating());
    // The duplicate is placed with one click on handle 1, and it takes a copy of segment 0's
    // colour, inside and opacity.
    Click(At(Handle(1)));
    ASSERT_EQ(Type().SegmentCount, 2);
    EXPECT_EQ(Styles().Of(1), Styles().Of(0));

    Add(0, TPoint{100, 152});  // an added segment starts plain
    EXPECT_EQ(Styles().Of(2), TSegmentStyle{});
    builder.Undo();
    // Two Undo steps remove the Add and the Duplicate, leaving one style entry for the one
    // segment.
    builder.Undo();
    EXPECT_EQ(Styles().Segments.size(), 1u);
}

TEST_F(BuilderStylesFixture, DeletingASegmentDropsOrRenumbersItsFills)
{
    Add(1, TPoint{200, 104});  // segment 1 to handle 2
    // Handle 3 is the end of a leaf that hangs from the root, so deleting segment 2 removes only
    // handle 3 and leaves the other segments.
    Add(0, TPoint{100, 152});  // segment 2, a leaf from the root to handle 3
    Add(2, TPoint{200, 150});  // segment 3 to handle 4, the last handle
    builder.SetSegmentColor(0x0000FF);
    // These four handles form a quad; the triangle after it closes by repeating handle 0.
    PickFill({0, 1, 2, 4});
    ASSERT_TRUE(builder.CloseFill());
    PickFill({0, 3, 1, 0});
    ASSERT_EQ(Styles().Fills.size(), 2u);
    const TFigureStyles before = Styles();

    Click(At(EndOf(2)));
    builder.DeleteSelectedSegment();
    ASSERT_EQ(Type().SegmentCount, 3);
    // The triangle lost handle 3 and went; the quad's handle 4 is handle 3 now, where it was.
    ASSERT_EQ(Styles().Fills.size(), 1u);
    // A fill that names a deleted handle is dropped; the other fills' later handles are numbered
    // down by one.
    EXPECT_EQ(Styles().Fills[0].Handles, (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_NEAR(Handle(3).X, 200, 1e-3);
    EXPECT_NEAR(Handle(3).Y, 150, 1e-3);
    EXPECT_EQ(builder.SelectedFill(), -1);
    ASSERT_EQ(Styles().Segments.size(), 3u);
    EXPECT_TRUE(Styles().Of(2).HasColor);  // the old segment 3 moved down with its style

    builder.Undo();
    // One Undo brings back the deleted segment together with both fills and every style, exactly
    // as before.
    EXPECT_EQ(Styles(), before);
}

TEST_F(BuilderStylesFixture, KindChangeKeepsTheCirclesInside)
{
    builder.ChangeKind();
    builder.SetCircleInside(TCircleInside::Empty);
    builder.ChangeKind();
    builder.ChangeKind();
    // After two more kind changes, the inside set while the segment was a circle is still there.
    EXPECT_EQ(Styles().Of(0).Inside, TCircleInside::Empty);
}

TEST_F(BuilderStylesFixture, AStyledTypeIsSavedAsVersion2AndAPlainOneAsBefore)
{
    MakeChain();
    const QByteArray plain = builder.TypeForExport()->ToFileData();
    // A type with no styles is written in the older version, so a plain file stays readable
    // wherever it was before.
    EXPECT_EQ(FileVersion(*builder.TypeForExport()), StkVersion);

    builder.SetSegmentOpacity(50);
    builder.SetCircleInside(TCircleInside::Other, 0x336699);
    PickFill({0, 1, 2, 0});
    auto styled = builder.TypeForExport();
    EXPECT_EQ(FileVersion(*styled), SectionedStkVersion);
    TFigureType read;
    read.LoadFromFileData(styled->ToFileData());
    EXPECT_EQ(read.Styles, Styles());

    // Styles taken back to what they were leave the file as it was, byte for byte.
    builder.SelectFill(0);
    builder.DeleteSelectedFill();
    builder.SetSegmentOpacity(100);
    builder.SetCircleInside(TCircleInside::White);
    // Once fills are deleted and styles set back to their defaults, the file is byte for byte the
    // same as the plain one, version included.
    EXPECT_EQ(builder.TypeForExport()->ToFileData(), plain);
}

TEST_F(BuilderStylesFixture, StylesComeAndGoWithTheWholeType)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 30, 5, 0, false, 0);
    type->AddSegment(1, skLine, 30, 5, HalfPi, false, 0);
    type->Styles.Fills.push_back(TFill{{0, 1, 2}, 0x0000FF, 80});
    type->Styles.Edit(1, 2).Opacity = 10;

    // AdoptType replaces the whole working type, styles included, as one undo step with the given
    // caption.
    builder.AdoptType(*type, QStringLiteral("Undo Open"));
    EXPECT_EQ(Styles(), type->Styles);
    EXPECT_EQ(builder.TypeForExport()->Styles, type->Styles);
    // Undoing the adoption also takes the styles away.
    builder.Undo();
    EXPECT_FALSE(Styles().IsStyled());
    builder.Redo();

    // "New" starts plain: a fill naming handles the new type lacks could not be drawn.
    builder.Initialize();
    EXPECT_FALSE(Styles().IsStyled());
    EXPECT_TRUE(Styles().Segments.empty());
    EXPECT_EQ(builder.SelectedFill(), -1);
}
