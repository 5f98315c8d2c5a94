/*
 * Exercises the editor's frame timeline through the EditorTest fixture. It covers storing frames
 * with NextFrame, moving between them by click or key step, inserting and deleting, clamping
 * repeat counts, and the thumbnail strip with the bevel box around the edited frame or the end
 * frame. The end frame is the unstored frame after the last stored one: EditedFrame reports it as
 * -1 and its label is one past the frame count, and the tests check that every way of leaving and
 * re-entering it keeps its figures and repeat value. A second group drives TThumbnailCache
 * directly, checking lazy rendering, the byte budget, and that insert and remove shift pictures
 * without drawing them again. A parameterised suite checks each keyboard step against the frame a
 * thumbnail click would give.
 */
#include "support/EditorFixture.h"

#include "editor/Thumbnails.h"
#include "figure/FigureType.h"
#include "project/ProjectFile.h"

#include <QTemporaryDir>

#include <functional>

namespace {

// Adds helpers that build a timeline whose stored frames differ in root position and repeat count.
class TimelineTest : public EditorTest {
protected:
    // Stores `count` frames; frame i has its Stickman's root moved right by 10 * i pixels and
    // repeat count i + 1, so frames can be told apart.
    void StoreFrames(int count)
    {
        // Each pass sets the repeat for the frame about to be stored, stores the canvas with
        // NextFrame, then drags the root 10 pixels right. Frame i therefore holds the root after i
        // drags, with repeat i + 1; with count 3 the repeats are 1, 2, 3 and each root is 10
        // pixels right of the one before.
        for (int i = 0; i < count; ++i) {
            editor->SetRepeatValue(i + 1);
            editor->NextFrame();
            Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X + 10, HandlePoint(0, 0).Y}});
        }
    }
    // Root X of a frame's first figure; the frame must hold at least one figure.
    float RootX(const TFigures& frame) { return frame[0].Points()[0].X; }
    // Reads the project's stored frame, not the canvas.
    float StoredRootX(int frame) { return RootX(Project().Frames[static_cast<size_t>(frame)]); }
};

TEST_F(TimelineTest, NextFrameAppendsAFrameAThumbnailAndTheGhost)
{
    editor->SetRepeatValue(4);
    // Storing moves the 4 into FrameRepeats[0], and the repeat control drops back to 1 for the
    // next frame.
    editor->NextFrame();
    ASSERT_EQ(editor->FrameCount(), 1);
    EXPECT_EQ(Project().FrameRepeats[0], 4);
    EXPECT_EQ(editor->RepeatValue(), 1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
    EXPECT_FALSE(editor->ProjectSaved());
    ASSERT_EQ(editor->Thumbnails().Count(), 1);
    EXPECT_EQ(editor->Thumbnail(0).size(), QSize(65, 55));
    EXPECT_EQ(Project().Frames[0][0].Points(), Figure(0).Points());
    // The ghost lies under the unchanged figure: light grey in the background bitmap.
    const TFloatPoint neck = Figure(0).Points()[1];
    // Samples x 252, halfway down from y 212 to the neck, where the unchanged figure covers the
    // ghost drawn in the background bitmap.
    const QRgb ghost = editor->Canvas().BackBitmap().pixel(252, static_cast<int>((212 + neck.Y) / 2));
    EXPECT_EQ(ghost, qRgb(0xC0, 0xC0, 0xC0));
    // With one 65-wide thumbnail starting at x 3, the end frame's box starts one pixel after it,
    // at 69.
    EXPECT_EQ(editor->BevelRect(), QRect(3 + 65 + 1, 1, 70, 59));

    // Moving the figure uncovers the ghost on the canvas.
    Drag(TPoint{252, 212}, {TPoint{400, 212}});
    // After the figure is dragged to x 400, the canvas at that point shows the grey ghost.
    EXPECT_EQ(CanvasColor(252, static_cast<int>((212 + neck.Y) / 2)), 0xC0C0C0u);
}

TEST_F(TimelineTest, FrameBoxAndThumbnailPlaces)
{
    EXPECT_EQ(editor->BevelRect(), QRect(1, 1, 59, 59));  // no frame stored
    StoreFrames(3);
    // Thumbnails start at x 3 and step by 68 (65 wide plus a 3-pixel gap), so the third starts at
    // 139.
    EXPECT_EQ(editor->ThumbnailRect(2), QRect(3 + 2 * 68, 3, 65, 55));
    // On the end frame the box sits one pixel past the last thumbnail: 139 + 65 + 1 = 205.
    EXPECT_EQ(editor->BevelRect(), QRect(3 + 2 * 68 + 65 + 1, 1, 70, 59));
    editor->FrameClick(1);
    // For an edited stored frame the box starts 2 pixels left of its thumbnail: 71 - 2 = 69 for
    // frame 1.
    EXPECT_EQ(editor->BevelRect(), QRect(3 + 68 - 2, 1, 70, 59));
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
}

TEST_F(TimelineTest, ClickingAThumbnailEditsACopyAndKeepsTheChangedEndFrame)
{
    StoreFrames(3);
    // The end frame's root after the last drag, which was never stored.
    const float endRoot = Figure(0).Points()[0].X;
    editor->FrameClick(1);
    EXPECT_EQ(editor->EditedFrame(), 1);
    // Frame 1 was stored with repeat 2.
    EXPECT_EQ(editor->RepeatValue(), 2);
    EXPECT_EQ(Figure(0).Points()[0].X, StoredRootX(1));
    // Moves the root of the canvas copy down 30 pixels and gives it a new repeat.
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X, HandlePoint(0, 0).Y + 30}});
    editor->SetRepeatValue(9);
    // Next Frame writes the edited frame back and returns to the end frame as it was left
    // (its figure was moved after the last Next Frame).
    editor->NextFrame();
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameCount(), 3);
    // The 30-pixel drag put the stored root at 242.
    EXPECT_EQ(Project().Frames[1][0].Points()[0].Y, 242.0f);
    EXPECT_EQ(Project().FrameRepeats[1], 9);
    EXPECT_EQ(Figure(0).Points()[0].X, endRoot);
    // The end frame differs from the last stored frame, so it was kept rather than copied again.
    EXPECT_NE(Figure(0).Points()[0].X, StoredRootX(2));
    EXPECT_EQ(editor->FrameLabel(), "Frame 4");
    EXPECT_EQ(editor->RepeatValue(), 1);
}

