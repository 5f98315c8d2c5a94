/*
 * Drives the stick-figure builder window through its buttons, menu actions and mouse clicks on the
 * drawing area. It checks the builder's figure type, the status line, the undo captions and the
 * pixels drawn. A fake host stands in for the animation editor, recording which slots receive
 * handed-over types. The scripted interaction answers file dialogs, colour pickers, prompts and
 * questions in the order they are queued, and it records each call and message. Click positions
 * come from the working figure's handle points rounded to pixels, and a second fixture builds a
 * three-segment figure for the colour, opacity, circle-inside and fill tests.
 */
#include "builder/BuilderDrawing.h"
#include "builder/BuilderHost.h"
#include "windows/FigureBuilderForm.h"
#include "figure/FigureDrawing.h"
#include "figure/FigureTypeList.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The animation editor's side of the hand-over: the project's type list and the figures added.
class TFakeHost : public TBuilderHost {
public:
    // Starts with the list's default entries. The tests find the first handed-over type in slot 2
    // and one entry named Stickman already present.
    TFigureTypeList Types;
    // The slots reported through `FigureTypeAdded`, in the order reported.
    std::vector<int> AddedSlots;

    TFigureTypeList& ProjectFigureTypes() override { return Types; }
    void FigureTypeAdded(int slot) override { AddedSlots.push_back(slot); }
};

class BuilderFormFixture : public ::testing::Test {
protected:
    // Qt widgets need an application object before any is made. This runs once before any fixture,
    // and so before the form member is constructed.
    static void SetUpTestSuite() { EnsureTestApplication(); }

