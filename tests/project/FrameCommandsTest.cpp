// The frame commands over lists of stored frames: the order they leave, what undoing them
// brings back, and the effects they report, replayed as the timeline replays them.
#include "core/KeltoError.h"
#include "figure/FigureTypeList.h"
#include "project/FrameClip.h"
#include "project/FrameCommands.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/SoundClips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Eight frames, numbered 0 to 7; every expected order below names frames by these original places.
constexpr int FrameCount = 8;

// Frame i holds i + 1 Stickmen on the white background and repeats i + 1 times, so every
// frame can be told from the others by its figure count.
void FillProject(TProject& project)
{
    // Frame i gets i + 1 figures and a repeat count of i + 1, so Order can read each frame's
    // original place from its figure count and check that the repeat count was moved with it.
    for (int i = 0; i < FrameCount; ++i) {
        TFigures frame;
        for (int j = 0; j <= i; ++j)
            frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        // The repeat count goes in as uint16_t; with eight frames it is at most 8.
        project.AppendFrame(frame, static_cast<uint16_t>(i + 1));
    }
}

// Which original frame stands at each place.
std::vector<int> Order(const TProject& project)
{
    // Entry i is the original place of the frame now at place i, taken from its figure count minus
    // one: a frame holding 3 figures was frame 2.
    std::vector<int> order;
    for (size_t i = 0; i < project.Frames.size(); ++i) {
        // The repeat count equals the figure count only while the two travel together, so a
        // command that moved one list without the other shows up here.
        EXPECT_EQ(project.FrameRepeats[i], project.Frames[i].Count()) << "repeat count parted from its frame";
        order.push_back(project.Frames[i].Count() - 1);
    }
    return order;
}

// The timeline's own list replayed through the reported effects: inserted entries are unknown
// (-1) until the project tells, so only the entries that survive are checked.
std::vector<int> Replay(std::vector<int> labels, const TChangeEffects& effects)
{
    // Effects are applied in the order reported, and each Index counts places in the list as the
    // earlier changes left it. For example, {0..7} with Removed at 1, count 2, becomes {0, 3, 4,
    // 5, 6, 7}.
    for (const auto& change : effects.Frames) {
        switch (change.Event) {
        case TChangeEffects::TFrameEvent::Inserted:
            // Inserted places get -1, because the effects do not say which frame fills them.
            labels.insert(labels.begin() + change.Index, static_cast<size_t>(change.Count), -1);
            break;
        case TChangeEffects::TFrameEvent::Removed:
            labels.erase(labels.begin() + change.Index, labels.begin() + change.Index + change.Count);
            break;
        case TChangeEffects::TFrameEvent::Replaced:
            // A replaced place keeps its position but its content is new, so it is marked unknown
            // as well.
            labels[static_cast<size_t>(change.Index)] = -1;
            break;
        }
    }
    return labels;
}

// One command run on a fresh project of FrameCount frames; Expected is the order it should leave
// in the first test and the sound clip starts in the second.
struct TCommandCase {
    const char* Name;
    std::function<TFrameEdit(TProject&)> Command;
    std::vector<int> Expected;
};

}  // namespace