// The timeline keeps the pictures it has shown; storing an edited frame, and undoing and
// redoing that, must not leave the old picture in its place.
TEST_F(TimelineTest, AStoredEditShowsInItsThumbnailAlsoAfterUndoAndRedo)
{
    StoreFrames(3);
    // Holds(1) confirms the picture is cached, so storing the edit has to replace the cached one.
    const QImage old = editor->Thumbnail(1);
    ASSERT_TRUE(editor->Thumbnails().Holds(1));
    editor->FrameClick(1);
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X - 60, HandlePoint(0, 0).Y + 40}});
    editor->NextFrame();
    const QImage stored = editor->Thumbnail(1);
    // A stored edit is drawn with MakeThumbnail, matching the Stored kind of cache entry.
    EXPECT_EQ(stored, MakeThumbnail(Project(), Project().Frames[1]));
    EXPECT_NE(stored, old);

    // Undo and redo must each put the matching picture back in the cache as well.
    editor->Undo();
    EXPECT_EQ(editor->Thumbnail(1), old) << "after undo";
    editor->Redo();
    EXPECT_EQ(editor->Thumbnail(1), stored) << "after redo";
}

// Every way of leaving the end frame keeps what was done on it; one nobody changed is made
// afresh from the last stored frame, which may have changed meanwhile.
TEST_F(TimelineTest, LeavingTheEndFrameKeepsWhatWasDoneOnIt)
{
    // Four ways to leave the end frame: a click, Previous, First, and Insert at frame 1, which
    // makes the new copy the edited frame.
    const std::function<void(TEditor&)> leaves[] = {
        [](TEditor& e) { e.FrameClick(0); },
        [](TEditor& e) { e.StepFrame(TEditor::TFrameStep::Previous); },
        [](TEditor& e) { e.StepFrame(TEditor::TFrameStep::First); },
        [](TEditor& e) {
            e.FramePopup(1);
            e.InsertFrame();
        },
    };
    for (size_t i = 0; i < std::size(leaves); ++i) {
        SCOPED_TRACE(i);
        // NewProject asks about unsaved changes; a No is queued so each pass starts from a fresh
        // project.
        if (!editor->ProjectSaved())
            ui.AnswerNo();
        editor->NewProject();
        StoreFrames(2);
        // Changes the end frame three ways: a new figure, a drag of its handle, and repeat 7.
        editor->AddFigure(TFigureTypeList::StickmanSlot);
        Drag(HandlePoint(1, 0), {TPoint{60, 70}});
        editor->SetRepeatValue(7);
        // Copy of the end frame's figures, compared after coming back.
        const TFigures left = editor->EditedFigures();
        leaves[i](*editor);
        ASSERT_NE(editor->EditedFrame(), -1);
        // Last then NextFrame writes the stored frame back and returns to the end frame.
        editor->StepFrame(TEditor::TFrameStep::Last);
        editor->NextFrame();  // back to the end frame
        EXPECT_EQ(editor->EditedFrame(), -1);
        EXPECT_TRUE(editor->EditedFigures() == left);
        EXPECT_EQ(editor->RepeatValue(), 7);
    }

    // Unchanged: a copy of the last stored frame as it is now.
    ui.AnswerNo();
    editor->NewProject();
    ASSERT_TRUE(editor->ProjectSaved());
    // One stored frame and an untouched end frame; frame 0 is then edited.
    editor->NextFrame();
    editor->FrameClick(0);
    Drag(HandlePoint(0, 0), {TPoint{90, 80}});
    // Next from the last stored frame writes it back and returns to the end frame. Nobody touched
    // that frame, so it is rebuilt from the changed frame 0.
    editor->StepFrame(TEditor::TFrameStep::Next);
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{90, 80}));
}