    void SetUp() override
    {
        form.SetHost(&host);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Every answer a test queued must have been used, so a dialog that never opened fails the
    // test.
    void TearDown() override { EXPECT_TRUE(ui.ScriptFinished()); }

    // Declared before `form`, which holds it, so it is constructed first and destroyed after the
    // form.
    TScriptedInteraction ui;
    TFakeHost host;
    TFigureBuilderForm form{ui};
    // A fresh temporary folder per test, removed when the fixture is destroyed.
    QTemporaryDir dir;

    TFigureBuilder& Builder() { return form.Builder(); }
    const TSegmentStruct& Seg(int i) { return Builder().WorkType().Segments[static_cast<size_t>(i)]; }
    QPoint HandlePos(int h)
    {
        // Handle points are floats. `Round` turns them into the pixel that a click must hit.
        const TFloatPoint p = Builder().WorkFigure().Points()[static_cast<size_t>(h)];
        return QPoint(Round(p.X), Round(p.Y));
    }
    // The handle at the far end of the given segment.
    QPoint EndPos(int segment) { return HandlePos(Seg(segment).EndHandle); }
    QString Status() { return form.StatusLabel()->text(); }

    void Click(QPoint p) { QTest::mouseClick(form.DrawingArea(), Qt::LeftButton, {}, p); }
    // Press, a move to the midpoint, a move to the target, then release. The builder sees a move
    // while the button is held before the button comes up.
    void Drag(QPoint from, QPoint to)
    {
        QWidget* area = form.DrawingArea();
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    }
    // The tool click enters add mode, the first click picks the start handle, the move updates the
    // rubber band, and the second click places the end.
    void AddSegment(QToolButton* tool, QPoint start, QPoint end)
    {
        tool->click();
        Click(start);
        QTest::mouseMove(form.DrawingArea(), end);
        Click(end);
    }

    // What the drawing area shows, as $00BBGGRR colours.
    QImage Shot() { return form.DrawingArea()->grab().toImage(); }
    TColor PixelAt(const QImage& image, QPoint p) { return ColorFromRgb(image.pixel(p)); }

    QString PathOf(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

}  // namespace

TEST_F(BuilderFormFixture, NewBuilderShowsOneUprightLineFromTheCentre)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Stick Figure Builder"));
    // The root lies at the area's centre, rounded down: 321 / 2 = 160 and 305 / 2 = 152. The first
    // segment is 48 long and points straight up, so handle 1 is at 152 − 48 = 104.
    EXPECT_EQ(form.DrawingArea()->size(), QSize(321, 305));
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 48, dynamic"));
    EXPECT_EQ(HandlePos(0), QPoint(160, 152));
    EXPECT_EQ(HandlePos(1), QPoint(160, 104));
    EXPECT_FALSE(form.UndoAction()->isEnabled());
    EXPECT_EQ(form.LineButton()->toolTip(), QStringLiteral("add line"));
    EXPECT_EQ(form.DeleteButton()->toolTip(), QStringLiteral("delete segment"));

    const QImage shot = Shot();
    EXPECT_EQ(PixelAt(shot, QPoint(160, 152)), BuilderRootColor);
    EXPECT_EQ(PixelAt(shot, QPoint(160, 104)), BuilderHandleColor);
    EXPECT_EQ(PixelAt(shot, QPoint(160, 128)), BuilderSelectedColor);  // segment 0 is selected
    // Three pixels right of the line's centre is background. A thickness-5 line covers x 158 to
    // 162 here.
    EXPECT_EQ(PixelAt(shot, QPoint(163, 128)), BuilderBackgroundColor);
    EXPECT_EQ(PixelAt(shot, QPoint(10, 10)), BuilderBackgroundColor);
}

TEST_F(BuilderFormFixture, AddingWithTheMouseCopiesTheRightThickness)
{
    form.ThicknessDownButton()->click();  // segment 0: thickness 4
    ASSERT_EQ(Seg(0).Thickness, 4.0f);

    form.LineButton()->click();
    EXPECT_FALSE(form.DeleteButton()->isEnabled());
    EXPECT_EQ(form.DrawingArea()->cursor().shape(), Qt::CrossCursor);
    Click(QPoint(20, 20));  // a miss keeps the builder in add mode
    EXPECT_TRUE(Builder().PickingStart());
    EXPECT_EQ(Status(), QStringLiteral("select a starting handle"));
    // A click on handle 1 takes it as the start. The status then asks for the end point.
    Click(HandlePos(1));
    EXPECT_EQ(Status(), QStringLiteral("click to add"));
    QTest::mouseMove(form.DrawingArea(), QPoint(220, 104));
    EXPECT_EQ(PixelAt(Shot(), QPoint(190, 104)), BuilderDynamicColor);  // the rubber band
    // From (160,104) to (220,104) is 60 long, matching the status below.
    Click(QPoint(220, 104));
    ASSERT_EQ(Builder().WorkType().SegmentCount, 2);
    EXPECT_EQ(Seg(1).Thickness, 4.0f);
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 4, length 60, dynamic"));
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
    EXPECT_EQ(form.DrawingArea()->cursor().shape(), Qt::ArrowCursor);

    for (int i = 0; i < 3; ++i)
        form.ThicknessUpButton()->click();  // segment 1: thickness 7
    AddSegment(form.CircleButton(), EndPos(1), QPoint(220, 164));  // from the end of segment 1
    AddSegment(form.LineButton(), HandlePos(0), QPoint(100, 200));  // from the root
    ASSERT_EQ(Builder().WorkType().SegmentCount, 4);
    // A new segment takes the thickness of the segment at its start handle. From segment 1's end
    // it takes 7. From the root it takes segment 0's 4, not the 7 of segment 2, which was selected
    // just before.
    EXPECT_EQ(Seg(2).Thickness, 7.0f);
    EXPECT_EQ(Seg(2).Kind, skCircle);
    EXPECT_EQ(Seg(3).Thickness, 4.0f);
    EXPECT_EQ(Seg(3).StartHandle, 0);
}

TEST_F(BuilderFormFixture, EditModeReshapesWhilePosingTurnsTheSubtree)
{
    // Segment 1 goes from handle 1 right to (200,104). Its far handle is checked after the drag.
    AddSegment(form.LineButton(), HandlePos(1), QPoint(200, 104));
    const QPoint childEnd = EndPos(1);

    form.EditModeAction()->trigger();
    ASSERT_TRUE(Builder().EditMode());
    // In edit mode, a drag moves only the handle dragged. The segment's length changes, and its
    // child's end stays put.
    Drag(HandlePos(1), QPoint(130, 120));
    EXPECT_EQ(HandlePos(1), QPoint(130, 120));
    EXPECT_EQ(EndPos(1), childEnd);  // the child's far handle stays
    // From the root (160,152) to (130,120), the length is √(30² + 32²) = √1924 ≈ 43.9, shown as
    // 43.
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 43, dynamic"));
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo Move"));

    form.EditModeAction()->trigger();
    ASSERT_FALSE(Builder().EditMode());
    // In pose mode, a drag turns the segment and everything below it while keeping each length.
    const float childLength = Seg(1).Length;
    Drag(HandlePos(1), QPoint(160, 200));  // segment 0 now points straight down
    // Screen y grows downward, so pointing straight down is an angle of +π/2.
    EXPECT_DOUBLE_EQ(Builder().WorkFigure().Angles[0], HalfPi);
    EXPECT_EQ(Seg(1).Length, childLength);
    const TFloatPoint h1 = Builder().WorkFigure().Points()[1];
    const TFloatPoint h2 = Builder().WorkFigure().Points()[2];
    // Handle 2 stays at the child's length from handle 1, so the child turned with its parent
    // rather than stretching.
    EXPECT_NEAR(std::hypot(double(h2.X) - h1.X, double(h2.Y) - h1.Y), childLength, 1e-3);
}

TEST_F(BuilderFormFixture, UndoAndRedoInTheOptionsMenuWalkBackAndForth)
{
    // Segment 1 runs from the root left to (100,152), 60 long. The undo steps are Add, Static and
    // Delete; selection clicks are not recorded.
    AddSegment(form.LineButton(), HandlePos(0), QPoint(100, 152));
    form.ChangeStaticButton()->click();
    Click(HandlePos(1));  // select segment 0
    Click(EndPos(1));     // and back to segment 1
    form.DeleteButton()->click();
    ASSERT_EQ(Builder().WorkType().SegmentCount, 1);
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo Delete"));

    // Undoing Delete brings segment 1 back with its static flag, and it is selected again.
    form.UndoAction()->trigger();
    ASSERT_EQ(Builder().WorkType().SegmentCount, 2);
    EXPECT_EQ(Builder().StaticFlags(), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(Builder().SelectedSegment(), 1);
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 60, static"));
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo Static"));
    EXPECT_EQ(form.RedoAction()->text(), QStringLiteral("Redo Delete"));
    EXPECT_EQ(form.RedoAction()->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));

    // Two more undos reverse Static and Add. With nothing left to undo, the caption falls back to
    // a plain "Undo".
    form.UndoAction()->trigger();
    form.UndoAction()->trigger();
    EXPECT_EQ(Builder().WorkType().SegmentCount, 1);
    EXPECT_FALSE(form.UndoAction()->isEnabled());
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo"));

    // Three redos replay Add, Static and Delete, leaving one segment. `StaticFlags` holds one
    // entry per segment.
    form.RedoAction()->trigger();
    form.RedoAction()->trigger();
    form.RedoAction()->trigger();
    EXPECT_EQ(Builder().WorkType().SegmentCount, 1);
    EXPECT_EQ(Builder().StaticFlags(), (std::vector<uint8_t>{0}));
    EXPECT_FALSE(form.RedoAction()->isEnabled());
    EXPECT_EQ(form.RedoAction()->text(), QStringLiteral("Redo"));
}

TEST_F(BuilderFormFixture, ZeroThicknessStaysVisibleOnlyWhileSelected)
{
    // From (160,152) to (60,152) is 100 long. Its midpoint, (110,152), is the pixel checked below.
    AddSegment(form.LineButton(), HandlePos(0), QPoint(60, 152));  // segment 1, selected
    // Thickness stops at 0. Five steps take it from 5 to 0, and the sixth leaves it there.
    for (int i = 0; i < 6; ++i)
        form.ThicknessDownButton()->click();
    ASSERT_EQ(Seg(1).Thickness, 0.0f);
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 0, length 100, dynamic"));
    // While selected, a zero-thickness segment is still drawn in the selection colour, so it can
    // be found.
    EXPECT_EQ(PixelAt(Shot(), QPoint(110, 152)), BuilderSelectedColor);

    Click(HandlePos(1));  // select segment 0
    const QImage shot = Shot();
    // Once it is deselected, nothing of the segment itself is drawn. Its end handle still is.
    EXPECT_EQ(PixelAt(shot, QPoint(110, 152)), BuilderBackgroundColor);
    EXPECT_EQ(PixelAt(shot, QPoint(160, 128)), BuilderSelectedColor);
    EXPECT_EQ(PixelAt(shot, QPoint(60, 152)), BuilderHandleColor);  // its handle is still there
}

TEST_F(BuilderFormFixture, StaticSegmentsAreGrey)
{
    AddSegment(form.LineButton(), HandlePos(0), QPoint(60, 152));
    form.ChangeStaticButton()->click();
    Click(HandlePos(1));
    // Clicking handle 1 selects segment 0, so segment 1 shows its static colour rather than the
    // selection colour.
    EXPECT_EQ(PixelAt(Shot(), QPoint(110, 152)), BuilderStaticColor);
}

TEST_F(BuilderFormFixture, DuplicateAttachesACopyWhereTheUserClicks)
{
    form.DuplicateButton()->click();
    EXPECT_EQ(Status(), QStringLiteral("select a handle to attach segment"));
    EXPECT_FALSE(form.ChangeKindButton()->isEnabled());
    QTest::mouseMove(form.DrawingArea(), QPoint(60, 200));
    // With the mouse at (60,200), the preview copy reaches 48 up to y 152. Its midpoint is at y
    // 176.
    EXPECT_EQ(PixelAt(Shot(), QPoint(60, 176)), BuilderDynamicColor);  // the preview
    Click(HandlePos(1));
    ASSERT_EQ(Builder().WorkType().SegmentCount, 2);
    // Attached at handle 1, (160,104), the copy keeps its direction and length and ends at y 104 −
    // 48 = 56.
    EXPECT_EQ(EndPos(1), QPoint(160, 56));
    EXPECT_TRUE(form.ChangeKindButton()->isEnabled());
}

TEST_F(BuilderFormFixture, The256thSegmentIsRefusedWithAMessage)
{
    // Starting from one segment, the loop adds `MaxSegments` − 1 more, reaching the 255 the assert
    // checks.
    for (int i = 1; i < TFigureBuilder::MaxSegments; ++i) {
        ASSERT_TRUE(Builder().StartAddingSegment(skLine));
        // Drives the builder directly. The first `MouseDown` picks the root as start, and the
        // second places the end.
        Builder().MouseDown(TPoint{160, 152});
        Builder().MouseDown(TPoint{100 + i % 50, 250});
    }
    ASSERT_EQ(Builder().WorkType().SegmentCount, 255);
    // Both the line tool and duplication report the limit, and neither enters its mode.
    form.LineButton()->click();
    form.DuplicateButton()->click();
    EXPECT_EQ(ui.Messages(), (QStringList{TFigureBuilder::TooManySegmentsMessage(),
                                          TFigureBuilder::TooManySegmentsMessage()}));
    EXPECT_FALSE(Builder().PickingStart());
    EXPECT_FALSE(Builder().Duplicating());
}

TEST_F(BuilderFormFixture, StaticFlagsSurviveSaveAndReopenAndReachTheAnimation)
{
    AddSegment(form.LineButton(), HandlePos(1), QPoint(200, 104));
    form.ChangeStaticButton()->click();  // segment 1 static
    const QString path = PathOf("arm.stk");
    ui.AnswerSave(path);
    form.SaveAction()->trigger();  // no file name yet: Save asks
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(Builder().FigureFileName(), path);
    // The static flag is kept in `StaticFlags`, apart from the working segment, whose own field
    // stays 0.
    EXPECT_EQ(Seg(1).Static, 0);

    // New clears the file name, so the Open below is checked by what it restores.
    form.NewAction()->trigger();
    EXPECT_TRUE(Builder().FigureFileName().isEmpty());
    ui.AnswerOpen(path);
    form.OpenAction()->trigger();
    ASSERT_EQ(Builder().WorkType().SegmentCount, 2);
    EXPECT_EQ(Builder().StaticFlags(), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(Seg(1).Static, 0);
    EXPECT_EQ(HandlePos(0), QPoint(160, 152));
    EXPECT_EQ(EndPos(1), QPoint(200, 104));
    // Opening a file is an undoable step.
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo Open"));

    // Handed over, the static segment keeps its flag and has no handle in the animation.
    form.AddToAnimationAction()->trigger();
    // The first free slot is 2. The type is named from the file name without its extension.
    ASSERT_EQ(host.AddedSlots, std::vector<int>{2});
    EXPECT_EQ(host.Types.Name(2), QStringLiteral("arm"));
    const TFigureType& added = host.Types.Type(2);
    EXPECT_EQ(added.Segments[0].Static, 0);
    EXPECT_EQ(added.Segments[1].Static, 1);
    TFigure figure;
    figure.SetFigureType(host.Types, 2);
    const TFloatPoint end = figure.Points()[added.Segments[1].EndHandle];
    // Clicking at the static segment's end finds no handle in the animation's figure.
    EXPECT_EQ(figure.HandleAt(host.Types, TPoint{Round(end.X), Round(end.Y)}), TFigure::NoHandle);
    EXPECT_EQ(Seg(1).Static, 0);  // the working type stays fully reachable
    // Handing a type over hides the builder.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(BuilderFormFixture, UndoRightAfterOpenBringsBackThePreviousFigure)
{
    const QString path = PathOf("ball.stk");
    form.ChangeKindButton()->click();
    ui.AnswerSave(path);
    form.SaveAsAction()->trigger();
    form.NewAction()->trigger();
    ui.AnswerOpen(path);
    form.OpenAction()->trigger();
    ASSERT_EQ(Seg(0).Kind, skCircle);
    // Undo after the Open restores the new figure, whose segment 0 is still a line.
    form.UndoAction()->trigger();
    EXPECT_EQ(Seg(0).Kind, skLine);
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 48, dynamic"));
}

TEST_F(BuilderFormFixture, RefusedOrDamagedFilesChangeNothing)
{
    AddSegment(form.LineButton(), HandlePos(1), QPoint(200, 104));
    const QString good = PathOf("good.stk");
    ui.AnswerSave(good);
    form.SaveAsAction()->trigger();

    const QString incompatible = PathOf("new.stk");
    {
        QFile file(incompatible);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromHex("78da63060000040004"));  // zlib of the single byte 3
    }
    const QString truncated = PathOf("cut.stk");
    {
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Five raw bytes read as a damaged figure file.
        file.write(QByteArray::fromHex("0102000100"));
    }
    const std::vector<TFloatPoint> before = Builder().WorkFigure().Points();
    // An incompatible file, a damaged file and a missing file each give one message. The first
    // message is checked word for word.
    for (const QString& path : {incompatible, truncated, PathOf("missing.stk")}) {
        ui.AnswerOpen(path);
        form.OpenAction()->trigger();
    }
    ASSERT_EQ(ui.Messages().size(), 3);
    EXPECT_EQ(ui.Messages()[0],
              QFileInfo(incompatible).fileName() + QStringLiteral(": that .stk file is not compatible with this version of Kelto"));
    EXPECT_EQ(Builder().WorkType().SegmentCount, 2);
    EXPECT_EQ(Builder().WorkFigure().Points(), before);
    EXPECT_EQ(Builder().FigureFileName(), good);
    // The caption is still the Add, so no failed open left an undo step.
    EXPECT_EQ(form.UndoAction()->text(), QStringLiteral("Undo Add"));
}

TEST_F(BuilderFormFixture, SaveAsAsksBeforeReplacing)
{
    const QString path = PathOf("twice.stk");
    ui.AnswerSave(path);
    form.SaveAsAction()->trigger();
    // The bytes of the first save, for checking that the refused replace wrote nothing.
    const QByteArray first = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    form.NewAction()->trigger();
    // Changes the figure, so a replaced file would differ from `first`.
    form.ChangeKindButton()->click();
    ui.AnswerSave(path);
    ui.AnswerNo();
    form.SaveAsAction()->trigger();
    EXPECT_EQ(ui.Questions(),
              QStringList{QStringLiteral("A file with that name already exists. Would you like to replace it?")});
    EXPECT_TRUE(Builder().FigureFileName().isEmpty());  // "Save" still asks
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);

    // Save on the still-unnamed figure shows the dialog. Yes then lets it replace the file.
    ui.AnswerSave(path);
    ui.AnswerYes();
    form.SaveAction()->trigger();
    EXPECT_EQ(Builder().FigureFileName(), path);
    form.SaveAction()->trigger();  // now without any question
    // Five calls: a save dialog; a save dialog and its question; a save dialog and its question.
    // The last Save adds none.
    EXPECT_EQ(ui.Calls().size(), 5u);
}

TEST_F(BuilderFormFixture, CancelledDialogsDoNothing)
{
    ui.AnswerCancel(TScriptedInteraction::TCallKind::OpenFile);
    form.OpenAction()->trigger();
    ui.AnswerCancel(TScriptedInteraction::TCallKind::SaveFile);
    form.SaveAction()->trigger();
    // The filter is given as "description|pattern".
    EXPECT_EQ(ui.Calls()[0].Open.Filter, QStringLiteral("Stick Figure File (*.stk)|*.stk"));
    EXPECT_EQ(ui.Calls()[1].Save.DefaultExtension, QStringLiteral("stk"));
    // Neither cancel changed the figure, so there is nothing to undo.
    EXPECT_FALSE(Builder().UndoEnabled());
    EXPECT_TRUE(Builder().FigureFileName().isEmpty());
}

TEST_F(BuilderFormFixture, UnnamedTypesGetNumberedDefaultNames)
{
    // An empty name makes the type take the next numbered default name.
    ui.AnswerText(QString());
    form.AddToAnimationAction()->trigger();
    ui.AnswerCancel(TScriptedInteraction::TCallKind::Prompt);  // a closed prompt names it too
    form.AddToAnimationAction()->trigger();
    ASSERT_EQ(host.Types.Count(), 4);
    EXPECT_EQ(host.Types.Name(2), QStringLiteral("Figure Type 1"));
    EXPECT_EQ(host.Types.Name(3), QStringLiteral("Figure Type 2"));
    EXPECT_EQ(host.AddedSlots, (std::vector<int>{2, 3}));
    // Each hand-over made one prompt call, and no message was shown.
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[0].Text, QStringLiteral("You must name the figure before adding it to the animation"));
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(BuilderFormFixture, TypedNamesAreCheckedAgainstTheList)
{
    // The list already holds Stickman, so this name is refused. The lower-case one after it is
    // added to slot 2.
    ui.AnswerText(QStringLiteral("Stickman"));
    form.AddToAnimationAction()->trigger();
    ui.AnswerText(QStringLiteral("stickman"));  // another letter case is another name
    form.AddToAnimationAction()->trigger();
    // 256 characters is one more than allowed.
    ui.AnswerText(QString(256, QChar('x')));
    form.AddToAnimationAction()->trigger();
    EXPECT_EQ(ui.Messages(), (QStringList{QStringLiteral("a figure type with that name already exists"),
                                          QStringLiteral("a figure type name cannot be longer than 255 characters")}));
    ASSERT_EQ(host.Types.Count(), 3);
    EXPECT_EQ(host.Types.Name(2), QStringLiteral("stickman"));
    EXPECT_EQ(form.NameForm().NameCounter, 1);
}

TEST_F(BuilderFormFixture, FileNamedTypesAreAddedOnceUnderTheirLowerCaseName)
{
    // The upper-case file name is lowered to "robot" for the type's name.
    const QString path = PathOf("Robot.STK");
    ui.AnswerSave(path);
    form.SaveAsAction()->trigger();
    // The first hand-over hides the form. After it is shown again, the second is refused as a
    // duplicate, and the form stays visible.
    form.AddToAnimationAction()->trigger();
    form.show();
    form.AddToAnimationAction()->trigger();
    EXPECT_EQ(host.Types.Name(2), QStringLiteral("robot"));
    EXPECT_EQ(host.Types.Count(), 3);
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("a figure type with that name already exists")});
    EXPECT_TRUE(form.isVisible());
}