TEST(FrameCommands, OrderUndoAndReportedEffects)
{
    // Moves place the listed frames, in their own order, before the frame given as target, so 8
    // means the end. Example: {1, 4, 6} before 4 removes them to leave {0, 2, 3, 5, 7}, then puts
    // them where frame 4 stood, before 5. Duplicates put all copies in one block after the last
    // listed frame.
    const std::vector<TCommandCase> cases{
        {"delete a scattered list", [](TProject& p) { return DeleteFrames(p, {0, 2, 3, 7}); }, {1, 4, 5, 6}},
        {"delete all", [](TProject& p) { return DeleteFrames(p, FrameRange(0, 7)); }, {}},
        {"duplicate a range", [](TProject& p) { return DuplicateFrames(p, {2, 3}); }, {0, 1, 2, 3, 2, 3, 4, 5, 6, 7}},
        {"duplicate a scattered list", [](TProject& p) { return DuplicateFrames(p, {0, 5}); },
         {0, 1, 2, 3, 4, 5, 0, 5, 6, 7}},
        {"move a range forward", [](TProject& p) { return MoveFrames(p, {1, 2}, 6); }, {0, 3, 4, 5, 1, 2, 6, 7}},
        {"move a range back", [](TProject& p) { return MoveFrames(p, {5, 6}, 1); }, {0, 5, 6, 1, 2, 3, 4, 7}},
        {"move to the end", [](TProject& p) { return MoveFrames(p, {0}, 8); }, {1, 2, 3, 4, 5, 6, 7, 0}},
        {"move a scattered list into itself", [](TProject& p) { return MoveFrames(p, {1, 4, 6}, 4); },
         {0, 2, 3, 1, 4, 6, 5, 7}},
        {"reverse all", [](TProject& p) { return ReverseFrames(p, FrameRange(0, 7)); }, {7, 6, 5, 4, 3, 2, 1, 0}},
        {"reverse a scattered list", [](TProject& p) { return ReverseFrames(p, {1, 2, 6}); },
         {0, 6, 2, 3, 4, 5, 1, 7}},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProject project;
        FillProject(project);
        // The bytes from before the command are the measure for undo: reverting must give back
        // exactly this project, repeat counts included.
        const QByteArray before = ProjectData(project);
        const std::vector<int> original = Order(project);

        // The command changes the project at once; the edit it returns holds the changes to undo
        // or redo and the effects it reports.
        TFrameEdit edit = c.Command(project);
        EXPECT_EQ(Order(project), c.Expected);
        const QByteArray after = ProjectData(project);
        // Every frame the timeline keeps after the effects is the frame the project has there.
        const std::vector<int> replayed = Replay(original, edit.Effects);
        // A size mismatch means the effects counted too many or too few insertions or removals,
        // and the place-by-place check below would then index past the end.
        ASSERT_EQ(replayed.size(), project.Frames.size());
        for (size_t i = 0; i < replayed.size(); ++i) {
            if (replayed[i] >= 0) {
                EXPECT_EQ(replayed[i], c.Expected[i]) << "place " << i;
            }
        }

        // Two rounds show that a reverted edit can be applied again and reverted again. Changes
        // are reverted last first, since each was recorded against the project the earlier ones
        // left.
        for (int round = 0; round < 2; ++round) {
            TChangeEffects undone;
            for (auto change = edit.Changes.rbegin(); change != edit.Changes.rend(); ++change)
                (*change)->Revert(project, undone);
            EXPECT_EQ(ProjectData(project), before);
            // The undo effects, replayed over the expected order, must lead back to the original
            // frame at every place they name.
            const std::vector<int> back = Replay(c.Expected, undone);
            for (size_t i = 0; i < back.size(); ++i) {
                if (back[i] >= 0) {
                    EXPECT_EQ(back[i], original[i]) << "place " << i << " after undo";
                }
            }
            // The redo effects are collected but only the resulting bytes are checked.
            TChangeEffects redone;
            for (auto& change : edit.Changes)
                change->Apply(project, redone);
            EXPECT_EQ(ProjectData(project), after);
        }
    }
}