TEST_F(TimelineTest, InsertAtTheFirstFrameDoublesIt)
{
    StoreFrames(3);
    const float first = StoredRootX(0);
    editor->FramePopup(0);
    // Insert at 0 duplicates frame 0 with its own repeat 1, giving 1, 1, 2, 3, and edits the new
    // frame 0.
    editor->InsertFrame();
    ASSERT_EQ(editor->FrameCount(), 4);
    // The thumbnail list grows with the frames.
    ASSERT_EQ(editor->Thumbnails().Count(), 4);
    EXPECT_EQ(StoredRootX(0), first);
    EXPECT_EQ(StoredRootX(1), first);
    EXPECT_EQ(Project().FrameRepeats, (std::vector<uint16_t>{1, 1, 2, 3}));
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
}

TEST_F(TimelineTest, InsertAtPCopiesTheFrameBeforeIt)
{
    StoreFrames(3);
    const std::vector<float> roots{StoredRootX(0), StoredRootX(1), StoredRootX(2)};
    editor->FramePopup(2);
    // Insert at 2 copies frame 1's figures into a new frame 2 while the old frame 2 moves to 3.
    // The new frame takes repeat 3 from the clicked frame, not 2 from the copied one.
    editor->InsertFrame();
    ASSERT_EQ(editor->FrameCount(), 4);
    EXPECT_EQ((std::vector<float>{StoredRootX(0), StoredRootX(1), StoredRootX(2), StoredRootX(3)}),
              (std::vector<float>{roots[0], roots[1], roots[1], roots[2]}));
    // The inserted frame has the repeat count of the frame that was clicked.
    EXPECT_EQ(Project().FrameRepeats, (std::vector<uint16_t>{1, 2, 3, 3}));
    EXPECT_EQ(editor->EditedFrame(), 2);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
    EXPECT_EQ(Figure(0).Points()[0].X, roots[1]);
    // The new frame shows the same picture as the frame it copies.
    EXPECT_EQ(editor->Thumbnail(2), editor->Thumbnail(1));
}