TEST_F(BuilderFormFixture, TheFigureTypeListHasRoomFor254Entries)
{
    // Fills the list to `MaxCount`, naming each entry by its number so that no two names clash.
    while (host.Types.Count() < TFigureTypeList::MaxCount)
        host.Types.Add(std::make_unique<TFigureType>(), QString::number(host.Types.Count()));
    form.AddToAnimationAction()->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("you cannot add any more figure types")});
    EXPECT_EQ(host.Types.Count(), TFigureTypeList::MaxCount);
}

TEST_F(BuilderFormFixture, HandedOverTypesCarryNoUnusedImages)
{
    auto sprite = std::make_unique<TFigureType>();
    sprite->AddSegment(0, skSprite, 30, 10, 0, false, 0);
    sprite->SetImageCount(1);
    form.EditFigureType(*sprite);
    // The line no longer uses the sprite image, and the handed-over type carries no sprite.
    form.ChangeKindButton()->click();  // the sprite becomes a line
    ui.AnswerText(QStringLiteral("plain"));
    form.AddToAnimationAction()->trigger();
    EXPECT_FALSE(host.Types.Type(2).IsSpriteType());
}

TEST_F(BuilderFormFixture, EditHandOverShowsACopyOfTheType)
{
    const TFigureType& stickman = host.Types.Type(TFigureTypeList::StickmanSlot);
    form.hide();
    // Enters add mode while hidden. `EditFigureType` must leave that mode.
    form.LineButton()->click();
    form.EditFigureType(stickman);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(Builder().WorkType().SegmentCount, stickman.SegmentCount);
    EXPECT_EQ(HandlePos(0), QPoint(160, 152));
    EXPECT_FALSE(Builder().PickingStart());
    EXPECT_TRUE(form.DeleteButton()->isEnabled());
    EXPECT_FALSE(form.UndoAction()->isEnabled());
    EXPECT_TRUE(Builder().FigureFileName().isEmpty());
    // The thickness control shows segment 0's thickness, truncated.
    EXPECT_EQ(Builder().ThicknessPosition(), Trunc(stickman.Segments[0].Thickness));

    const TSegmentKind kind = stickman.Segments[0].Kind;
    form.ChangeKindButton()->click();  // editing the copy leaves the original alone
    EXPECT_NE(Seg(0).Kind, kind);
    EXPECT_EQ(stickman.Segments[0].Kind, kind);
    form.CloseAction()->trigger();
    EXPECT_FALSE(form.isVisible());
    // Hiding keeps the working figure, and `ShowBuilder` brings it back.
    form.ShowBuilder();
    EXPECT_EQ(Builder().WorkType().SegmentCount, stickman.SegmentCount);  // kept while hidden
}

