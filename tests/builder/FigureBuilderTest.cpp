/*
 * Drives the figure builder through its public calls and the fixture's mouse and tool helpers, as
 * a user would with tool buttons and mouse actions. Each test then reads back the working type,
 * the pose (handles and angles), the status text, the static flags and the undo/redo captions.
 * gtest builds a fresh fixture for every test, so each starts from the single upright line that
 * the first test pins down. Undo snapshots are taken when a command starts: a tool press, the
 * first mouse move of a drag, or an edit. The history tests depend on that timing.
 */
#include "BuilderFixture.h"

TEST_F(BuilderFixture, NewBuilderShowsOneUprightLine)
{
    ASSERT_EQ(Type().SegmentCount, 1);
    EXPECT_EQ(Seg(0).Length, 48.0f);
    EXPECT_EQ(Seg(0).Thickness, 5.0f);
    EXPECT_EQ(Seg(0).Kind, skLine);
    // The centre is the area size halved with integer division: 321 / 2 = 160 and 305 / 2 = 152.
    EXPECT_EQ(Handle(0), (TFloatPoint{160, 152}));  // centre of the 321 x 305 drawing area
    // Handle 1 is 48 above the root (152 - 48 = 104) because screen y grows downward.
    EXPECT_EQ(Handle(1), (TFloatPoint{160, 104}));
    // In y-down screen coordinates, 3π/2 points straight up, matching handle 1 above handle 0.
    EXPECT_DOUBLE_EQ(builder.WorkFigure().Angles[0], ThreeHalfPi);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 48, dynamic"));
    EXPECT_EQ(builder.ThicknessPosition(), 5);
    EXPECT_EQ(builder.SelectedSegment(), 0);
    // There is one static flag per segment, kept apart from the segments themselves.
    EXPECT_EQ(builder.StaticFlags(), std::vector<uint8_t>{0});
    EXPECT_FALSE(builder.UndoEnabled());
    EXPECT_TRUE(builder.SegmentToolsEnabled());
    EXPECT_TRUE(builder.FigureFileName().isEmpty());
}

TEST_F(BuilderFixture, NewTypeCentresInTheCurrentDrawingArea)
{
    builder.SetAreaSize(401, 300);
    // Initialize rebuilds the type centred in the area set just before: 401 / 2 = 200 and 300 / 2
    // = 150.
    builder.Initialize();
    EXPECT_EQ(Handle(0), (TFloatPoint{200, 150}));
}

TEST_F(BuilderFixture, AddingCopiesTheThicknessOfTheSegmentEndingAtTheStart)
{
    builder.SetThickness(3);             // segment 0
    Add(1, TPoint{220, 104});            // segment 1 from the end of segment 0: 3
    EXPECT_EQ(Seg(1).Thickness, 3.0f);
    builder.SetThickness(9);             // segment 1 is selected now
    Add(2, TPoint{260, 104});            // from the end of segment 1: 9
    // The root is nobody's end handle, so the copied thickness comes from segment 0.
    Add(0, TPoint{160, 250}, skCircle);  // from the root: segment 0's thickness, 3
    ASSERT_EQ(Type().SegmentCount, 4);
    EXPECT_EQ(Seg(2).Thickness, 9.0f);
    EXPECT_EQ(Seg(3).Thickness, 3.0f);
    EXPECT_EQ(Seg(3).Kind, skCircle);
    EXPECT_EQ(Seg(3).StartHandle, 0);
    // The new segment runs straight down from the root, so its length is 250 - 152 = 98.
    EXPECT_FLOAT_EQ(Seg(3).Length, 98.0f);
    // Pointing straight down in y-down coordinates gives π/2.
    EXPECT_DOUBLE_EQ(builder.WorkFigure().Angles[3], HalfPi);
    EXPECT_EQ(EndOf(3), (TFloatPoint{160, 250}));
    // A completed add selects the new segment, so later per-segment commands act on it.
    EXPECT_EQ(builder.SelectedSegment(), 3);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("circle: thickness 3, length 98, dynamic"));
    EXPECT_EQ(builder.StaticFlags().size(), 4u);
    EXPECT_TRUE(builder.SegmentToolsEnabled());
    EXPECT_FALSE(builder.CrossCursor());
}

