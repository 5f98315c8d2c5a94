// The timeline's selection and the frame commands through the editor object: each command's
// project data against data built by hand, undo and redo to the exact bytes, the clipboard
// between two editors, and the refusals.
#include "core/KeltoError.h"
#include "editor/FrameClipboard.h"
#include "project/FrameCommands.h"
#include "project/ProjectFile.h"
#include "support/EditorFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <functional>

namespace {

using TCommand = TEditor::TFrameCommand;

// A user type of one line segment of `length`.
int AddLineType(TProject& project, const QString& name, float length)
{
    // One line segment from the root; the returned value is the type's slot in the project.
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, length, 3, 0.0, false, 0);
    return project.FigureTypes.Add(std::move(type), name);
}

// A background as large as the animation, filled with one colour; returns its background index.
int AddPicture(TProject& project, const QString& name, QRgb colour)
{
    QImage image(project.AnimationWidth, project.AnimationHeight, QImage::Format_RGB32);
    image.fill(colour);
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(image);
    return project.AddBackground(std::move(picture), name);
}

std::vector<int> TypesOf(const TFigures& frame)
{
    std::vector<int> types;
    for (const TFigure& figure : frame.Items)
        types.push_back(figure.TypeIndex);
    return types;
}

class EditorFramesTest : public EditorTest {
protected:
    static constexpr int Frames = 5;

    // Frame i holds the start Stickman moved 10*i pixels right and repeats i+1 times, so A is
    // shown once and E five times. All five go in as a single step named Frames.
    void SetUp() override
    {
        EditorTest::SetUp();
        // The clipboard is shared by the whole process, and paste commands and their refusals
        // depend on what it holds.
        QGuiApplication::clipboard()->clear();
        // Frames A..E: the Stickman a step further right in each, repeated 1..5 times.
        for (int i = 0; i < Frames; ++i) {
            // A copy of the start frame, so each frame differs only by its offset.
            TFigures frame = editor->EditedFigures();
            frame[0].MoveBy(TFloatPoint{10.0f * static_cast<float>(i), 0});
            source.push_back(frame);
            repeats.push_back(static_cast<uint16_t>(i + 1));
        }
        editor->InsertFrames(0, source, repeats, QStringLiteral("Frames"));
    }

    // The project data holding frames A..E in `order`, made without the editor.
    QByteArray Expected(const std::vector<int>& order)
    {
        TProject expected;
        expected.AnimationWidth = Project().AnimationWidth;
        expected.AnimationHeight = Project().AnimationHeight;
        expected.FrameRate = Project().FrameRate;
        expected.SmoothLines = Project().SmoothLines;
        for (const int i : order)
            expected.AppendFrame(source[static_cast<size_t>(i)], repeats[static_cast<size_t>(i)]);
        return ProjectData(expected);
    }

    QByteArray Now() { return ProjectData(Project()); }

    // Clears first, so the selection is exactly the given frames.
    void Choose(const std::vector<int>& frames)
    {
        editor->ClearFrameSelection();
        for (const int frame : frames)
            editor->ToggleFrameSelection(frame);
    }

    // Each frame's Stickman root is 10 pixels apart, so the root tells which of A..E a frame is.
    TFloatPoint RootOf(int frame) { return source[static_cast<size_t>(frame)][0].Root(); }

    std::vector<TFigures> source;
    std::vector<uint16_t> repeats;
};

struct TFrameCase {
    const char* Name;
    int Edited;  // -1: the end frame
    std::vector<int> Selected;
    std::function<void(TEditor&)> Command;
    std::vector<int> Order;
    const char* StepName;
    // When true a Yes is queued for the delete question before the command runs.
    bool Asks = false;
    int EditedAfter = -1;  // the frame (of A..E) the canvas edits afterwards, -1 the end frame
};

}  // namespace