TEST_F(BuilderFormFixture, ResizingGivesTheDrawingAreaTheRoom)
{
    const QSize before = form.DrawingArea()->size();
    form.resize(form.width() + 100, form.height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(form.DrawingArea()->size(), before + QSize(100, 50));
    EXPECT_EQ(Builder().AreaWidth(), before.width() + 100);
    EXPECT_EQ(form.StatusLabel()->parentWidget()->width(), form.centralWidget()->width());
}

TEST_F(BuilderFormFixture, EveryButtonAndMenuItemHasATooltipNamingItsKeys)
{
    // The hints of the tool column are shown as they always were.
    const struct {
        QWidget* Control;
        const char* Hint;
    } hints[] = {
        {form.LineButton(), "add line"},
        {form.CircleButton(), "add circle"},
        {form.ChangeKindButton(), "toggle segment kind"},
        {form.ThicknessUpButton()->parentWidget(), "change segment thickness"},
        {form.DuplicateButton(), "duplicate segment"},
        {form.ChangeStaticButton(), "static / dynamic segment"},
        {form.DeleteButton(), "delete segment"},
    };
    for (const auto& [control, hint] : hints)
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(hint));

    // Every button, the arrows of the thickness control included, says what it does.
    const QList<QAbstractButton*> buttons = form.findChildren<QAbstractButton*>();
    EXPECT_GE(buttons.size(), 8);
    for (const QAbstractButton* button : buttons) {
        // Only buttons visible within the form are checked, so hidden inner buttons are skipped.
        if (button->isVisibleTo(&form)) {
            EXPECT_FALSE(button->toolTip().isEmpty()) << button->metaObject()->className();
        }
    }
    EXPECT_NE(form.ThicknessUpButton()->toolTip(), form.ThicknessDownButton()->toolTip());
    EXPECT_FALSE(form.StatusLabel()->toolTip().isEmpty());

    // Every menu item has a tip of its own (not its caption) naming each of its keys, and the
    // menus show the tips.
    for (const QMenu* menu : form.menuBar()->findChildren<QMenu*>()) {
        EXPECT_TRUE(menu->toolTipsVisible()) << menu->title().toStdString();
        for (const QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            const QString tip = action->toolTip();
            // The tip must not be just the caption with its '&' mnemonic marker removed.
            EXPECT_NE(tip, QString(action->text()).remove(QLatin1Char('&'))) << action->text().toStdString();
            for (const QKeySequence& key : action->shortcuts()) {
                // Each shortcut, in the platform's own notation, must appear in the tip.
                EXPECT_TRUE(tip.contains(key.toString(QKeySequence::NativeText)))
                    << tip.toStdString() << " lacks " << key.toString().toStdString();
            }
        }
    }
    // The keys every platform has were among those checked.
    for (const QAction* action : {form.NewAction(), form.OpenAction(), form.SaveAction(), form.UndoAction()})
        EXPECT_FALSE(action->shortcuts().isEmpty()) << action->text().toStdString();
    EXPECT_EQ(form.RedoAction()->toolTip(), QStringLiteral("redo the change undone last (Ctrl+Shift+Z, Ctrl+Y)"));
}