TEST_F(TimelineTest, DeleteOfTheEditedFrameShowsTheFrameThatTookItsPlace)
{
    StoreFrames(3);
    editor->FrameClick(1);
    const float following = StoredRootX(2);
    editor->FramePopup(1);
    // Deleting the edited frame 1 moves the old frame 2, with its root and repeat 3, into that
    // place and onto the canvas.
    editor->DeleteFrame();
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_EQ(editor->EditedFrame(), 1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
    EXPECT_EQ(Figure(0).Points()[0].X, following);
    EXPECT_EQ(editor->RepeatValue(), 3);  // that frame's own
    EXPECT_EQ(editor->BevelRect(), QRect(3 + 68 - 2, 1, 70, 59));

    // The last frame deleted: the new last frame; its repeat count, not the deleted one's,
    // goes with the frames appended later.
    editor->FramePopup(1);
    // Only frame 0, with repeat 1, remains, and it becomes the edited frame.
    editor->DeleteFrame();
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(editor->RepeatValue(), 1);
    EXPECT_EQ(Figure(0).Points()[0].X, StoredRootX(0));
    // The first NextFrame writes frame 0 back and returns to the end frame, whose repeat is 1; the
    // second appends it, giving 1, 1.
    editor->NextFrame();
    editor->NextFrame();
    EXPECT_EQ(Project().FrameRepeats, (std::vector<uint16_t>{1, 1}));
}

TEST_F(TimelineTest, DeleteOfAnEarlierFrameKeepsTheEditedFrame)
{
    StoreFrames(4);
    editor->FrameClick(3);
    const float edited = Figure(0).Points()[0].X;
    // The Y move is not stored yet and must stay on the canvas through the delete.
    Drag(HandlePoint(0, 0), {TPoint{HandlePoint(0, 0).X, 300}});  // unsaved change survives
    editor->FramePopup(1);
    editor->DeleteFrame();
    // Deleting frame 1 shifts the edited frame from 3 to 2, and its box moves left to 3 + 2 * 68 -
    // 2.
    EXPECT_EQ(editor->EditedFrame(), 2);
    EXPECT_EQ(editor->FrameLabel(), "Frame 3");
    EXPECT_EQ(Figure(0).Points()[0], (TFloatPoint{edited, 300}));
    EXPECT_EQ(editor->BevelRect(), QRect(3 + 2 * 68 - 2, 1, 70, 59));
    // Frame 3 was stored with repeat 4 and keeps it.
    EXPECT_EQ(editor->RepeatValue(), 4);
}

TEST_F(TimelineTest, DeleteOfALaterFrameChangesNothingOfTheEditedFrame)
{
    StoreFrames(3);
    editor->FrameClick(0);
    editor->FramePopup(2);
    // A delete after the edited frame leaves its index and label alone.
    editor->DeleteFrame();
    EXPECT_EQ(editor->FrameCount(), 2);
    EXPECT_EQ(editor->EditedFrame(), 0);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
}

TEST_F(TimelineTest, DeleteOnTheEndFrameLowersTheLabel)
{
    StoreFrames(5);
    EXPECT_EQ(editor->FrameLabel(), "Frame 6");
    editor->FramePopup(4);
    // Deleting frame 4, the last of five, leaves the end frame labelled one past four.
    editor->DeleteFrame();
    EXPECT_EQ(editor->FrameLabel(), "Frame 5");
    // The deleted frame was the ghost; the new last frame is now drawn beneath.
    TEditCanvas& canvas = editor->Canvas();
    const QImage before = canvas.BackBitmap().copy();
    // Drawing the ghost again changes nothing, so the delete already drew the new last frame
    // beneath.
    editor->DrawGhostEdit();
    EXPECT_EQ(canvas.BackBitmap(), before);
}

TEST_F(TimelineTest, DeleteOfTheOnlyFrameKeepsTheCanvasFiguresAsTheEndFrame)
{
    StoreFrames(1);
    editor->FrameClick(0);
    const std::vector<TFloatPoint> shown = Figure(0).Points();
    editor->FramePopup(0);
    // With no stored frames left, the figures on the canvas stay on as the end frame.
    editor->DeleteFrame();
    EXPECT_EQ(editor->FrameCount(), 0);
    EXPECT_EQ(editor->Thumbnails().Count(), 0);
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 1");
    EXPECT_EQ(Figure(0).Points(), shown);
    // The box is back where it sits with no frames.
    EXPECT_EQ(editor->BevelRect(), QRect(1, 1, 59, 59));
    // The ghost of the deleted frame is gone at once: the background is plain white.
    const QImage& back = editor->Canvas().BackBitmap();
    // Samples a grid of every seventh pixel in both directions.
    for (int y = 0; y < back.height(); y += 7)
        for (int x = 0; x < back.width(); x += 7)
            ASSERT_EQ(back.pixel(x, y), qRgb(255, 255, 255));
}

TEST_F(TimelineTest, InsertAndDeleteStopPlaybackAndIgnoreFramesThatDoNotExist)
{
    StoreFrames(2);
    // A delete during playback stops it.
    editor->Play();
    editor->FramePopup(0);
    editor->DeleteFrame();
    EXPECT_FALSE(editor->Playing());
    // A popup on frame 7 when only one frame exists makes Insert and Delete do nothing, and a
    // click on -1 is ignored, so one frame remains.
    editor->FramePopup(7);
    editor->InsertFrame();
    editor->DeleteFrame();
    editor->FrameClick(-1);
    EXPECT_EQ(editor->FrameCount(), 1);
}

TEST_F(TimelineTest, RepeatValuesOutsideTheRangeAreClampedNotWrapped)
{
    struct Case {
        int given;
        int kept;
    };
    // Repeats are kept in 1..65535, the range of the uint16_t FrameRepeats. Wrapping would turn
    // 65536 into 0 and 131073 into 1; clamping turns both into 65535.
    const Case cases[] = {{-1, 1}, {0, 1}, {1, 1}, {65535, 65535}, {65536, 65535}, {131073, 65535}};
    for (const Case& c : cases) {
        editor->SetRepeatValue(c.given);
        EXPECT_EQ(editor->RepeatValue(), c.kept) << c.given;
        // Storing each frame checks that the clamped value reached the project too.
        editor->NextFrame();
        EXPECT_EQ(Project().FrameRepeats.back(), c.kept) << c.given;
    }
}

TEST_F(TimelineTest, ThumbnailsOfLowAnimationsAreMadeWithoutFailing)
{
    // A 100 x 20 canvas gives thumbnails 55 * 100 / 20 = 275 wide.
    editor->ApplyOptions(100, 20, true);
    editor->NextFrame();
    ASSERT_EQ(editor->Thumbnails().Count(), 1);
    EXPECT_EQ(editor->Thumbnail(0).size(), QSize(275, 55));
}

// A project of `count` frames, frame i with its Stickman's root i pixels further right.
void FillFrames(TProject& project, int count)
{
    for (int i = 0; i < count; ++i) {
        TFigures frame;
        // Each frame gets one fresh Stickman moved i pixels, with repeat 1.
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        frame[0].MoveBy(TFloatPoint{static_cast<float>(i), 0});
        project.AppendFrame(frame, 1);
    }
}

TEST(ThumbnailCacheTest, PicturesAreMadeOnDemandTheWayTheirEntrySaysAndKeptWithinTheBudget)
{
    EnsureTestApplication();
    TProject project;
    FillFrames(project, 40);
    const QImage stored = MakeThumbnail(project, project.Frames[5]);
    const QImage rebuilt = MakeOversampledThumbnail(project, project.Frames[6]);
    // Makes sure the two drawing ways differ, so the test can tell which one an entry used.
    ASSERT_NE(stored, MakeOversampledThumbnail(project, project.Frames[5]));  // the two ways differ

    // Room for ten 65 x 55 pictures.
    TThumbnailCache cache(10 * stored.sizeInBytes());
    // Every entry starts as Rebuilt; entry 5 is marked Stored, so it is drawn with MakeThumbnail.
    cache.Reset(40, TThumbnailCache::TKind::Rebuilt);
    cache.Changed(5, TThumbnailCache::TKind::Stored);
    // Nothing is drawn until a picture is asked for.
    EXPECT_EQ(cache.RenderCount(), 0);
    EXPECT_EQ(cache.Picture(project, 5), stored);
    EXPECT_EQ(cache.Picture(project, 6), rebuilt);
    EXPECT_EQ(cache.Picture(project, 6), rebuilt);
    // The repeated request for 6 comes from the cache, so only two renders happen.
    EXPECT_EQ(cache.RenderCount(), 2);

    // Thirty more requests exceed the budget. The cache must drop pictures to stay within it while
    // keeping the newest, 39.
    for (int i = 10; i < 40; ++i)
        cache.Picture(project, i);
    EXPECT_LE(cache.BytesHeld(), 10 * stored.sizeInBytes());
    EXPECT_TRUE(cache.Holds(39));
    EXPECT_FALSE(cache.Holds(5));
    // A dropped picture comes back the same when asked for again.
    EXPECT_EQ(cache.Picture(project, 5), stored);
}

TEST(ThumbnailCacheTest, InsertAndRemoveMovePicturesWithTheirFramesWithoutMakingThemAgain)
{
    EnsureTestApplication();
    TProject project;
    FillFrames(project, 4);
    TThumbnailCache cache;
    cache.Reset(4, TThumbnailCache::TKind::Rebuilt);
    const QImage second = cache.Picture(project, 1);
    const QImage fourth = cache.Picture(project, 3);

    project.InsertFrame(2, project.Frames[1], 1);
    // InsertCopy(2, 1) puts picture 1 at the new 2 and shifts the held 3 to 4; the old 2, never
    // drawn, becomes 3.
    cache.InsertCopy(2, 1);
    ASSERT_EQ(cache.Count(), 5);
    EXPECT_TRUE(cache.Holds(2));
    EXPECT_TRUE(cache.Holds(4));
    EXPECT_FALSE(cache.Holds(3));
    project.DeleteFrame(0);
    // Remove(0) shifts every entry down one: the old 1 and its copy become 0 and 1, and the fourth
    // picture becomes 3.
    cache.Remove(0);
    EXPECT_EQ(cache.Picture(project, 0), second);
    EXPECT_EQ(cache.Picture(project, 1), second);
    EXPECT_EQ(cache.Picture(project, 3), fourth);
    // Only the two first requests rendered anything.
    EXPECT_EQ(cache.RenderCount(), 2);
    // Entry 2, never drawn, is drawn the rebuilt way.
    EXPECT_EQ(cache.Picture(project, 2), MakeOversampledThumbnail(project, project.Frames[2]));
}

TEST_F(TimelineTest, OpeningResizingInsertingAndDeletingRenderNoThumbnail)
{
    QTemporaryDir folder;
    {
        TProject stored;
        // 200 frames are saved to a file and then opened.
        FillFrames(stored, 200);
        SaveProject(stored, folder.filePath("long"));
    }
    editor->OpenProject(folder.filePath("long.klt"));
    ASSERT_EQ(editor->Thumbnails().Count(), 200);
    editor->FramePopup(100);
    editor->InsertFrame();
    editor->FramePopup(3);
    editor->DeleteFrame();
    ui.AnswerYes();
    editor->ApplyOptions(600, 425, true);
    editor->RefreshTimeline();
    // Opening, inserting, deleting and resizing all leave drawing to later requests.
    EXPECT_EQ(editor->Thumbnails().RenderCount(), 0);
    EXPECT_EQ(editor->Thumbnails().Count(), 200);
    // 600 x 425 gives 600 * 55 / 425 = 77.6, cut to 77.
    EXPECT_EQ(editor->Thumbnail(199).size(), QSize(77, 55));
}

TEST_F(TimelineTest, RefreshFollowsFramesChangedElsewhere)
{
    StoreFrames(3);
    editor->FrameClick(2);
    // Frames are removed from the project directly, bypassing the editor, which leaves only frame
    // 0.
    Project().DeleteFrame(2);
    Project().DeleteFrame(1);
    editor->RefreshTimeline();
    EXPECT_EQ(editor->Thumbnails().Count(), 1);
    // The edited frame 2 no longer exists, so the editor falls back to the end frame with no box
    // index.
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->BevelFrame(), -1);
    EXPECT_EQ(editor->FrameLabel(), "Frame 2");
    EXPECT_EQ(editor->Thumbnail(0), MakeThumbnail(Project(), Project().Frames[0]));
}