// A sound clip starts on each frame (clip i on frame i) and one past the last frame. Every
// clip stays with its frame wherever a command puts it; a clip whose frame goes starts on the
// frame that takes its place, never past the last; a clip past the end has no frame to follow.
// Undo brings every start back in the same step. Expected: the start of clip 0 .. 7.
TEST(FrameCommands, SoundClipsStayWithTheirFrames)
{
    // Example for the first case: deleting 0, 2, 3 and 7 leaves 1, 4, 5, 6. Clips 0 and 1 go to
    // place 0, clips 2 to 4 to place 1 where frame 4 now stands, clip 5 to 2, clip 6 to 3, and
    // clip 7, with no frame after it, stays on the last place, 3.
    const std::vector<TCommandCase> cases{
        {"delete a scattered list", [](TProject& p) { return DeleteFrames(p, {0, 2, 3, 7}); }, {0, 0, 1, 1, 1, 2, 3, 3}},
        {"delete all", [](TProject& p) { return DeleteFrames(p, FrameRange(0, 7)); }, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"delete the last two", [](TProject& p) { return DeleteFrames(p, {6, 7}); }, {0, 1, 2, 3, 4, 5, 5, 5}},
        {"duplicate a scattered list", [](TProject& p) { return DuplicateFrames(p, {0, 5}); }, {0, 1, 2, 3, 4, 5, 8, 9}},
        {"move a range forward", [](TProject& p) { return MoveFrames(p, {1, 2}, 6); }, {0, 4, 5, 1, 2, 3, 6, 7}},
        {"move a scattered list back", [](TProject& p) { return MoveFrames(p, {4, 6}, 1); }, {0, 3, 4, 5, 1, 6, 2, 7}},
        {"move to the end", [](TProject& p) { return MoveFrames(p, {0}, 8); }, {7, 0, 1, 2, 3, 4, 5, 6}},
        {"paste before the first", [](TProject& p) { return PasteFrames(p, *ClipOfFrames(p, {3, 4}), 0); },
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"paste in the middle", [](TProject& p) { return PasteFrames(p, *ClipOfFrames(p, {1}), 5); },
         {0, 1, 2, 3, 4, 6, 7, 8}},
        {"paste at the end", [](TProject& p) { return PasteFrames(p, *ClipOfFrames(p, {1}), 8); },
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"reverse keeps the places", [](TProject& p) { return ReverseFrames(p, {1, 2, 6}); }, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const TCommandCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProject project;
        FillProject(project);
        // The loop runs to FrameCount inclusive, giving nine clips; the last starts one past the
        // final frame.
        for (int i = 0; i <= FrameCount; ++i)
            project.Sounds.push_back(TSoundClip{QString::number(i), i, 100, false, QByteArray(1, char(i)), 0, {}});
        const QByteArray before = ProjectData(project);

        TFrameEdit edit = c.Command(project);
        std::vector<int> starts;
        for (const TSoundClip& clip : project.Sounds)
            starts.push_back(clip.StartFrame);
        // The ninth clip is expected to keep starting at FrameCount in every case, whatever
        // happens to the frames.
        std::vector<int> expected = c.Expected;
        expected.push_back(FrameCount);
        EXPECT_EQ(starts, expected);
        const QByteArray after = ProjectData(project);

        // One effects list gathers both directions here; only the project bytes are compared after
        // each step.
        for (int round = 0; round < 2; ++round) {
            TChangeEffects effects;
            for (auto change = edit.Changes.rbegin(); change != edit.Changes.rend(); ++change)
                (*change)->Revert(project, effects);
            EXPECT_EQ(ProjectData(project), before);
            for (auto& change : edit.Changes)
                change->Apply(project, effects);
            EXPECT_EQ(ProjectData(project), after);
        }
    }
}

TEST(FrameCommands, WhereFramesStandAfterAMoveOrRemoval)
{
    // Each frame's new place, checked against the order a move leaves.
    const TFrameList moved{1, 4, 6};
    // The targets cover the start (0), the end (8), places inside the moved list (1 and 4) and
    // places beside it (5 and 7).
    for (const int before : {0, 1, 4, 5, 7, 8}) {
        TProject project;
        FillProject(project);
        MoveFrames(project, moved, before);
        const std::vector<int> order = Order(project);
        // IndexAfterMove must name the place where the order the move actually left holds each
        // frame.
        for (int frame = 0; frame < FrameCount; ++frame)
            EXPECT_EQ(order[static_cast<size_t>(IndexAfterMove(moved, before, frame))], frame)
                << "frame " << frame << " moved before " << before;
    }
    // With frames 1 and 4 removed, frame 0 lies before both and keeps place 0, frame 4 itself is
    // gone (-1), and frame 5 drops two places to 3.
    EXPECT_EQ(IndexAfterRemoval({1, 4}, 0), 0);
    EXPECT_EQ(IndexAfterRemoval({1, 4}, 4), -1);
    EXPECT_EQ(IndexAfterRemoval({1, 4}, 5), 3);
}

TEST(FrameCommands, AMoveOntoItselfOrAReverseOfOneChangesNothing)
{
    TProject project;
    FillProject(project);
    const QByteArray before = ProjectData(project);
    // Moving the block 2 to 4 before any of its own frames, or before 5 just after it, leaves the
    // order as it is, and the command returns an empty edit.
    for (const int target : {2, 3, 4, 5})
        EXPECT_TRUE(MoveFrames(project, {2, 3, 4}, target).Empty()) << target;
    // Reversing a single frame cannot change the order, so it too gives an empty edit.
    EXPECT_TRUE(ReverseFrames(project, {5}).Empty());
    EXPECT_EQ(ProjectData(project), before);
    // Scattered frames moved before one of themselves do gather.
    EXPECT_FALSE(MoveFrames(project, {2, 4}, 4).Empty());
}

TEST(FrameCommands, RefusedListsChangeNothing)
{
    TProject project;
    FillProject(project);
    const QByteArray before = ProjectData(project);
    // Each list breaks one rule: it is empty, names a place past frame 7, is not ascending, is
    // negative, repeats a frame, or targets 9 when 8 (the end) is the last place a move may
    // target.
    const std::vector<std::function<void()>> refused{
        [&] { DeleteFrames(project, {}); },
        [&] { DeleteFrames(project, {3, 8}); },
        [&] { DuplicateFrames(project, {4, 2}); },
        [&] { ReverseFrames(project, {-1, 2}); },
        [&] { MoveFrames(project, {1, 1}, 5); },
        [&] { MoveFrames(project, {1}, 9); },
    };
    // The index in the message identifies which refused call failed to throw.
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_THROW(refused[i](), KeltoError) << i;
    EXPECT_EQ(ProjectData(project), before);
}

namespace {

// A type of one line segment; different lengths give types with the same structure but different
// shapes.
std::unique_ptr<TFigureType> LineType(float length)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, length, 3, 0.0, false, 0);
    return type;
}