// Worked orders: moving 0 and 2 before 4 leaves 1,3, then 0,2, then 4; reversing positions 0,2,4
// swaps only their frames, giving 4,1,2,3,0; duplicates go after the last chosen frame, so 0 and 3
// give 0,1,2,3,0,3,4. Deleting D while it is edited makes E, which took its place, the edited
// frame; deleting D and E while E is edited makes C, the new last frame, edited.
TEST_F(EditorFramesTest, EachCommandGivesTheDataBuiltByHandAndUndoesToTheByte)
{
    const std::vector<TFrameCase> cases{
        // Deleting the edited frame shows the frame that took its place, or the new last one.
        {"delete several", 3, {1, 3}, [](TEditor& e) { e.DeleteFrames(); }, {0, 2, 4}, "Delete 2 Frames", true, 4},
        {"delete up to the end", 4, {3, 4}, [](TEditor& e) { e.DeleteFrames(); }, {0, 1, 2}, "Delete 2 Frames", true, 2},
        {"delete one", 4, {2}, [](TEditor& e) { e.DeleteFrames(); }, {0, 1, 3, 4}, "Delete Frame", false, 4},
        {"cut", -1, {1, 2}, [](TEditor& e) { e.CutFrames(); }, {0, 3, 4}, "Cut 2 Frames"},
        {"duplicate", 4, {1, 2}, [](TEditor& e) { e.DuplicateFrames(); }, {0, 1, 2, 1, 2, 3, 4}, "Duplicate 2 Frames",
         false, 4},
        {"duplicate scattered", -1, {0, 3}, [](TEditor& e) { e.DuplicateFrames(); }, {0, 1, 2, 3, 0, 3, 4},
         "Duplicate 2 Frames"},
        {"reverse all", 1, {0, 1, 2, 3, 4}, [](TEditor& e) { e.ReverseFrames(); }, {4, 3, 2, 1, 0}, "Reverse Frames",
         false, 1},
        {"reverse scattered", 2, {0, 2, 4}, [](TEditor& e) { e.ReverseFrames(); }, {4, 1, 2, 3, 0}, "Reverse Frames",
         false, 2},
        {"move back", 3, {3, 4}, [](TEditor& e) { e.MoveFramesBefore(1); }, {0, 3, 4, 1, 2}, "Move Frames", false, 3},
        {"move to the end", 1, {0}, [](TEditor& e) { e.MoveFramesBefore(5); }, {1, 2, 3, 4, 0}, "Move Frames", false, 1},
        {"move scattered", 2, {0, 2}, [](TEditor& e) { e.MoveFramesBefore(4); }, {1, 3, 0, 2, 4}, "Move Frames", false,
         2},
        {"paste after the edited frame", 0, {3, 4},
         [](TEditor& e) {
             e.CopyFrames();
             e.PasteFrames();
         },
         {0, 3, 4, 1, 2, 3, 4}, "Paste 2 Frames", false, 0},
        {"paste on the end frame", -1, {0},
         [](TEditor& e) {
             e.CopyFrames();
             e.PasteFrames();
         },
         {0, 1, 2, 3, 4, 0}, "Paste Frame"},
    };
    for (const TFrameCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts from A..E, which holds only if the previous case undid itself.
        ASSERT_EQ(Now(), Expected({0, 1, 2, 3, 4}));
        if (c.Edited >= 0)
            editor->FrameClick(c.Edited);
        Choose(c.Selected);
        // History Index counts the steps taken; each command must add exactly one.
        const int steps = editor->History().Index();
        if (c.Asks)
            ui.AnswerYes();

        c.Command(*editor);
        const QByteArray after = Expected(c.Order);
        EXPECT_EQ(Now(), after);
        EXPECT_EQ(editor->History().Index(), steps + 1);
        EXPECT_EQ(editor->UndoName(), QLatin1String(c.StepName));
        if (c.EditedAfter < 0) {
            EXPECT_EQ(editor->EditedFrame(), -1);
        } else {
            // The canvas still edits the same frame, wherever it went.
            ASSERT_GE(editor->EditedFrame(), 0);
            // The root tells which source frame is edited, both in the stored frames and on the
            // canvas.
            EXPECT_EQ(Project().Frames[static_cast<size_t>(editor->EditedFrame())][0].Root(), RootOf(c.EditedAfter));
            EXPECT_EQ(editor->EditedFigures()[0].Root(), RootOf(c.EditedAfter));
            EXPECT_EQ(editor->FrameLabel(), QStringLiteral("Frame %1").arg(editor->EditedFrame() + 1));
            EXPECT_EQ(editor->RepeatValue(), repeats[static_cast<size_t>(c.EditedAfter)]);
        }
        EXPECT_EQ(editor->Thumbnails().Count(), Project().FrameCount());

        // Undo must also put the canvas back on the frame that was edited before the command.
        editor->Undo();
        EXPECT_EQ(Now(), Expected({0, 1, 2, 3, 4}));
        EXPECT_EQ(editor->EditedFrame(), c.Edited);
        editor->Redo();
        EXPECT_EQ(Now(), after);
        editor->Undo();
        EXPECT_EQ(editor->Thumbnails().Count(), Frames);
        // Hands the canvas back from the clicked frame, since the next case may expect the end
        // frame after its own undo.
        if (c.Edited >= 0)
            editor->StoreEditedFrame(true);
    }
    // Only the two deletes of two frames ask; deleting one frame asks nothing.
    EXPECT_EQ(ui.Questions(), QStringList(2, QStringLiteral("Would you like to delete the 2 selected frames?")));
}