TEST_F(BuilderFixture, AddModeWalksThroughItsStates)
{
    // The true return means the add was accepted. Once 255 segments exist it returns false
    // instead.
    ASSERT_TRUE(builder.StartAddingSegment(skLine));
    EXPECT_TRUE(builder.PickingStart());
    EXPECT_TRUE(builder.CrossCursor());
    EXPECT_FALSE(builder.SegmentToolsEnabled());
    EXPECT_EQ(builder.StatusText(), QStringLiteral("select a starting handle"));
    // The snapshot is taken when the tool starts, before any segment exists, so undoing it drops
    // the whole add.
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Add"));

    Click(TPoint{20, 20});  // misses every handle: still picking the start
    EXPECT_TRUE(builder.PickingStart());
    EXPECT_FALSE(builder.PlacingEnd());
    EXPECT_EQ(Type().SegmentCount, 1);

    // (160, 104) is handle 1, the end of segment 0.
    Click(TPoint{160, 104});
    EXPECT_FALSE(builder.PickingStart());
    EXPECT_TRUE(builder.PlacingEnd());
    EXPECT_EQ(builder.StartingHandle(), 1);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("click to add"));
    EXPECT_EQ(builder.Scene(), TBuilderScene::Figure);
    // While the end is being placed, mouse moves switch the scene to a rubber band ending at the
    // pointer.
    builder.MouseMove(TPoint{30, 40});
    EXPECT_EQ(builder.Scene(), TBuilderScene::RubberBand);
    EXPECT_EQ(builder.PreviewPoint(), (TFloatPoint{30, 40}));

    // Pressing a tool button again starts over.
    ASSERT_TRUE(builder.StartAddingSegment(skCircle));
    EXPECT_TRUE(builder.PickingStart());
    EXPECT_FALSE(builder.PlacingEnd());
    EXPECT_EQ(builder.Scene(), TBuilderScene::Figure);
}

TEST_F(BuilderFixture, PosingTurnsTheSubtreeWithoutChangingLengths)
{
    MakeChain();
    const double farFromMiddle = Distance(Handle(1), EndOf(2));
    // Turn segment 0 (root to handle 1) to point right.
    Drag(At(Handle(1)), TPoint{260, 152});
    EXPECT_DOUBLE_EQ(builder.WorkFigure().Angles[0], 0.0);
    EXPECT_FLOAT_EQ(Handle(1).X, 208);
    EXPECT_FLOAT_EQ(Handle(1).Y, 152);
    EXPECT_FLOAT_EQ(Seg(0).Length, 48);
    EXPECT_FLOAT_EQ(Seg(1).Length, 40);
    // Everything hanging from segment 0 turns with it rigidly, so distances inside the subtree are
    // unchanged.
    EXPECT_NEAR(Distance(Handle(1), EndOf(2)), farFromMiddle, 1e-3);
    EXPECT_NEAR(Distance(Handle(1), EndOf(1)), 40, 1e-3);
    EXPECT_EQ(builder.SelectedSegment(), 0);
}

TEST_F(BuilderFixture, EditModeMovesOnlyTheDraggedHandle)
{
    // MakeChain comes from the fixture. The checks below use segment 1 length 40 and segment 2
    // length 46.
    MakeChain();
    builder.SetEditMode(true);
    const TFloatPoint childEnd = EndOf(1);
    const TFloatPoint grandchildEnd = EndOf(2);
    // Edit mode puts the handle exactly under the pointer and recomputes lengths and angles of the
    // segments meeting there.
    Drag(At(Handle(1)), TPoint{130, 120});
    EXPECT_EQ(Handle(1), (TFloatPoint{130, 120}));
    EXPECT_EQ(EndOf(1), childEnd);
    EXPECT_EQ(EndOf(2), grandchildEnd);
    // From the root at (160, 152) to (130, 120) the offsets are 30 and 32, so the length is about
    // 43.86.
    EXPECT_FLOAT_EQ(Seg(0).Length, static_cast<float>(std::hypot(30.0, 32.0)));
    EXPECT_FLOAT_EQ(Seg(1).Length, static_cast<float>(std::hypot(70.0, 16.0)));
    EXPECT_FLOAT_EQ(Seg(2).Length, 46);
    // The child's angle is re-derived from its two fixed-or-moved ends rather than kept.
    EXPECT_DOUBLE_EQ(builder.WorkFigure().Angles[1], SegmentAngleFromPoints(Handle(1), childEnd));
    // The mouse up shows the new length.
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 43, dynamic"));
}

