/*
 * Tests easing curves, the making of in-between frames from two key frames, and their insertion
 * into a project. A fixture adds a one-segment line type so that root, angle, scale and handle
 * position are easy to trace. Figures are paired by their position in the frame and interpolated
 * when type and flip match. Otherwise the figure, like the background, comes from whichever side
 * of t = 0.5 the frame lies on. Insertion must shift later frames, repeat counts and sound start
 * frames, and a refused call must leave the project unchanged.
 */
#include "figure/FigureTypeList.h"
#include "project/InBetweens.h"
#include "project/Project.h"
#include "project/SoundClips.h"
#include "support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A project with a one-segment type in slot 2 (length 40, pointing right), so that angles and
// handle positions are easy to follow.
class InBetweensTest : public ::testing::Test {
protected:
    // The first user type lands in slot 2, after the two built-in slots.
    static constexpr uint8_t LineSlot = 2;

    TProject project;

    InBetweensTest()
    {
        auto type = std::make_unique<TFigureType>();
        // A single line segment of length 40 at angle 0. Its end handle therefore lies 40 times
        // the scale from the root, along the figure's angle.
        type->AddSegment(0, skLine, 40, 3, 0.0, false, 0);
        project.FigureTypes.Add(std::move(type), QStringLiteral("line"));
    }

    // Builds a line figure rooted at (x, y) with the given angle, colour and scale. Its bounds are
    // computed for that pose, since the tests compare bounds.
    TFigure Line(float x, float y, double angle, TColor color = 0, float scale = 1) const
    {
        TFigure figure;
        figure.SetFigureType(project.FigureTypes, LineSlot);
        figure.Color = color;
        figure.Angles[0] = angle;
        figure.SetScale(project.FigureTypes, scale);
        figure.PlaceRoot(project.FigureTypes, TFloatPoint{x, y});
        figure.CalculateBounds(project.FigureTypes);
        return figure;
    }

    static TFigures Frame(std::vector<TFigure> figures, uint8_t background = 0)
    {
        TFigures frame;
        frame.BackgroundIndex = background;
        frame.Items = std::move(figures);
        return frame;
    }

    // Makes count frames strictly between a and b, at t = k/(count+1) for k = 1..count.
    std::vector<TFigures> Between(const TFigures& a, const TFigures& b, int count,
                                  TEasing easing = TEasing::Linear) const
    {
        return MakeInBetweens(project.FigureTypes, a, b, count, easing);
    }
};

// Every curve maps 0 to 0 and 1 to 1. The expected values fit In = t², so 0.25 gives 0.0625, and
// Out = 1 − (1−t)², so 0.25 gives 0.4375. InOut is 2t² below one half and mirrored above it, so
// 0.25 gives 0.125 and 0.75 gives 0.875.
TEST(Easing, EndpointsAndShapeOfEachCurve)
{
    struct Case {
        TEasing Easing;
        double Quarter, Half, ThreeQuarters;
    };
    const Case cases[] = {
        {TEasing::Linear, 0.25, 0.5, 0.75},
        {TEasing::In, 0.0625, 0.25, 0.5625},
        {TEasing::Out, 0.4375, 0.75, 0.9375},
        {TEasing::InOut, 0.125, 0.5, 0.875},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EasingName(c.Easing).toStdString());
        EXPECT_DOUBLE_EQ(Ease(c.Easing, 0), 0);
        EXPECT_DOUBLE_EQ(Ease(c.Easing, 1), 1);
        EXPECT_DOUBLE_EQ(Ease(c.Easing, 0.25), c.Quarter);
        EXPECT_DOUBLE_EQ(Ease(c.Easing, 0.5), c.Half);
        EXPECT_DOUBLE_EQ(Ease(c.Easing, 0.75), c.ThreeQuarters);
        EXPECT_EQ(EasingNamed(EasingName(c.Easing)), c.Easing);
    }
    // Unknown names give no value; so does "Linear", so the stored name is not spelled that way.
    EXPECT_FALSE(EasingNamed(QStringLiteral("bounce")).has_value());
    EXPECT_FALSE(EasingNamed(QStringLiteral("Linear")).has_value());
}