// FrameClick both selects and edits frame 1. After the toggles the last Ctrl click is on 0, so
// extending to 4 covers 0 to 4; extending to 9 and toggling -1 are out of range and change
// nothing.
TEST_F(EditorFramesTest, ClicksBuildTheSelection)
{
    editor->FrameClick(1);
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{1}));
    editor->ExtendSelectionTo(3);
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{1, 2, 3}));
    editor->ToggleFrameSelection(2);
    editor->ToggleFrameSelection(0);
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{0, 1, 3}));
    // Shift+click ranges from the last plain or Ctrl click.
    editor->ExtendSelectionTo(4);
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{0, 1, 2, 3, 4}));
    editor->ExtendSelectionTo(9);
    editor->ToggleFrameSelection(-1);
    EXPECT_EQ(editor->Selection().Count(), 5);
    EXPECT_EQ(editor->EditedFrame(), 1);  // only the plain click edits

    // Whatever changes the frames outside the frame commands leaves nothing selected.
    editor->FramePopup(0);
    editor->DeleteFrame();
    EXPECT_TRUE(editor->Selection().Empty());
    editor->SelectAllFrames();
    EXPECT_EQ(editor->Selection().Count(), Frames - 1);
    editor->Undo();
    EXPECT_TRUE(editor->Selection().Empty());
}

// The duplicates of 1 and 2 land at 3 and 4; moved to the front they are 0 and 1; with seven
// frames the paste on the end frame appends at 7 and 8.
TEST_F(EditorFramesTest, CommandsLeaveTheirFramesSelected)
{
    Choose({1, 2});
    editor->DuplicateFrames();
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{3, 4}));
    editor->MoveFramesBefore(0);
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{0, 1}));
    editor->CopyFrames();
    editor->PasteFrames();  // at the end: the end frame is edited
    EXPECT_EQ(editor->Selection().Selected(), (TFrameList{7, 8}));
}