// A picture filled with one colour, so a background can be told apart by size or colour.
std::unique_ptr<TImageGeneral> Picture(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    auto picture = std::make_unique<TImageGeneral>();
    picture->SetBitmap(image);
    return picture;
}

// A frame of one figure of `type` on background `background`.
TFigures FrameOf(const TProject& project, int type, int background)
{
    TFigures frame;
    frame.Items.push_back(project.NewFigure(static_cast<uint8_t>(type)));
    frame.BackgroundIndex = static_cast<uint8_t>(background);
    return frame;
}

}  // namespace

TEST(FrameClip, TakesOnlyWhatItsFramesUseAndPastesItOnce)
{
    // The type named "unused" is added but no frame uses it, so the clip must leave it out.
    TProject source;
    source.FigureTypes.Add(LineType(10), QStringLiteral("unused"));
    const int pole = source.FigureTypes.Add(LineType(40), QStringLiteral("pole"));
    source.AddBackground(Picture(505, 425, qRgb(0, 0, 255)), QStringLiteral("sky"));
    source.AppendFrame(FrameOf(source, pole, 1), 3);
    source.AppendFrame(FrameOf(source, TFigureTypeList::StickmanSlot, 0), 4);
    source.AppendFrame(FrameOf(source, pole, 0), 5);

    // The clip takes frames 0 and 2, which use the pole type and backgrounds 1 and 0, together
    // with their repeat counts 3 and 5.
    const std::unique_ptr<TProject> clip = ClipOfFrames(source, {0, 2});
    // A count of 3 with the pole in slot 2 shows the unused type was not copied.
    ASSERT_EQ(clip->FigureTypeCount(), 3);
    EXPECT_EQ(clip->FigureTypes.Name(2), QStringLiteral("pole"));
    EXPECT_EQ(clip->BackgroundCount(), 2);
    EXPECT_EQ(clip->FrameRepeats, (std::vector<uint16_t>{3, 5}));

    // The target has a type of the same name but another shape: the pole comes in as a new type.
    TProject target;
    // This pole has length 99 against the clip's 40. A name match alone is not enough to reuse a
    // type, so the paste must add the clip's pole as slot 3.
    target.FigureTypes.Add(LineType(99), QStringLiteral("pole"));
    target.AppendFrame(FrameOf(target, 2, 0), 1);
    // The clip's frames go in at place 1, after the target's one frame, and the sky comes in as
    // background 1.
    TFrameEdit first = PasteFrames(target, *clip, 1);
    ASSERT_EQ(target.FigureTypeCount(), 4);
    EXPECT_EQ(target.FigureTypes.Type(3).Segments[0].Length, 40);
    EXPECT_EQ(target.Frames[1][0].TypeIndex, 3);
    EXPECT_EQ(target.Frames[1].BackgroundIndex, 1);
    EXPECT_EQ(target.Frames[2][0].TypeIndex, 3);
    EXPECT_EQ(target.Frames[2].BackgroundIndex, 0);
    // The target's own frame keeps its type 2 and is not remapped to the pasted pole.
    EXPECT_EQ(target.Frames[0][0].TypeIndex, 2);

    // A second paste finds the equal type and background already there.
    const QByteArray once = ProjectData(target);
    // The second paste reuses the pole in slot 3 and the sky already added, so only two frames are
    // added: 1 + 2 + 2 = 5.
    TFrameEdit second = PasteFrames(target, *clip, 3);
    EXPECT_EQ(target.FigureTypeCount(), 4);
    EXPECT_EQ(target.BackgroundCount(), 2);
    EXPECT_EQ(target.FrameCount(), 5);
    TChangeEffects effects;
    // Reverting the second paste alone must give back the project as the first paste left it.
    for (auto change = second.Changes.rbegin(); change != second.Changes.rend(); ++change)
        (*change)->Revert(target, effects);
    EXPECT_EQ(ProjectData(target), once);
}