// The thumbnails show the whole canvas shrunk by its height: a thick blob drawn 20 pixels in
// from the bottom-right corner of the canvas lands at the bottom-right of the thumbnail,
// whether the canvas is taller or wider than the thumbnail's aspect or lower than a thumbnail.
TEST(Thumbnails, AFigureAtTheBottomRightShowsAtTheThumbnailsBottomRight)
{
    EnsureTestApplication();
    struct Case {
        int width, height;
        QSize thumbnail;
    };
    // Thumbnail widths follow width * 55 / height, cut down: 110 x 440 gives 13.75, so 13, and 200
    // x 50 gives 220.
    const Case cases[] = {{110, 440, {13, 55}}, {440, 110, {220, 55}}, {505, 425, {65, 55}}, {200, 50, {220, 55}}};
    for (const Case& c : cases) {
        TProject project;
        project.AnimationWidth = c.width;
        project.AnimationHeight = c.height;
        // A figure type with one thick line segment, added after the project's types and used as
        // type 2.
        auto blob = std::make_unique<TFigureType>();
        blob->AddSegment(0, skLine, 2, 24, 0.0, false, 0);
        project.FigureTypes.Add(std::move(blob), QStringLiteral("blob"));
        TFigures frame;
        frame.Items.push_back(project.NewFigure(2));
        const TFloatPoint at{static_cast<float>(c.width - 20), static_cast<float>(c.height - 20)};
        // Moves the figure so its first point lands 20 pixels in from the bottom-right corner.
        frame[0].MoveBy({at.X - frame[0].Points()[0].X, at.Y - frame[0].Points()[0].Y});

        // For 505 x 425 with thumbnails 55 high, the factor is about 7.73, so reach is 1 + 2 = 3.
        const double factor = static_cast<double>(c.height) / ThumbHeight;
        const QPoint centre(static_cast<int>(at.X / factor), static_cast<int>(at.Y / factor));
        const int reach = static_cast<int>(14 / factor) + 2;  // the blob's radius, and rounding
        const QRect expected(centre - QPoint(reach, reach), centre + QPoint(reach, reach));
        for (const bool oversampled : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << (oversampled ? " oversampled" : ""));
            const QImage thumbnail =
                oversampled ? MakeOversampledThumbnail(project, frame) : MakeThumbnail(project, frame);
            ASSERT_EQ(thumbnail.size(), c.thumbnail);
            QRect dark;
            // The bounding box of all dark pixels must fit inside the expected square.
            for (int y = 0; y < thumbnail.height(); ++y)
                for (int x = 0; x < thumbnail.width(); ++x)
                    if (qGray(thumbnail.pixel(x, y)) < 128)
                        dark |= QRect(x, y, 1, 1);
            EXPECT_FALSE(dark.isEmpty());
            EXPECT_TRUE(expected.contains(dark)) << "dark pixels in (" << dark.left() << ", " << dark.top()
                                                 << ") .. (" << dark.right() << ", " << dark.bottom() << ")";
        }
    }
}

}  // namespace