TEST_F(BuilderFixture, DraggingTheRootMovesTheFigureAndKeepsTheSelection)
{
    // Root dragging must behave the same whether posing or editing, so both modes are run.
    for (bool editMode : {false, true}) {
        SCOPED_TRACE(editMode);
        builder.Initialize();
        builder.SetEditMode(editMode);
        Add(1, TPoint{200, 104});
        Click(At(Handle(1)));  // select segment 0
        ASSERT_EQ(builder.SelectedSegment(), 0);
        const TRect before = builder.WorkFigure().Bounds();
        // The root moves by (+10, -12), and every handle and the bounds shift by the same amount.
        Drag(TPoint{160, 152}, TPoint{170, 140});
        EXPECT_EQ(Handle(0), (TFloatPoint{170, 140}));
        // 200 + 10 = 210 and 104 - 12 = 92.
        EXPECT_EQ(EndOf(1), (TFloatPoint{210, 92}));
        EXPECT_FLOAT_EQ(Seg(0).Length, 48);
        EXPECT_EQ(builder.WorkFigure().Bounds(), (TRect{before.Left + 10, before.Top - 12, before.Right + 10,
                                                      before.Bottom - 12}));
        // Grabbing the root does not change which segment is selected.
        EXPECT_EQ(builder.SelectedSegment(), 0);
    }
}

TEST_F(BuilderFixture, ClickWithoutMoveTakesNoSnapshot)
{
    // A press and release without a move records nothing.
    Click(TPoint{160, 104});
    EXPECT_FALSE(builder.UndoEnabled());
    builder.MouseDown(TPoint{160, 104});
    // The first move of a drag takes the snapshot, before the mouse is released.
    builder.MouseMove(TPoint{170, 104});
    EXPECT_TRUE(builder.UndoEnabled());
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Move"));
    builder.MouseUp(TPoint{170, 104});
    // Undo returns handle 1 to where it was before the drag.
    builder.Undo();
    EXPECT_EQ(Handle(1), (TFloatPoint{160, 104}));
}