TEST_F(InBetweensTest, APairIsInterpolatedAndPosedAtEachStep)
{
    const TFigures a = Frame({Line(100, 50, 0.0, 0x000000, 1.0f)});
    const TFigures b = Frame({Line(200, 150, HalfPi, 0x10FF08, 2.0f)});
    // Three in-betweens: t = 1/4, 1/2, 3/4; with ease-in s = t^2.
    const std::vector<TFigures> frames = Between(a, b, 3, TEasing::In);
    ASSERT_EQ(frames.size(), 3u);
    // s = t² for t = 1/4, 1/2, 3/4.
    const double s[] = {1.0 / 16, 1.0 / 4, 9.0 / 16};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(frames[k].Count(), 1);
        const TFigure& f = frames[k][0];
        // Root, angle and scale each move s of the way. For k = 0 that gives x = 100 + 100/16 =
        // 106.25 and scale 1 + 1/16.
        EXPECT_FLOAT_EQ(f.Points()[0].X, static_cast<float>(100 + 100 * s[k]));
        EXPECT_FLOAT_EQ(f.Points()[0].Y, static_cast<float>(50 + 100 * s[k]));
        EXPECT_DOUBLE_EQ(f.Angles[0], HalfPi * s[k]);
        EXPECT_FLOAT_EQ(f.Scale, static_cast<float>(1 + s[k]));
        // The handle follows from root, angle and scale; the bounds are those of the new pose.
        const TFloatPoint end = PolarPoint(f.Points()[0], 40 * f.Scale, f.Angles[0]);
        EXPECT_EQ(f.Points()[1], end);
        TFigure recomputed = f;
        recomputed.CalculateBounds(project.FigureTypes);
        EXPECT_EQ(f.Bounds(), recomputed.Bounds());
        // The bounds differ from frame a's, so they were recomputed for the new pose and not
        // copied.
        EXPECT_NE(f.Bounds(), a[0].Bounds());
    }
    // Channels rounded to nearest, not truncated: red 0..8, green 0..255, blue 0..16.
    EXPECT_EQ(frames[0].Items[0].Color, 0x01'10'00u);  // 0.5 -> 0 (halves to even), 15.94 -> 16, 1
    EXPECT_EQ(frames[1].Items[0].Color, 0x04'40'02u);  // 2, 63.75 -> 64, 4
    EXPECT_EQ(frames[2].Items[0].Color, 0x09'8F'04u);  // 4.5 -> 4, 143.44 -> 143, 9
}

TEST_F(InBetweensTest, AnglesTurnTheShorterWayRound)
{
    struct Case {
        const char* Name;
        double A, B, Middle;
    };
    // The turn from A to B is brought into (−π, π], so an exact half turn goes the positive way.
    // The middle is A plus half that turn and is not wrapped. For example, across pi the turn −2π
    // + 0.4 becomes 0.4, giving a middle of exactly π, and across zero upwards the middle is 2π
    // rather than 0.
    const Case cases[] = {
        {"across pi", Pi - 0.2, -Pi + 0.2, Pi},
        {"across zero downwards", 0.1, TwoPi - 0.1, 0.0},
        {"across zero upwards", TwoPi - 0.1, 0.1 + 2 * TwoPi, TwoPi},
        {"half a turn goes positive", 0.0, Pi, HalfPi},
        {"minus half a turn goes positive too", Pi, 0.0, Pi + HalfPi},
        {"whole turns are no turn", 1.0, 1.0 + 3 * TwoPi, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // One in-between is t = 0.5, which linear easing leaves at 0.5.
        const std::vector<TFigures> frames = Between(Frame({Line(0, 0, c.A)}), Frame({Line(0, 0, c.B)}), 1);
        EXPECT_NEAR(frames[0][0].Angles[0], c.Middle, 1e-12);
    }
}

TEST_F(InBetweensTest, UnpairedFiguresAndBackgroundSwitchAtTheMiddle)
{
    // Same type, root and angle as a's third figure, but flipped, so only the flip differs.
    TFigure flipped = Line(300, 300, 1.0);
    flipped.Flip(project.FigureTypes);
    TFigure stickman = project.NewFigure(TFigureTypeList::StickmanSlot);
    // Figure 0: a pair. Figure 1: different types. Figure 2: different flip.
    const TFigures a = Frame({Line(0, 0, 0.0), Line(10, 10, 0.0), Line(300, 300, 1.0)}, 1);
    const TFigures b = Frame({Line(100, 0, 0.0), stickman, flipped}, 2);
    // t = 1/4, 1/2, 3/4: the middle one already shows B.
    const std::vector<TFigures> frames = Between(a, b, 3, TEasing::Linear);
    // From t = 0.5 on, the unpaired figures and the background come from b, so the exact middle
    // already counts as b's side.
    const bool showsB[] = {false, true, true};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TFigures& source = showsB[k] ? b : a;
        ASSERT_EQ(frames[k].Count(), 3);
        EXPECT_EQ(frames[k].BackgroundIndex, source.BackgroundIndex);
        // The paired figure's root goes from x = 0 to 100, so it is at 25, 50 and 75.
        EXPECT_FLOAT_EQ(frames[k][0].Points()[0].X, 25.0f * (k + 1));
        for (int j = 1; j < 3; ++j) {
            EXPECT_EQ(frames[k][j].TypeIndex, source[j].TypeIndex);
            EXPECT_EQ(frames[k][j].Flipped, source[j].Flipped);
            // Unpaired figures are copied whole from the side shown: points and angles are not
            // interpolated.
            EXPECT_EQ(frames[k][j].Points(), source[j].Points());
            EXPECT_EQ(frames[k][j].Angles, source[j].Angles);
        }
    }
}

