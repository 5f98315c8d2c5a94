/*
 * Tests frame figure lists (TFigures) and whole projects (TProject). SetCount and Assign manage a
 * frame's figures and background index. NewProject, DestroyProject and Adopt each reset or replace
 * project data while keeping figure-type slot 0 as the same object. The Check methods enforce
 * capacity limits through errors whose text MessageOf captures, where an empty message means the
 * check passed. Frames and FrameRepeats must stay index-aligned through every insert and delete.
 */
#include "core/KeltoError.h"
#include "project/Project.h"
#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds a user figure type with a single line segment; only the length varies, so tests can tell
// types apart (for example 30 marks the adopted type, 10 to 12 the ones DestroyProject drops).
std::unique_ptr<TFigureType> OneLineType(float length)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, length, 3, 0.0, false, 0);
    return type;
}

}  // namespace

// Shrinking to one figure and growing back to three must keep figure 0 unchanged, while slots 1
// and 2 come back blank (no points, scale 1, colour 0, unflipped) rather than as the earlier moved
// figures.
TEST(Figures, SetCountKeepsTheFiguresBelowAndAddsFiguresWithoutAType)
{
    TProject project;
    TFigures frame;
    frame.SetCount(3);
    for (int i = 0; i < 3; ++i) {
        frame[i].SetFigureType(project.FigureTypes, TFigureTypeList::StickmanSlot);
        frame[i].MoveBy(TFloatPoint{10.0f * i, 5});
    }
    // Copy taken before the shrink, so its points serve as the reference after both SetCount
    // calls.
    const TFigure first = frame[0];
    frame.SetCount(1);
    ASSERT_EQ(frame.Count(), 1);
    EXPECT_EQ(frame[0].Points(), first.Points());
    frame.SetCount(3);
    EXPECT_EQ(frame[0].Points(), first.Points());
    EXPECT_TRUE(frame[1].Points().empty());
    EXPECT_EQ(frame[2].Scale, 1.0f);
    EXPECT_EQ(frame[2].Color, 0u);
    EXPECT_FALSE(frame[2].Flipped);
}

TEST(Figures, AssignIsADeepCopyWithTheBackgroundIndex)
{
    TProject project;
    TFigures source;
    source.BackgroundIndex = 3;
    source.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
    TFigures copy;
    copy.SetCount(5);
    // Assign replaces all five existing figures with source's one and copies BackgroundIndex;
    // moving the copy afterwards proves the points are not shared with source.
    copy.Assign(source);
    EXPECT_EQ(copy.BackgroundIndex, 3);
    ASSERT_EQ(copy.Count(), 1);
    copy[0].MoveBy(TFloatPoint{1, 1});
    EXPECT_NE(copy[0].Points()[0], source[0].Points()[0]);

    // An empty source still carries its background index, so Assign must copy it even when there
    // are no figures.
    TFigures empty;
    empty.BackgroundIndex = 2;
    copy.Assign(empty);
    EXPECT_EQ(copy.Count(), 0);
    EXPECT_EQ(copy.BackgroundIndex, 2);
}

// Defaults of a fresh project: two built-in figure types with "Stickman" in slot 1, one imageless
// "White Back" background, a 505 by 425 size and no frames.
TEST(Project, StartsWithTheBuiltInEntries)
{
    TProject project;
    EXPECT_EQ(project.FigureTypeCount(), 2);
    EXPECT_EQ(project.FigureTypes.Name(1), QStringLiteral("Stickman"));
    ASSERT_EQ(project.BackgroundCount(), 1);
    EXPECT_EQ(project.Backgrounds[0].Name, QStringLiteral("White Back"));
    EXPECT_EQ(project.Backgrounds[0].Image, nullptr);
    EXPECT_EQ(project.AnimationWidth, 505);
    EXPECT_EQ(project.AnimationHeight, 425);
    EXPECT_EQ(project.FrameCount(), 0);
    EXPECT_TRUE(project.SaveRepeatedFramesAsBitmaps);
}

TEST(Project, NewProjectLeavesOneBlackStickmanAtTheCentre)
{
    TProject project;
    project.FigureTypes.Add(OneLineType(20), QStringLiteral("pole"));
    project.AddBackground(std::make_unique<TImageGeneral>(), QStringLiteral("sky.bmp"));
    TFigures edited;
    edited.BackgroundIndex = 1;
    edited.SetCount(4);
    project.AppendFrame(edited, 3);

    // NewProject drops the user type, the extra background and the frame with its repeat count,
    // then rewrites the edited frame as one type-1 figure on background 0 whose first point (252,
    // 212) lies near the centre of the default 505 by 425 size.
    project.NewProject(edited);
    EXPECT_EQ(project.FrameCount(), 0);
    EXPECT_TRUE(project.FrameRepeats.empty());
    EXPECT_EQ(project.FigureTypeCount(), 2);
    EXPECT_EQ(project.BackgroundCount(), 1);
    ASSERT_EQ(edited.Count(), 1);
    EXPECT_EQ(edited.BackgroundIndex, 0);
    EXPECT_EQ(edited[0].TypeIndex, 1);
    EXPECT_EQ(edited[0].Points()[0], (TFloatPoint{252, 212}));
    EXPECT_EQ(edited[0].Color, 0u);
    EXPECT_EQ(edited[0].Scale, 1.0f);
}