namespace {

// Three stored frames; then, from the frame given (-1 the end frame), one keyboard step.
struct TStepCase {
    int From;
    TEditor::TFrameStep Step;
    int Expected;  // the edited frame afterwards, -1 the end frame
    const char* Label;
};

class FrameStepTest : public EditorTest, public ::testing::WithParamInterface<TStepCase> {};

TEST_P(FrameStepTest, StepsLikeAThumbnailClick)
{
    const TStepCase& c = GetParam();
    // Stores three frames, with the root dragged to x 100, 120 and 140 before each store.
    for (int i = 0; i < 3; ++i) {
        editor->MouseDown(HandlePoint(0, 0));
        editor->MouseMove(TPoint{100 + 20 * i, 200});
        editor->MouseUp();
        editor->NextFrame();
    }
    // -1 means starting on the end frame, which needs no click.
    if (c.From >= 0)
        editor->FrameClick(c.From);
    editor->StepFrame(c.Step);
    EXPECT_EQ(editor->EditedFrame(), c.Expected) << c.Label;
    const int shown = c.Expected < 0 ? 2 : c.Expected;  // the end frame starts as the last frame
    EXPECT_EQ(Figure(0).Points()[0].X, Project().Frames[static_cast<size_t>(shown)][0].Points()[0].X) << c.Label;
    // After three stored frames the end frame is labelled Frame 4; other frames count from 1.
    EXPECT_EQ(editor->FrameLabel(), QStringLiteral("Frame %1").arg(c.Expected < 0 ? 4 : c.Expected + 1)) << c.Label;
}

using Step = TEditor::TFrameStep;
// Steps stop at both ends: Previous stays at 0, Next from the end frame stays there, and Next from
// the last stored frame goes to the end frame.
INSTANTIATE_TEST_SUITE_P(Keys, FrameStepTest,
                         ::testing::Values(TStepCase{-1, Step::Previous, 2, "left from the end frame"},
                                           TStepCase{1, Step::Previous, 0, "left"},
                                           TStepCase{0, Step::Previous, 0, "left at the first frame"},
                                           TStepCase{0, Step::Next, 1, "right"},
                                           TStepCase{2, Step::Next, -1, "right from the last frame"},
                                           TStepCase{-1, Step::Next, -1, "right at the end frame"},
                                           TStepCase{-1, Step::First, 0, "home"},
                                           TStepCase{0, Step::Last, 2, "end"}));

TEST_F(EditorTest, FrameStepsWithoutStoredFramesDoNothing)
{
    // With nothing stored, every step is ignored.
    for (const Step step : {Step::Previous, Step::Next, Step::First, Step::Last})
        editor->StepFrame(step);
    EXPECT_EQ(editor->EditedFrame(), -1);
    EXPECT_EQ(editor->FrameLabel(), QStringLiteral("Frame 1"));
}

}  // namespace