TEST_F(InBetweensTest, FiguresWithoutAPartnerAppearOnTheirSideOfTheMiddle)
{
    const TFigures two = Frame({Line(0, 0, 0.0), Line(50, 50, 0.0)});
    const TFigures one = Frame({Line(100, 0, 0.0)});
    struct Case {
        const char* Name;
        const TFigures& A;
        const TFigures& B;
        int CountBefore, CountAfter;
    };
    const Case cases[] = {
        {"A has more", two, one, 2, 1},
        {"B has more", one, two, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Four in-betweens: t = 0.2, 0.4 before the middle, 0.6, 0.8 after it.
        const std::vector<TFigures> frames = Between(c.A, c.B, 4, TEasing::Out);
        // The extra figure belongs only to the larger frame, so the figure count follows the side
        // of the middle each frame falls on.
        EXPECT_EQ(frames[0].Count(), c.CountBefore);
        EXPECT_EQ(frames[1].Count(), c.CountBefore);
        EXPECT_EQ(frames[2].Count(), c.CountAfter);
        EXPECT_EQ(frames[3].Count(), c.CountAfter);
        // The pair moves with s = e(0.2) = 0.36 of the way.
        EXPECT_NEAR(frames[0][0].Points()[0].X, c.A[0].Points()[0].X + 0.36 * (c.B[0].Points()[0].X - c.A[0].Points()[0].X),
                    1e-4);
    }
    // Two empty frames give empty in-betweens.
    EXPECT_EQ(Between(Frame({}), Frame({}), 2)[1].Count(), 0);
}

TEST_F(InBetweensTest, InsertionPlacesTheFramesAfterTheKeyWithRepeatOne)
{
    // The second argument is the repeat count. Key frames get 7, 8 and 9 so they can be told apart
    // from inserted frames, which get 1.
    project.AppendFrame(Frame({Line(0, 0, 0.0)}), 7);
    project.AppendFrame(Frame({Line(90, 0, 0.0)}), 8);
    project.AppendFrame(Frame({Line(500, 0, 0.0)}), 9);
    // Sounds on the first and the last frame: the second moves with its frame.
    project.Sounds = {TSoundClip{QStringLiteral("a"), 0, 100, false, QByteArray("a"), 0, {}},
                      TSoundClip{QStringLiteral("b"), 2, 100, false, QByteArray("b"), 0, {}}};
    // Two in-betweens between frames 0 and 1 at t = 1/3 and 2/3 put roots 30 and 60 between 0 and
    // 90. They go in at indices 1 and 2, so sound b on old frame 2 moves to 4, while sound a on
    // the key frame stays at 0.
    InsertInBetweens(project, 0, 2, TEasing::Linear);
    ASSERT_EQ(project.FrameCount(), 5);
    EXPECT_EQ(project.Sounds[0].StartFrame, 0);
    EXPECT_EQ(project.Sounds[1].StartFrame, 4);
    EXPECT_EQ(project.FrameRepeats, (std::vector<uint16_t>{7, 1, 1, 8, 9}));
    const float roots[] = {0, 30, 60, 90, 500};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(project.Frames[static_cast<size_t>(i)][0].Points()[0].X, roots[i]) << i;

    // One in-between from frame 3 (x = 90) to frame 4 (x = 500) at t = 0.5 lands at 295 as the new
    // frame 4. The last key frame keeps repeat 9.
    InsertInBetweens(project, 3, 1, TEasing::Linear);
    ASSERT_EQ(project.FrameCount(), 6);
    EXPECT_FLOAT_EQ(project.Frames[4][0].Points()[0].X, 295.0f);
    EXPECT_EQ(project.FrameRepeats.back(), 9);
}

TEST_F(InBetweensTest, RefusedInsertionsChangeNothing)
{
    project.AppendFrame(Frame({Line(0, 0, 0.0)}), 3);
    project.AppendFrame(Frame({Line(90, 0, 0.0)}), 4);
    struct Case {
        int Frame, Count;
        const char* Message;
    };
    // Messages number frames from one. Asking after the last frame is refused, and so is index −1,
    // which reports frame 0. A count of 0 or 101 is refused too.
    const Case cases[] = {
        {1, 5, "frame 2 has no frame after it to make in-betweens to"},
        {-1, 5, "frame 0 has no frame after it to make in-betweens to"},
        {0, 0, "the number of in-betweens must be from 1 to 100, not 0"},
        {0, 101, "the number of in-betweens must be from 1 to 100, not 101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Message);
        EXPECT_EQ(MessageOf([&] { InsertInBetweens(project, c.Frame, c.Count, TEasing::Linear); }),
                  QString::fromLatin1(c.Message));
        // After each refusal the frame count, repeats and frame contents are as before.
        ASSERT_EQ(project.FrameCount(), 2);
        EXPECT_EQ(project.FrameRepeats, (std::vector<uint16_t>{3, 4}));
        EXPECT_FLOAT_EQ(project.Frames[1][0].Points()[0].X, 90.0f);
    }
    // 100 is accepted, giving 2 + 100 = 102 frames.
    InsertInBetweens(project, 0, 100, TEasing::InOut);
    EXPECT_EQ(project.FrameCount(), 102);
}

}  // namespace