TEST_F(BuilderFixture, UndoAfterDeleteRestoresSegmentFlagAndSelection)
{
    Add(1, TPoint{200, 104});
    // The new segment is a leaf that ends at handle 2.
    Add(0, TPoint{120, 152});  // segment 2, a leaf from the root
    // Adds select their new segment, so the static flag goes on segment 2.
    builder.ChangeStatic();    // segment 2 static
    Click(At(EndOf(2)));
    ASSERT_EQ(builder.SelectedSegment(), 2);
    const TFloatPoint leafEnd = EndOf(2);

    builder.DeleteSelectedSegment();
    ASSERT_EQ(Type().SegmentCount, 2);
    // After a delete, the selection falls to the highest remaining index, here 1.
    EXPECT_EQ(builder.SelectedSegment(), 1);  // the new highest segment
    // The deleted segment's flag is removed together with it.
    EXPECT_EQ(builder.StaticFlags(), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Delete"));
    EXPECT_EQ(Handle(0), (TFloatPoint{160, 152}));  // the rest keeps its place
    EXPECT_EQ(EndOf(1), (TFloatPoint{200, 104}));

    builder.Undo();
    ASSERT_EQ(Type().SegmentCount, 3);
    EXPECT_EQ(EndOf(2), leafEnd);
    EXPECT_EQ(builder.StaticFlags(), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(builder.SelectedSegment(), 2);
    // The restored leaf is 160 - 120 = 40 long, and its flag is restored with it.
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 40, static"));
    // The commands before the delete are still there, newest first; the delete can be redone.
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Static"));
    EXPECT_EQ(builder.RedoCaption(), QStringLiteral("Redo Delete"));
}

TEST_F(BuilderFixture, UndoAndRedoWalkTheWholeHistory)
{
    // Each command's state after it, from the fresh type on.
    struct State {
        int segments;
        std::vector<uint8_t> flags;
        TFloatPoint firstEnd;
    };
    std::vector<State> states;
    // Each record is taken right after a command, so states[i] is what i undos back from the end
    // should match.
    const auto record = [&] { states.push_back({Type().SegmentCount, builder.StaticFlags(), EndOf(0)}); };
    record();
    Add(1, TPoint{200, 104});
    record();
    builder.ChangeStatic();
    record();
    // Posing segment 0 to point right moves EndOf(0), which is what the states compare.
    Drag(At(Handle(1)), TPoint{220, 152});
    record();
    Click(At(EndOf(1)));  // selects the leaf; a click is no command
    builder.DeleteSelectedSegment();
    record();
    ASSERT_EQ(builder.UndoCaption(), QStringLiteral("Undo Delete"));

    const auto expectState = [&](size_t i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Type().SegmentCount, states[i].segments);
        EXPECT_EQ(builder.StaticFlags(), states[i].flags);
        EXPECT_EQ(EndOf(0), states[i].firstEnd);
    };
    // Step i undoes the command that produced states[i], which leaves states[i - 1].
    for (size_t i = states.size() - 1; i > 0; --i) {
        builder.Undo();
        expectState(i - 1);
    }
    EXPECT_FALSE(builder.UndoEnabled());
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo"));
    // Undo with an empty history is a no-op and must not disturb state 0.
    builder.Undo();  // nothing left: nothing changes
    expectState(0);

    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(builder.RedoEnabled());
        builder.Redo();
        expectState(i);
    }
    EXPECT_FALSE(builder.RedoEnabled());

    // A new command after undoing drops what could have been redone.
    builder.Undo();
    builder.Undo();
    // A new command clears the redo side of the history.
    builder.SetThickness(9);
    EXPECT_FALSE(builder.RedoEnabled());
    EXPECT_EQ(builder.RedoCaption(), QStringLiteral("Redo"));
    // Undoing the thickness change returns to states[2]. Thickness is not part of the recorded
    // state.
    builder.Undo();
    expectState(2);
}

TEST_F(BuilderFixture, HistoryKeepsTheNewestCommands)
{
    // Even i sets 7 and odd i sets 6. That gives HistoryDepth + 5 commands in all, more than the
    // history holds.
    for (int i = 0; i < TFigureBuilder::HistoryDepth + 5; ++i)
        builder.SetThickness(i % 2 == 0 ? 7 : 6);
    int undone = 0;
    while (builder.UndoEnabled()) {
        builder.Undo();
        ++undone;
    }
    // Only the newest HistoryDepth commands can be undone.
    EXPECT_EQ(undone, TFigureBuilder::HistoryDepth);
    // The oldest commands went: the state reached is after the first five of them.
    EXPECT_EQ(builder.ThicknessPosition(), 7);
}

TEST_F(BuilderFixture, OnlyLeafSegmentsOfLargerTypesAreDeleted)
{
    // A type with only one segment refuses the delete and takes no snapshot.
    builder.DeleteSelectedSegment();  // the only segment
    EXPECT_EQ(Type().SegmentCount, 1);
    EXPECT_FALSE(builder.UndoEnabled());

    Add(1, TPoint{200, 104});
    // Segment 0 is not a leaf because segment 1 hangs from it, so its delete is refused without a
    // snapshot.
    Click(At(Handle(1)));  // segment 0 has segment 1 hanging from it
    builder.DeleteSelectedSegment();
    EXPECT_EQ(Type().SegmentCount, 2);
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Add"));
}