// With nothing chosen each selection command is refused with the same message, and the cleared
// clipboard disables both pastes.
TEST_F(EditorFramesTest, RefusedCommandsSayWhyAndChangeNothing)
{
    const QByteArray before = Now();
    const int steps = editor->History().Index();
    editor->ClearFrameSelection();
    for (const TCommand command : {TCommand::CopyFrames, TCommand::CutFrames, TCommand::DuplicateFrames,
                                   TCommand::DeleteFrames, TCommand::ReverseFrames, TCommand::MoveFrames})
        EXPECT_EQ(editor->FrameCommandRefusal(command), NoFramesChosenMessage);
    EXPECT_FALSE(editor->CanRunFrameCommand(TCommand::PasteFrames));
    EXPECT_FALSE(editor->CanRunFrameCommand(TCommand::PasteFigure));
    // On the end frame no stored frame follows.
    EXPECT_EQ(editor->FrameCommandRefusal(TCommand::CopyPoseToFollowing), TEditor::NoFollowingFramesMessage);

    editor->DeleteFrames();
    editor->PasteFrames();
    editor->PasteFigure();
    editor->CopyPoseToFollowingFrames(1);
    EXPECT_EQ(ui.Messages(), (QStringList{NoFramesChosenMessage, NoFramesOnClipboardMessage,
                                          NoFigureOnClipboardMessage, TEditor::NoFollowingFramesMessage}));

    // Answering No to the question for several frames deletes none.
    Choose({0, 1});
    ui.AnswerNo();
    editor->DeleteFrames();
    // A move onto the frames themselves and a reverse of one frame are no steps.
    Choose({1, 2});
    // Before 1 and before 3 are the group's own edges and 2 lies inside it, so none of these moves
    // changes the order.
    for (const int target : {1, 2, 3})
        editor->MoveFramesBefore(target);
    Choose({3});
    editor->ReverseFrames();
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(editor->History().Index(), steps);
}