TEST(Project, DestroyProjectKeepsSlotsZeroAndOneSizeAndRate)
{
    TProject project;
    // Address of slot 0 taken now, so the test can check DestroyProject keeps that same object and
    // its one segment.
    TFigureType* builderType = &project.FigureTypes.Type(0);
    builderType->AddSegment(0, skCircle, 10, 2, 0.0, false, 0);
    for (int i = 0; i < 3; ++i)
        project.FigureTypes.Add(OneLineType(10.0f + i), QStringLiteral("t%1").arg(i));
    // 5 = the two built-in types plus the three added; after DestroyProject only the two built-ins
    // remain, while size and frame rate are kept.
    EXPECT_EQ(project.FigureTypeCount(), 5);
    project.AnimationWidth = 100;
    project.FrameRate = 7;

    project.DestroyProject();
    EXPECT_EQ(project.FigureTypeCount(), 2);
    EXPECT_EQ(&project.FigureTypes.Type(0), builderType);
    EXPECT_EQ(builderType->SegmentCount, 1);
    EXPECT_EQ(project.FigureTypes.Name(1), QStringLiteral("Stickman"));
    EXPECT_EQ(project.AnimationWidth, 100);
    EXPECT_EQ(project.FrameRate, 7);
}

TEST(Project, LimitsRefuseWithTheirMessages)
{
    TProject project;
    // Fills the type list up to the limit; the count of 254 checked below is the limit itself.
    while (project.FigureTypeCount() < TProject::MaxFigureTypes)
        project.FigureTypes.Add(OneLineType(5), QStringLiteral("t"));
    EXPECT_EQ(MessageOf([&] { project.CheckCanAddFigureType(); }),
              QStringLiteral("you cannot add any more figure types"));
    EXPECT_EQ(project.FigureTypeCount(), 254);

    while (project.BackgroundCount() < TProject::MaxBackgrounds)
        project.AddBackground(std::make_unique<TImageGeneral>(), QStringLiteral("b"));
    EXPECT_EQ(MessageOf([&] { project.CheckCanAddBackground(); }),
              QStringLiteral("you cannot load any more backgrounds"));

    TFigures frame;
    // A frame with 254 figures may still take one more; at 255 CheckCanAddFigure refuses.
    frame.SetCount(254);
    EXPECT_EQ(MessageOf([&] { TProject::CheckCanAddFigure(frame); }), QString());
    frame.SetCount(255);
    EXPECT_EQ(MessageOf([&] { TProject::CheckCanAddFigure(frame); }),
              QStringLiteral("you cannot add any more figures"));

    // A fresh project has room for both a new type and a new background, so both checks give an
    // empty message.
    TProject fresh;
    EXPECT_EQ(MessageOf([&] { fresh.CheckCanAddFigureType(); }), QString());
    EXPECT_EQ(MessageOf([&] { fresh.CheckCanAddBackground(); }), QString());
}

TEST(Project, FramesAndRepeatCountsStayInStep)
{
    TProject project;
    TFigures a, b, c;
    a.BackgroundIndex = 0;
    b.BackgroundIndex = 1;
    c.BackgroundIndex = 2;
    // Appending a then c and inserting b at index 1 must shift c's repeat count as well, giving
    // repeats {1, 2, 3} in frame order.
    project.AppendFrame(a, 1);
    project.AppendFrame(c, 3);
    project.InsertFrame(1, b, 2);
    ASSERT_EQ(project.FrameCount(), 3);
    EXPECT_EQ(project.Frames[1].BackgroundIndex, 1);
    EXPECT_EQ(project.FrameRepeats, (std::vector<uint16_t>{1, 2, 3}));
    // Deleting frame 0 removes its repeat count too; EndFrameAfterLoad then yields c, the last
    // frame, identified by background 2.
    project.DeleteFrame(0);
    EXPECT_EQ(project.Frames[0].BackgroundIndex, 1);
    EXPECT_EQ(project.FrameRepeats, (std::vector<uint16_t>{2, 3}));
    EXPECT_EQ(project.EndFrameAfterLoad().BackgroundIndex, 2);
}

TEST(Project, AdoptTakesTheFileDataAndKeepsTheBuilderType)
{
    TProject current;
    TFigureType* builderType = &current.FigureTypes.Type(0);
    builderType->AddSegment(0, skLine, 10, 2, 0.0, false, 0);
    current.FigureTypes.Add(OneLineType(1), QStringLiteral("old"));
    current.SaveRepeatedFramesAsBitmaps = false;

    TProject loaded;
    loaded.FigureTypes.Add(OneLineType(30), QStringLiteral("new"));
    loaded.AddBackground(std::make_unique<TImageGeneral>(), QStringLiteral("sky.jpg"));
    loaded.AnimationWidth = 320;
    loaded.AnimationHeight = 240;
    loaded.FrameRate = 12;
    TFigures frame;
    frame.BackgroundIndex = 1;
    loaded.AppendFrame(frame, 4);

    // Adopt keeps slot 0 (same address, same segment) but replaces the old user type with the
    // loaded one at slot 2, and takes backgrounds, frames, repeats, size and rate from the loaded
    // project; SaveRepeatedFramesAsBitmaps stays false even though a fresh project has it true, so
    // that setting is kept from the current project.
    current.Adopt(std::move(loaded));
    EXPECT_EQ(&current.FigureTypes.Type(0), builderType);
    EXPECT_EQ(builderType->SegmentCount, 1);
    ASSERT_EQ(current.FigureTypeCount(), 3);
    EXPECT_EQ(current.FigureTypes.Name(2), QStringLiteral("new"));
    EXPECT_EQ(current.FigureTypes.Type(2).Segments[0].Length, 30.0f);
    ASSERT_EQ(current.BackgroundCount(), 2);
    EXPECT_EQ(current.Backgrounds[1].Name, QStringLiteral("sky.jpg"));
    EXPECT_EQ(current.FrameRepeats, (std::vector<uint16_t>{4}));
    EXPECT_EQ(current.AnimationWidth, 320);
    EXPECT_EQ(current.FrameRate, 12);
    EXPECT_FALSE(current.SaveRepeatedFramesAsBitmaps);
}
