#include "DemoScene.h"

#include "FigureLibrary.h"

#include "figure/FigureTypeList.h"
#include "project/InBetweens.h"
#include "project/Project.h"

#include <cmath>
#include <numbers>

namespace {

struct TPlacement {
    QString type;  // a library file name, or empty for the built-in Stickman
    TFloatPoint root;
    TColor color;  // $00BBGGRR
};

// Back to front; the ground line is at y = 405 of the 505 x 425 canvas. The first two stand
// still; the ball rolls, the dog runs and the Stickman walks.
enum TActor { Tree, Bird, Ball, Dog, Woman, Stickman };
const TPlacement Scene[] = {
    {QStringLiteral("tree.stk"), {436, 405}, 0x2E7D1B},
    {QStringLiteral("bird.stk"), {390, 373}, 0xC06515},
    {QStringLiteral("ball.stk"), {190, 381}, 0x2F2FD3},
    {QStringLiteral("dog.stk"), {440, 361}, 0x2B5A8B},
    {QStringLiteral("woman.stk"), {200, 313}, 0x9A1B6A},
    {QString(), {118, 313}, 0x000000},
};

// Key poses, one a step apart, and the in-betweens the model makes between each two: at the
// default speed of 20 frames a second the walk lasts about four seconds.
constexpr int KeyFrames = 9;
constexpr int InBetweensPerStep = 8;
constexpr double StickmanStep = 40;  // pixels a step
constexpr double DogStep = -46;      // the dog runs the other way
constexpr double BallStep = 20;
constexpr double BallRadius = 24;

int LibraryType(TProject& project, const QString& fileName)
{
    const QString name = fileName.section(QLatin1Char('.'), 0, 0);
    const int existing = project.FigureTypes.FindUserType(name);
    if (existing >= 0)
        return existing;
    for (const TLibraryFigure& figure : FigureLibrary())
        if (figure.FileName == fileName) {
            auto type = std::make_unique<TFigureType>();
            figure.Build(*type);
            return project.FigureTypes.Add(std::move(type), name);
        }
    return -1;
}

// The Stickman's segments (the built-in type's order).
enum TStickmanSegment { UpperArmLeft = 2, UpperArmRight, ForearmLeft, ForearmRight, ThighLeft, ThighRight, ShinLeft, ShinRight };

// Mid-stride: `side` +1 has the left leg forward (walking to the right), -1 the right one. The
// back knee bends a little, the arms swing against the legs.
void PoseWalk(TFigure& figure, const TFigureTypeList& types, int side)
{
    constexpr double down = std::numbers::pi / 2;
    constexpr double legSwing = 0.3;
    constexpr double armSwing = 0.45;
    const double left = down - side * legSwing;
    const double right = down + side * legSwing;
    auto at = [&figure](int segment) -> double& { return figure.Angles[static_cast<size_t>(segment)]; };
    at(ThighLeft) = left;
    at(ThighRight) = right;
    at(ShinLeft) = left + (side < 0 ? 0.35 : 0.0);
    at(ShinRight) = right + (side > 0 ? 0.35 : 0.0);
    at(UpperArmLeft) = down + side * armSwing;
    at(UpperArmRight) = down - side * armSwing;
    at(ForearmLeft) = at(UpperArmLeft) - 0.5;
    at(ForearmRight) = at(UpperArmRight) - 0.5;
    figure.ForwardPass(types);
    figure.CalculateBounds(types);
}

// The dog's legs (BuildDog's order): the upper segment of each of the four.
constexpr int DogLegs[] = {6, 9, 12, 15};

// A gallop: all legs stretched out (`phase` 0) or gathered under the body (1).
void PoseGallop(TFigure& figure, const TFigureTypeList& types, int phase)
{
    const double reach = phase == 0 ? 0.45 : -0.45;
    // Hind legs reach back and fore legs forward when stretched, the other way when gathered.
    for (int i = 0; i < 4; ++i)
        figure.RotateSegment(types, DogLegs[i], i < 2 ? reach : -reach);
}

TFigure Placed(TProject& project, const TPlacement& p)
{
    const int slot = p.type.isEmpty() ? TFigureTypeList::StickmanSlot : LibraryType(project, p.type);
    TFigure figure = project.NewFigure(static_cast<uint8_t>(slot));
    const TFloatPoint centre = figure.Root();
    figure.MoveBy(FloatPoint(p.root.X - centre.X, p.root.Y - centre.Y));
    figure.Color = p.color;
    return figure;
}

// Key frame `k`: every moving figure a step further on.
TFigures KeyFrame(TProject& project, int k)
{
    const TFigureTypeList& types = project.FigureTypes;
    TFigures frame;
    for (const TPlacement& p : Scene) {
        TFigure figure = Placed(project, p);
        const auto actor = static_cast<TActor>(&p - Scene);
        if (actor == Stickman) {
            // He starts from the library's standing pose, then strides.
            figure.MoveBy(FloatPoint(static_cast<float>(k * StickmanStep), 0));
            if (k > 0)
                PoseWalk(figure, types, k % 2 == 0 ? 1 : -1);
        } else if (actor == Dog) {
            figure.Flip(types);
            // The body rises when the legs gather under it.
            figure.MoveBy(FloatPoint(static_cast<float>(k * DogStep), k % 2 == 0 ? 0.0f : -6.0f));
            if (k > 0)
                PoseGallop(figure, types, k % 2);
        } else if (actor == Ball) {
            figure.MoveBy(FloatPoint(static_cast<float>(k * BallStep), 0));
            figure.RotateSegment(types, 0, std::fmod(k * BallStep / BallRadius, 2 * std::numbers::pi));
        }
        frame.Items.push_back(figure);
    }
    return frame;
}

}  // namespace

std::unique_ptr<TProject> DemoScene()
{
    auto project = std::make_unique<TProject>();
    project->SmoothLines = true;
    std::vector<TFigures> keys;
    for (int k = 0; k < KeyFrames; ++k)
        keys.push_back(KeyFrame(*project, k));
    for (int k = 0; k < KeyFrames; ++k) {
        project->AppendFrame(keys[static_cast<size_t>(k)], 1);
        if (k + 1 < KeyFrames)
            for (const TFigures& between : MakeInBetweens(project->FigureTypes, keys[static_cast<size_t>(k)],
                                                          keys[static_cast<size_t>(k) + 1], InBetweensPerStep,
                                                          TEasing::Linear))
                project->AppendFrame(between, 1);
    }
    return project;
}