// Plain text, an empty array and the first 20 bytes of a real project file all carry the frames
// MIME type, so paste is offered and then refused.
TEST_F(EditorFramesTest, DamagedClipboardDataIsRefused)
{
    const QByteArray before = Now();
    for (const QByteArray& bytes : {QByteArray("not a project"), QByteArray(),
                                    ProjectFileBytes(Project()).left(20)}) {
        // QClipboard::setMimeData takes ownership of the object.
        auto* data = new QMimeData;
        data->setData(FramesMimeType, bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        ASSERT_TRUE(editor->CanRunFrameCommand(TCommand::PasteFrames));
        editor->PasteFrames();
    }
    EXPECT_EQ(ui.Messages(), QStringList(3, DamagedClipboardMessage));
    EXPECT_EQ(Now(), before);
}

// Here the slots are builder 0, Stickman 1, pole 2, blob 3, and sky is background 1; each frame
// lists blob, pole, Stickman and they repeat 7 and 8 times.
TEST_F(EditorFramesTest, FramesPastedIntoAnotherProjectBringTheirTypesOnce)
{
    // This project: a pole and a blob, used by frames on a blue background; the other
    // project has a type of its own, so the pasted types land on other slots.
    const int pole = AddLineType(Project(), QStringLiteral("pole"), 40);
    const int blob = AddLineType(Project(), QStringLiteral("blob"), 12);
    const int sky = AddPicture(Project(), QStringLiteral("sky"), qRgb(0, 0, 255));
    TFigures frame;
    frame.BackgroundIndex = static_cast<uint8_t>(sky);
    frame.Items.push_back(Project().NewFigure(static_cast<uint8_t>(blob)));
    frame.Items.push_back(Project().NewFigure(static_cast<uint8_t>(pole)));
    frame.Items.push_back(Project().NewFigure(TFigureTypeList::StickmanSlot));
    editor->InsertFrames(0, {frame, frame}, {7, 8}, QStringLiteral("Frames"));
    Choose({0, 1});
    editor->CopyFrames();

    TScriptedInteraction otherUi;
    TEditor other(otherUi);
    AddLineType(other.Project(), QStringLiteral("own"), 25);
    other.NextFrame();
    // The other project's CopyFrames is refused for having no selection, so the clipboard still
    // holds this project's two frames.
    other.CopyFrames();  // nothing selected there: refused, the clipboard keeps the frames
    other.PasteFrames();
    ASSERT_EQ(other.Project().FrameCount(), 3);
    EXPECT_EQ(other.UndoName(), QStringLiteral("Paste 2 Frames"));
    // The other project already has its own type in slot 2, so the pasted types take slots in
    // order of first use: blob 3, pole 4.
    ASSERT_EQ(other.Project().FigureTypeCount(), 5);
    EXPECT_EQ(other.Project().FigureTypes.Name(3), QStringLiteral("blob"));
    EXPECT_EQ(other.Project().FigureTypes.Name(4), QStringLiteral("pole"));
    EXPECT_EQ(other.Project().FigureTypes.Type(4).Segments[0].Length, 40);
    ASSERT_EQ(other.Project().BackgroundCount(), 2);
    EXPECT_EQ(other.Project().Backgrounds[1].Name, QStringLiteral("sky"));
    for (const int i : {1, 2}) {
        const TFigures& pasted = other.Project().Frames[static_cast<size_t>(i)];
        EXPECT_EQ(TypesOf(pasted), (std::vector<int>{3, 4, 1}));
        EXPECT_EQ(pasted.BackgroundIndex, 1);
        EXPECT_EQ(pasted[1].Root(), frame[1].Root());
    }
    EXPECT_EQ(other.Project().FrameRepeats, (std::vector<uint16_t>{1, 7, 8}));

    // Again: the same types and background are found, not added.
    other.PasteFrames();
    EXPECT_EQ(other.Project().FigureTypeCount(), 5);
    EXPECT_EQ(other.Project().BackgroundCount(), 2);
    // Undoing both pastes takes the types and the background back out.
    other.Undo();
    other.Undo();
    EXPECT_EQ(other.Project().FigureTypeCount(), 3);
    EXPECT_EQ(other.Project().BackgroundCount(), 1);
    EXPECT_EQ(other.Project().FrameCount(), 1);
    other.Redo();
    EXPECT_EQ(TypesOf(other.Project().Frames[1]), (std::vector<int>{3, 4, 1}));
    EXPECT_EQ(otherUi.Messages(), QStringList{NoFramesChosenMessage});
}

// Index 5 is the frame NextFrame just stored after A..E, the one holding the pole.
TEST_F(EditorFramesTest, APastePastTheTypeLimitIsRefusedWithNothingChanged)
{
    const int pole = AddLineType(Project(), QStringLiteral("pole"), 40);
    editor->AddFigure(pole);
    editor->NextFrame();
    Choose({Frames});
    editor->CopyFrames();

    TScriptedInteraction otherUi;
    TEditor other(otherUi);
    // Filled to the limit, the other project has no slot for the pole, so the whole paste is
    // refused before any frame, type or step is added.
    while (other.Project().FigureTypeCount() < TProject::MaxFigureTypes)
        AddLineType(other.Project(), QStringLiteral("filler"), 5);
    other.NextFrame();
    const QByteArray before = ProjectData(other.Project());
    const int steps = other.History().Index();
    other.PasteFrames();
    EXPECT_EQ(otherUi.Messages(), QStringList{TooManyFigureTypesMessage});
    EXPECT_EQ(ProjectData(other.Project()), before);
    EXPECT_EQ(other.History().Index(), steps);
}

// HandlePoint(1, 0) is the new figure's root; the paste goes on top at the same root, as index 1
// in the other editor.
TEST_F(EditorFramesTest, AFigureIsCopiedAndPastedAtTheSamePlaceOnTop)
{
    editor->AddFigure(TFigureTypeList::StickmanSlot);
    Drag(HandlePoint(1, 0), {TPoint{100, 90}});
    const TFloatPoint root = Figure(1).Root();
    editor->CopyFigure();

    // In another project with a type of its own.
    TScriptedInteraction otherUi;
    TEditor other(otherUi);
    other.PasteFigure();
    ASSERT_EQ(other.EditedFigures().Count(), 2);
    EXPECT_EQ(other.EditedFigures()[1].Root(), root);
    EXPECT_EQ(other.CurrentFigure(), 1);
    EXPECT_EQ(other.UndoName(), QStringLiteral("Paste Figure"));
    other.Undo();
    EXPECT_EQ(other.EditedFigures().Count(), 1);

    // A figure of a user type brings its type along.
    const int pole = AddLineType(Project(), QStringLiteral("pole"), 40);
    editor->AddFigure(pole);
    editor->CopyFigure();
    other.PasteFigure();
    EXPECT_EQ(other.Project().FigureTypeCount(), 3);
    // The pole's type goes to slot 2, the first free one in a project holding only the builder
    // slot and the Stickman.
    EXPECT_EQ(other.EditedFigures()[1].TypeIndex, 2);
    EXPECT_TRUE(otherUi.Messages().isEmpty());
}

// Frame 1 is edited; answering 2 gives the figure to frames 2 and 3, the two that follow, on top
// of their own Stickman.
TEST_F(EditorFramesTest, AFigureGoesToTheFollowingFramesAsPosed)
{
    editor->FrameClick(1);
    Drag(HandlePoint(0, 0), {TPoint{60, 300}});
    const TFigure posed = Figure(0);
    editor->CopyFigure();
    const QByteArray before = Now();

    ui.AnswerText(QStringLiteral("2"));
    editor->PasteFigureToFollowingFrames();
    EXPECT_EQ(editor->UndoName(), QStringLiteral("Paste Figure to Following Frames"));
    for (int i = 0; i < Frames; ++i) {
        const TFigures& frame = Project().Frames[static_cast<size_t>(i)];
        const bool receives = i == 2 || i == 3;
        ASSERT_EQ(frame.Count(), receives ? 2 : 1) << i;
        if (receives) {
            EXPECT_EQ(frame[1].Root(), posed.Root()) << i;
        }
    }
    editor->Undo();
    EXPECT_EQ(Now(), before);

    // Too many frames asked for: told the range, nothing done.
    ui.AnswerText(QStringLiteral("4"));
    editor->PasteFigureToFollowingFrames();
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("the number of frames must be from 1 to 3")});
    EXPECT_EQ(Now(), before);
}