TEST_F(BuilderFixture, DeletingAMiddleLeafRenumbersHandlesAndKeepsThePose)
{
    // Handle 2 belongs to this segment. It becomes the handle removed by the delete below.
    Add(0, TPoint{100, 152});  // segment 1 from the root, handle 2
    Add(1, TPoint{200, 104});  // segment 2 from handle 1, handle 3
    const TFloatPoint last = EndOf(2);
    Click(At(EndOf(1)));
    builder.DeleteSelectedSegment();
    ASSERT_EQ(Type().SegmentCount, 2);
    // Deleting handle 2 renumbers the last segment's end from 3 down to 2.
    EXPECT_EQ(Seg(1).EndHandle, 2);
    // The renumbered end stays where it was on screen.
    EXPECT_EQ(EndOf(1), last);
    EXPECT_EQ(builder.SelectedSegment(), 1);
}

TEST_F(BuilderFixture, SegmentCommandsAndTheirUndoCaptions)
{
    // Each case pairs a command with the caption its snapshot must carry.
    struct Case {
        const char* caption;
        void (*command)(TFigureBuilder&);
    };
    const Case cases[] = {
        {"Undo Kind", [](TFigureBuilder& b) { b.ChangeKind(); }},
        {"Undo Static", [](TFigureBuilder& b) { b.ChangeStatic(); }},
        {"Undo Thickness", [](TFigureBuilder& b) { b.SetThickness(12); }},
        {"Undo Duplicate", [](TFigureBuilder& b) { b.StartDuplicating(); }},
        {"Undo Add", [](TFigureBuilder& b) { b.StartAddingSegment(skCircle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        builder.Initialize();
        // Each command snapshots before acting, so one Undo must return to the fresh line of
        // thickness 5.
        c.command(builder);
        EXPECT_TRUE(builder.UndoEnabled());
        EXPECT_EQ(builder.UndoCaption(), QString::fromLatin1(c.caption));
        builder.Undo();
        EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 5, length 48, dynamic"));
        EXPECT_EQ(builder.ThicknessPosition(), 5);
    }
}

TEST_F(BuilderFixture, StatusTextShowsKindThicknessLengthAndFlag)
{
    // ChangeKind toggles line and circle, and ChangeStatic toggles the flag. Applying each twice
    // restores them.
    builder.ChangeKind();
    builder.ChangeStatic();
    builder.SetThickness(12);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("circle: thickness 12, length 48, static"));
    builder.ChangeKind();
    builder.ChangeStatic();
    builder.SetThickness(0);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 0, length 48, dynamic"));
    builder.SetThickness(250);  // the control holds 0..100
    // Thickness is clamped to 0..100, so 250 stores 100.
    EXPECT_EQ(Seg(0).Thickness, 100.0f);
}

TEST_F(BuilderFixture, DuplicateAttachesACopyWithItsDirectionAndFlag)
{
    builder.ChangeKind();    // a circle
    builder.SetThickness(7);
    builder.ChangeStatic();  // static
    ASSERT_TRUE(builder.StartDuplicating());
    EXPECT_TRUE(builder.Duplicating());
    EXPECT_EQ(builder.StatusText(), QStringLiteral("select a handle to attach segment"));
    // The pointer starts at the copied segment's start handle.
    EXPECT_EQ(builder.DuplicatePointer(), (TPoint{160, 152}));  // the start handle
    // The offset is end minus start of the copied segment: (160, 104) - (160, 152) = (0, -48).
    EXPECT_EQ(builder.DuplicateOffset(), (TFloatPoint{0, -48}));
    EXPECT_FALSE(builder.SegmentToolsEnabled());

    Click(TPoint{10, 10});  // a miss keeps duplicating
    EXPECT_TRUE(builder.Duplicating());
    builder.MouseMove(TPoint{50, 60});
    EXPECT_EQ(builder.Scene(), TBuilderScene::DuplicatePreview);

    // Attaching at handle 1 puts the copy's end at (160, 104) + (0, -48) = (160, 56).
    Click(TPoint{160, 104});  // the end handle of segment 0
    EXPECT_FALSE(builder.Duplicating());
    ASSERT_EQ(Type().SegmentCount, 2);
    EXPECT_EQ(Seg(1).StartHandle, 1);
    EXPECT_EQ(Seg(1).Kind, skCircle);
    EXPECT_EQ(Seg(1).Thickness, 7.0f);
    EXPECT_EQ(Seg(1).Length, 48.0f);
    // The copy's static state shows only in the flags (1, 1). Working segments keep Static at 0.
    EXPECT_EQ(Seg(1).Static, 0);
    EXPECT_EQ(EndOf(1), (TFloatPoint{160, 56}));
    EXPECT_DOUBLE_EQ(builder.WorkFigure().Angles[1], ThreeHalfPi);
    EXPECT_EQ(builder.StaticFlags(), (std::vector<uint8_t>{1, 1}));
    EXPECT_EQ(builder.SelectedSegment(), 1);
    EXPECT_EQ(builder.Scene(), TBuilderScene::Figure);
    EXPECT_TRUE(builder.SegmentToolsEnabled());
}

TEST_F(BuilderFixture, The256thSegmentIsRefused)
{
    // 254 more segments, each from the root, make 255.
    for (int i = 1; i < TFigureBuilder::MaxSegments; ++i) {
        ASSERT_TRUE(builder.StartAddingSegment(skLine));
        Click(TPoint{160, 152});
        // Adds alternate between a few end points so that no two end at the same spot.
        Click(TPoint{160 + (i % 40), 200});
    }
    ASSERT_EQ(Type().SegmentCount, 255);
    EXPECT_EQ(builder.StaticFlags().size(), 255u);
    builder.Undo();
    // With 254 segments the add is allowed and snapshots again. Nothing changes until clicks place
    // it.
    builder.StartAddingSegment(skLine);  // a fresh snapshot that restores nothing new
    EXPECT_EQ(Type().SegmentCount, 254);
    Click(TPoint{160, 152});
    Click(TPoint{100, 100});
    ASSERT_EQ(Type().SegmentCount, 255);
    // A tree of 255 segments has 256 handles.
    EXPECT_EQ(builder.WorkFigure().Points().size(), 256u);

    const QString caption = builder.UndoCaption();
    // At the limit both tools return false, enter no mode and leave the history untouched.
    EXPECT_FALSE(builder.StartAddingSegment(skCircle));
    EXPECT_FALSE(builder.StartDuplicating());
    EXPECT_FALSE(builder.PickingStart());
    EXPECT_FALSE(builder.Duplicating());
    EXPECT_EQ(builder.UndoCaption(), caption);
    EXPECT_EQ(TFigureBuilder::TooManySegmentsMessage(), QStringLiteral("you cannot add any more figure segments"));
}

TEST_F(BuilderFixture, TypeForExportCarriesAnglesAndFlagsButTheWorkingTypeStaysDynamic)
{
    Add(1, TPoint{200, 104});
    builder.ChangeStatic();
    Drag(At(Handle(1)), TPoint{260, 152});  // segment 0 now points right
    // The exported copy takes the static flags and the current pose's angles. The working type
    // keeps Static at 0.
    auto copy = builder.TypeForExport();
    ASSERT_EQ(copy->SegmentCount, 2);
    EXPECT_EQ(copy->Segments[0].Static, 0);
    EXPECT_EQ(copy->Segments[1].Static, 1);
    EXPECT_DOUBLE_EQ(copy->Segments[0].Angle, 0.0);
    EXPECT_DOUBLE_EQ(copy->Segments[1].Angle, builder.WorkFigure().Angles[1]);
    EXPECT_EQ(Seg(1).Static, 0);
    EXPECT_TRUE(copy->Images.empty());
}

TEST_F(BuilderFixture, ExportDropsImagesNoSegmentUses)
{
    auto sprite = std::make_unique<TFigureType>();
    // From the calls in this file, the AddSegment arguments are start handle, kind, length,
    // thickness, angle and static.
    sprite->AddSegment(0, skSprite, 30, 10, 0, false, 0);
    sprite->SetImageCount(1);
    builder.AdoptType(*sprite, QString());
    // The image stays while a sprite segment uses it.
    EXPECT_EQ(builder.TypeForExport()->ImageCount(), 1);
    builder.ChangeKind();  // the sprite becomes a line
    // Once no segment is a sprite, the export drops the image.
    EXPECT_EQ(builder.TypeForExport()->ImageCount(), 0);
}

TEST_F(BuilderFixture, AdoptedTypeMovesStaticFieldsIntoTheFlags)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 30, 12, 0, true, 0);
    type->AddSegment(1, skCircle, 20, 3, HalfPi, false, 0);
    builder.StartAddingSegment(skLine);
    builder.SetFigureFileName(QStringLiteral("x.stk"));

    // Adoption with an empty caption clears the history, leaves the add mode and centres the root.
    builder.AdoptType(*type, QString());
    EXPECT_EQ(builder.StaticFlags(), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(Seg(0).Static, 0);
    EXPECT_EQ(Handle(0), (TFloatPoint{160, 152}));
    // Segment 0 has angle 0 and length 30, so handle 1 is at 160 + 30 = 190.
    EXPECT_EQ(Handle(1), (TFloatPoint{190, 152}));
    // Segment 1 has angle π/2 and length 20, so it goes down from 152 to 172.
    EXPECT_FLOAT_EQ(EndOf(1).Y, 172);
    EXPECT_EQ(builder.ThicknessPosition(), 12);
    EXPECT_EQ(builder.StatusText(), QStringLiteral("line: thickness 12, length 30, static"));
    EXPECT_FALSE(builder.UndoEnabled());
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo"));
    EXPECT_FALSE(builder.PickingStart());
    EXPECT_TRUE(builder.SegmentToolsEnabled());
    // The static segment's handle can still be grabbed in the builder.
    EXPECT_EQ(builder.WorkFigure().HandleAt(builder.Types(), TPoint{190, 152}), 0);
}

TEST_F(BuilderFixture, AdoptingWithACaptionKeepsTheStateBeforeForUndo)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skCircle, 30, 12, 0, false, 0);
    // A caption makes adoption itself an undoable step, labelled with that caption.
    builder.AdoptType(*type, QStringLiteral("Undo Open"));
    EXPECT_EQ(builder.UndoCaption(), QStringLiteral("Undo Open"));
    builder.Undo();
    EXPECT_EQ(Seg(0).Kind, skLine);
    EXPECT_EQ(Handle(1), (TFloatPoint{160, 104}));
}

TEST_F(BuilderFixture, UndoDuringADragEndsTheDrag)
{
    Add(1, TPoint{200, 104});
    builder.MouseDown(TPoint{200, 104});  // holds the end of the new segment 1
    // The undo happens while the mouse is still held over a handle of the segment being undone.
    builder.Undo();                       // from the keyboard: the add is undone
    ASSERT_EQ(Type().SegmentCount, 1);
    builder.MouseMove(TPoint{230, 120});
    builder.MouseUp(TPoint{230, 120});
    // The later move and release act on nothing and take no snapshot.
    EXPECT_EQ(Handle(1), (TFloatPoint{160, 104}));
    EXPECT_FALSE(builder.UndoEnabled());
}

// "New" starts a type of its own: sections kept from a figure type file opened before must not
// be written into the new type's file.
TEST_F(BuilderFixture, NewLeavesNoSectionsOfTheTypeEditedBefore)
{
    // The tag value is irrelevant. Any kept section must disappear on Initialize.
    builder.WorkType().UnknownSections.push_back(TSection{0x54534554u, QByteArray("kept")});
    builder.Initialize();
    EXPECT_TRUE(Type().UnknownSections.empty());
}