// Segment 0 up from the root (160,152) to (160,104), segment 1 right to (200,104), segment 2
// down to (200,150), drawn with the mouse.
class BuilderStylesFormFixture : public BuilderFormFixture {
protected:
    void SetUp() override
    {
        BuilderFormFixture::SetUp();
        // Active, so the key clicks on the form and its boxes reach it.
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        // Handles are numbered 0 at the root, 1 at (160,104), 2 at (200,104) and 3 at (200,150).
        AddSegment(form.LineButton(), HandlePos(1), QPoint(200, 104));
        AddSegment(form.LineButton(), HandlePos(2), QPoint(200, 150));
        ASSERT_EQ(Builder().WorkType().SegmentCount, 3);
    }

    const TFigureStyles& Styles() { return Builder().WorkType().Styles; }
    QString UndoText() { return form.UndoAction()->text(); }
};

TEST_F(BuilderStylesFormFixture, SegmentStyleToolsAskAndUndo)
{
    Click(HandlePos(1));  // segment 0
    EXPECT_FALSE(form.CircleInsideButton()->isEnabled());  // a line has no inside

    ui.AnswerColor(0x0000FF);
    form.SegmentColorButton()->click();
    ASSERT_EQ(ui.Calls().back().Kind, TScriptedInteraction::TCallKind::Color);
    EXPECT_EQ(ui.Calls().back().InitialColor, 0x000000u);  // the figure's colour so far
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Colour"));
    Click(EndPos(1));  // select another segment: segment 0 shows its own colour
    EXPECT_EQ(PixelAt(Shot(), QPoint(160, 128)), 0x0000FFu);

    Click(HandlePos(1));
    // The figure colour replaces segment 0's own colour. After deselecting, it draws in the
    // figure's default colour.
    form.FigureColorAction()->trigger();
    Click(EndPos(1));
    EXPECT_EQ(PixelAt(Shot(), QPoint(160, 128)), BuilderDynamicColor);
    form.UndoAction()->trigger();  // segment 0 has its colour back, and is selected again
    EXPECT_EQ(Builder().SelectedSegment(), 0);
    Click(EndPos(1));
    EXPECT_EQ(PixelAt(Shot(), QPoint(160, 128)), 0x0000FFu);

    // Opacity: an arrow key in the box is one step.
    Click(HandlePos(1));
    EXPECT_EQ(form.SegmentOpacityBox()->value(), 100);
    // One Down step takes the box from 100 to 90.
    QTest::keyClick(form.SegmentOpacityBox(), Qt::Key_Down);
    EXPECT_EQ(Styles().Of(0).Opacity, 90);
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Opacity"));
    // The status line names the opacity only when it differs from 100.
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 48, dynamic, opacity 90"));
    Click(EndPos(1));
    EXPECT_EQ(form.SegmentOpacityBox()->value(), 100);  // the box follows the selection

    // Circle inside, from the button's menu, the other colour asked for.
    Click(HandlePos(1));
    QTest::keyClick(form.SegmentOpacityBox(), Qt::Key_Up);  // opaque again
    // Turning segment 0 into a circle enables the inside button, with White checked.
    form.ChangeKindButton()->click();
    ASSERT_TRUE(form.CircleInsideButton()->isEnabled());
    EXPECT_TRUE(form.CircleInsideAction(TCircleInside::White)->isChecked());
    ui.AnswerColor(0x00FF00);
    // Other asks for a colour. The circle's centre then shows that colour.
    form.CircleInsideAction(TCircleInside::Other)->trigger();
    EXPECT_EQ(Styles().Of(0).Inside, TCircleInside::Other);
    EXPECT_EQ(PixelAt(Shot(), QPoint(160, 128)), 0x00FF00u);  // the circle's centre
    ui.AnswerCancel(TScriptedInteraction::TCallKind::Color);
    form.CircleInsideAction(TCircleInside::Other)->trigger();  // cancelled: nothing changes
    form.CircleInsideAction(TCircleInside::Empty)->trigger();
    EXPECT_EQ(PixelAt(Shot(), QPoint(160, 128)), BuilderBackgroundColor);
    // The cancelled pick left no step, so undoing Empty restores Other, and the step left is the
    // Other change.
    form.UndoAction()->trigger();
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Inside"));
    EXPECT_TRUE(form.CircleInsideAction(TCircleInside::Other)->isChecked());
}