// Frame 3's figure is replaced by a pole in the project data directly. The pose from frame 0
// reaches the Stickmen in frames 1, 2 and 4, while the pole keeps its root.
TEST_F(EditorFramesTest, APoseGoesToFiguresOfTheSameTypeInTheFollowingFrames)
{
    // Frame 3 holds a pole where the others hold the Stickman.
    const int pole = AddLineType(Project(), QStringLiteral("pole"), 40);
    Project().Frames[3].Items[0] = Project().NewFigure(static_cast<uint8_t>(pole));
    const TFloatPoint poleRoot = Project().Frames[3][0].Root();
    editor->FrameClick(0);
    Drag(HandlePoint(0, 0), {TPoint{70, 200}});
    editor->SetRepeatValue(1);
    const TFigure posed = Figure(0);
    const QByteArray before = Now();
    editor->CopyPoseToFollowingFrames(4);
    EXPECT_EQ(editor->UndoName(), QStringLiteral("Copy Pose to Following Frames"));
    for (const int i : {1, 2, 4})
        EXPECT_EQ(Project().Frames[static_cast<size_t>(i)][0].Root(), posed.Root()) << i;
    EXPECT_EQ(Project().Frames[3][0].Root(), poleRoot);
    // The edited frame itself is not written back by the command.
    EXPECT_NE(Project().Frames[0][0].Root(), posed.Root());
    editor->Undo();
    EXPECT_EQ(Now(), before);
}