TEST(FrameClip, PastedBackgroundsAreFittedToTheCanvas)
{
    TProject source;
    source.AddBackground(Picture(505, 425, qRgb(255, 0, 0)), QStringLiteral("red"));
    source.AppendFrame(FrameOf(source, TFigureTypeList::StickmanSlot, 1), 1);
    TProject target;
    target.AnimationWidth = 200;
    target.AnimationHeight = 100;
    PasteFrames(target, *ClipOfFrames(source, {0}), 0);
    ASSERT_EQ(target.BackgroundCount(), 2);
    // The 505 by 425 sky is resized to the target's 200 by 100 canvas on the way in.
    EXPECT_EQ(target.Backgrounds[1].Image->PictureWidth(), 200);
    EXPECT_EQ(target.Backgrounds[1].Image->PictureHeight(), 100);
}

TEST(FrameClip, LimitsRefuseThePasteWithNothingChanged)
{
    TProject source;
    const int a = source.FigureTypes.Add(LineType(10), QStringLiteral("a"));
    const int b = source.FigureTypes.Add(LineType(20), QStringLiteral("b"));
    source.AppendFrame(FrameOf(source, a, 0), 1);
    source.AppendFrame(FrameOf(source, b, 0), 1);
    const std::unique_ptr<TProject> clip = ClipOfFrames(source, {0, 1});

    // One free slot for two new types.
    TProject target;
    // Filling up to one below the limit leaves room for only one of the clip's two new types, a
    // and b.
    while (target.FigureTypeCount() < TProject::MaxFigureTypes - 1)
        target.FigureTypes.Add(LineType(5), QStringLiteral("filler"));
    target.AppendFrame(FrameOf(target, 1, 0), 1);
    const QByteArray before = ProjectData(target);
    try {
        PasteFrames(target, *clip, 0);
        ADD_FAILURE() << "the paste passed the type limit";
    } catch (const KeltoError& e) {
        EXPECT_EQ(e.Message(), TooManyFigureTypesMessage);
    }
    // The refused paste must add neither type, not even the one that would fit.
    EXPECT_EQ(ProjectData(target), before);
    EXPECT_EQ(target.FigureTypeCount(), TProject::MaxFigureTypes - 1);

    // A full frame refuses the figure pasted to it, and the frames before it stay as they were.
    TProject full;
    // Frame 0 has room for another figure, while frame 1 is filled to MaxFiguresPerFrame with
    // copies of a type 1 figure.
    full.AppendFrame(FrameOf(full, 1, 0), 1);
    TFigures crowded;
    crowded.Items.assign(TProject::MaxFiguresPerFrame, full.NewFigure(1));
    full.AppendFrame(crowded, 1);
    const QByteArray fullBefore = ProjectData(full);
    const std::unique_ptr<TProject> figure = ClipOfFigure(source, source.Frames[0][0]);
    // The figure fits in frame 0 but not in frame 1, and the whole paste is refused: frame 0 gains
    // nothing and type a is not added, which is why the type count stays at 2.
    EXPECT_THROW(PasteFigureToFrames(full, *figure, {0, 1}), KeltoError);
    EXPECT_EQ(ProjectData(full), fullBefore);
    EXPECT_EQ(full.FigureTypeCount(), 2);
}

TEST(FrameCommands, CopyPoseReachesOnlyFiguresOfTheSameType)
{
    TProject project;
    const int pole = project.FigureTypes.Add(LineType(40), QStringLiteral("pole"));
    // Frame 0 holds one figure of type 1 and frame 1 one pole; only frame 2 has a second figure,
    // and it is of type 1.
    project.AppendFrame(FrameOf(project, 1, 0), 1);
    project.AppendFrame(FrameOf(project, pole, 0), 1);
    TFigures two = FrameOf(project, pole, 0);
    two.Items.push_back(project.NewFigure(1));
    project.AppendFrame(two, 1);

    TFigure pose = project.NewFigure(1);
    pose.MoveBy(TFloatPoint{30, -20});
    pose.SetScale(project.FigureTypes, 2.0f);
    pose.Color = 0x00FF00;
    // Figure 1 exists with the Stickman's type only in frame 2.
    TFrameEdit edit = CopyPoseToFrames(project, pose, 1, {0, 1, 2});
    EXPECT_EQ(edit.Effects.Frames.size(), 1u);
    // Root, scale and colour are all taken from the pose, and the pole at index 0 in the same
    // frame stays as it was.
    EXPECT_EQ(project.Frames[2][1].Root(), pose.Root());
    EXPECT_EQ(project.Frames[2][1].Scale, 2.0f);
    EXPECT_EQ(project.Frames[2][1].Color, 0x00FF00u);
    EXPECT_EQ(project.Frames[2][0].TypeIndex, pole);
    // Figure 0 of frame 1 is the pole, not a type 1 figure, so the copy does nothing and the edit
    // is empty.
    EXPECT_TRUE(CopyPoseToFrames(project, pose, 0, {1}).Empty());
}