TEST_F(BuilderStylesFormFixture, NewFillIsPickedOnTheDrawingAreaAndClosedWithEnter)
{
    // A point inside the four-handle outline from the root through handles 1, 2 and 3.
    const QPoint inside(185, 130);
    // With no fill selected, the fill tools are disabled.
    EXPECT_FALSE(form.FillColorButton()->isEnabled());
    EXPECT_FALSE(form.CloseFillAction()->isEnabled());

    // The fill's colour is asked for when the tool starts, before any handle is picked.
    ui.AnswerColor(0x00C000);
    QTest::mouseClick(form.NewFillButton(), Qt::LeftButton);
    EXPECT_EQ(Status(), QStringLiteral("click the handles of the fill in order"));
    EXPECT_EQ(form.DrawingArea()->cursor().shape(), Qt::CrossCursor);
    for (int handle : {0, 1})
        Click(HandlePos(handle));
    QTest::keyClick(&form, Qt::Key_Return);  // two handles are not enough
    EXPECT_EQ(Status(), QStringLiteral("a fill needs at least three handles"));
    Click(HandlePos(2));
    Click(HandlePos(3));
    QTest::mouseMove(form.DrawingArea(), QPoint(120, 170));
    {
        const QImage shot = Shot();
        EXPECT_EQ(PixelAt(shot, QPoint(160, 140)), BuilderSelectedColor) << "the picked handles joined";
        EXPECT_EQ(PixelAt(shot, inside), BuilderBackgroundColor);  // no fill yet
    }
    QTest::keyClick(&form, Qt::Key_Return);
    ASSERT_EQ(Styles().Fills.size(), 1u);
    // The handles are kept in the order clicked.
    EXPECT_EQ(Styles().Fills[0].Handles, (std::vector<uint8_t>{0, 1, 2, 3}));
    EXPECT_EQ(UndoText(), QStringLiteral("Undo New Fill"));
    EXPECT_EQ(form.DrawingArea()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(PixelAt(Shot(), inside), 0x00C000u);

    // The new fill is selected: its tools work on it.
    ASSERT_TRUE(form.FillColorButton()->isEnabled());
    ui.AnswerColor(0xFF0000);
    QTest::mouseClick(form.FillColorButton(), Qt::LeftButton);
    // The colour picker starts from the fill's current colour.
    EXPECT_EQ(ui.Calls().back().InitialColor, 0x00C000u);
    EXPECT_EQ(PixelAt(Shot(), inside), 0xFF0000u);
    QTest::keyClick(form.FillOpacityBox(), Qt::Key_Down);
    EXPECT_EQ(Styles().Fills[0].Opacity, 90);
    QTest::mouseClick(form.DeleteFillButton(), Qt::LeftButton);
    EXPECT_TRUE(Styles().Fills.empty());
    EXPECT_EQ(PixelAt(Shot(), inside), BuilderBackgroundColor);
    EXPECT_FALSE(form.DeleteFillButton()->isEnabled());

    // Walks the three steps back in reverse, checking each caption before it is undone.
    for (const char* caption : {"Undo Delete Fill", "Undo Fill Opacity", "Undo Fill Colour"}) {
        EXPECT_EQ(UndoText(), QString::fromLatin1(caption));
        form.UndoAction()->trigger();
    }
    EXPECT_EQ(PixelAt(Shot(), inside), 0x00C000u);
}

TEST_F(BuilderStylesFormFixture, TheFirstHandleClosesAFillAndAClickInsideSelectsIt)
{
    ui.AnswerColor(0x00C000);
    form.NewFillButton()->click();
    // Clicking handle 1, the fill's first handle, again closes a three-handle fill without Enter.
    for (int handle : {1, 2, 3, 1})
        Click(HandlePos(handle));
    ASSERT_EQ(Styles().Fills.size(), 1u);
    // A click on empty canvas leaves no fill selected.
    Click(QPoint(20, 20));
    EXPECT_FALSE(form.DeleteFillButton()->isEnabled());
    const QPoint inside(190, 120);
    // The edge from handle 1 (160,104) to handle 3 (200,150) reaches y = 104 + 46 × 20 / 40 = 127
    // at x 180.
    EXPECT_EQ(PixelAt(Shot(), QPoint(180, 127)), 0x00C000u);  // the diagonal edge, 1 to 3, unmarked

    Click(inside);
    EXPECT_EQ(Status(), QStringLiteral("fill: 3 handles, opacity 100"));
    EXPECT_TRUE(form.DeleteFillButton()->isEnabled());
    EXPECT_EQ(PixelAt(Shot(), QPoint(180, 127)), BuilderSelectedColor);  // the outline of the selection
}

TEST_F(BuilderStylesFormFixture, EscapeOrACancelledColourStartsNoFill)
{
    // A cancelled colour ends the tool before any handle is picked.
    ui.AnswerCancel(TScriptedInteraction::TCallKind::Color);
    form.NewFillButton()->click();
    EXPECT_FALSE(Builder().PickingFill());

    ui.AnswerColor(0x00C000);
    form.NewFillButton()->click();
    for (int handle : {0, 1, 2})
        Click(HandlePos(handle));
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(Builder().PickingFill());
    EXPECT_FALSE(form.CancelFillAction()->isEnabled());
    // The status shows the selected segment 2 again: from y 104 to 150 is 46 long.
    EXPECT_EQ(Status(), QStringLiteral("line: thickness 5, length 46, dynamic"));
    EXPECT_EQ(form.DrawingArea()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(Styles().Fills.empty());
    EXPECT_EQ(UndoText(), QStringLiteral("Undo Add"));
}

TEST_F(BuilderStylesFormFixture, StyleToolsSayWhatTheyDo)
{
    const struct {
        QWidget* Control;
        const char* Hint;
    } hints[] = {
        {form.SegmentOpacityBox(), "segment opacity in percent"},
        {form.CircleInsideButton(), "inside of the circle"},
        {form.FillColorButton(), "fill colour"},
        {form.FillOpacityBox(), "fill opacity in percent"},
        {form.DeleteFillButton(), "delete fill"},
    };
    for (const auto& [control, hint] : hints)
        EXPECT_EQ(control->toolTip(), QString::fromLatin1(hint));
    EXPECT_TRUE(form.NewFillButton()->toolTip().contains(QStringLiteral("Enter")));
    EXPECT_TRUE(form.SegmentColorButton()->toolTip().startsWith(QStringLiteral("segment colour")));
    // The segment tools keep their places; the style tools stand beside them.
    EXPECT_EQ(form.DeleteButton()->geometry(), QRect(9, 264, 31, 31));
    EXPECT_EQ(form.DeleteFillButton()->y(), 264);
    EXPECT_GT(form.DeleteFillButton()->x(), form.DeleteButton()->geometry().right());
    EXPECT_EQ(form.DrawingArea()->size(), QSize(321, 305));
}
