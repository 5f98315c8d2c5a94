#include "FigureLibrary.h"

#include "FigureSketch.h"

// Every figure is sketched in its default pose with the root at (0, 0) and the y axis pointing
// down; people and animals face right. Sizes go with the built-in Stickman (about 190 pixels
// tall, pen 7). Segments a person poses have handles; details that only follow their parent
// (hair, ears, hooves, outlines) are fixed. Later segments are drawn over earlier ones, so the
// white-filled circles of wheels and heads come after what they should cover.

namespace {

using S = TFigureSketch;

TFloatPoint P(float x, float y) { return FloatPoint(x, y); }

// Upper and lower arm from the neck, and thigh and shin from the hip, on both sides.
void Limbs(S& s, int neck, int hip, TFloatPoint elbow, TFloatPoint hand, TFloatPoint knee, TFloatPoint foot,
           float thickness)
{
    for (float side : {-1.0f, 1.0f}) {
        const int e = s.Line(neck, P(side * elbow.X, elbow.Y), thickness);
        s.Line(e, P(side * hand.X, hand.Y), thickness);
    }
    for (float side : {-1.0f, 1.0f}) {
        const int k = s.Line(hip, P(side * knee.X, knee.Y), thickness);
        s.Line(k, P(side * foot.X, foot.Y), thickness);
    }
}

// A woman in a dress, with a ponytail; the root is the waist.
void BuildWoman(TFigureType& type)
{
    S s(type);
    const float pen = 6;
    const int neck = s.Line(S::Root, P(0, -56), pen);
    const int top = s.Circle(neck, P(0, -90), pen);
    s.Chain(top, {P(-12, -95), P(-22, -80)}, 5, S::Fixed);
    Limbs(s, neck, S::Root, P(20, -32), P(28, -8), P(11, 44), P(14, 90), pen);
    s.Chain(S::Root, {P(-26, 44), P(26, 44), P(0, 0)}, 5, S::Fixed);  // the dress
    s.Finish();
}

// A child: shorter limbs and a larger head for its size; the root is the hip.
void BuildChild(TFigureType& type)
{
    S s(type);
    const float pen = 6;
    const int neck = s.Line(S::Root, P(0, -38), pen);
    s.Circle(neck, P(0, -70), pen);
    Limbs(s, neck, S::Root, P(14, -20), P(20, -2), P(9, 27), P(16, 56), pen);
    s.Finish();
}

// Four legs of two segments each, a pair at the hip and a pair at the shoulder, in a walking
// stance: in each pair one leg reaches forward and one back, `reach` pixels at the foot. When
// `toe` is not zero every foot gets a short fixed hoof or paw pointing forward.
void FourLegs(S& s, int hip, int shoulder, float reach, float kneeY, float footY, float upper, float lower,
              float toe)
{
    for (int from : {hip, shoulder})
        for (float direction : {-1.0f, 1.0f}) {
            const float x = s.At(from).X;
            const int knee = s.Line(from, P(x + direction * reach * 0.5f, kneeY), upper);
            const int foot = s.Line(knee, P(x + direction * reach, footY), lower);
            if (toe > 0)
                s.Line(foot, P(x + direction * reach + toe, footY), lower, S::Fixed);
        }
}

// A dog with a floppy ear and a raised tail; the root is the hip.
void BuildDog(TFigureType& type)
{
    S s(type);
    const int shoulder = s.Line(S::Root, P(64, 0), 16);
    const int head = s.Line(shoulder, P(80, -22), 9);
    s.Line(head, P(101, -17), 13);
    s.Line(head, P(76, -6), 7, S::Fixed);
    s.Chain(S::Root, {P(-14, -14), P(-20, -30)}, 5);
    FourLegs(s, S::Root, shoulder, 10, 22, 44, 6, 6, 4);
    s.Finish();
}

// A cat with pointed ears and a curled tail; the root is the hip.
void BuildCat(TFigureType& type)
{
    S s(type);
    const int shoulder = s.Line(S::Root, P(46, 0), 12);
    const int chin = s.Line(shoulder, P(56, -12), 6);
    const int top = s.Circle(chin, P(56, -34), 5);
    s.Chain(top, {P(48, -44), P(48, -29)}, 4, S::Fixed);
    s.Chain(top, {P(64, -44), P(64, -29)}, 4, S::Fixed);
    s.Chain(S::Root, {P(-10, -16), P(-8, -34), P(-1, -42)}, 4);
    FourLegs(s, S::Root, shoulder, 8, 17, 34, 5, 5, 0);
    s.Finish();
}

// A horse with hooves, an ear and a long tail; the root is the hip.
void BuildHorse(TFigureType& type)
{
    S s(type);
    const int withers = s.Line(S::Root, P(96, 0), 28);
    const int poll = s.Line(withers, P(124, -44), 14);
    s.Line(poll, P(152, -20), 16);
    s.Line(poll, P(118, -60), 6, S::Fixed);
    s.Chain(S::Root, {P(-16, 6), P(-24, 46)}, 8);
    FourLegs(s, S::Root, withers, 16, 44, 88, 9, 7, 6);
    s.Finish();
}

// A standing bird: an oval body, a head with a beak on a short neck, a tail, a wing that can be
// raised to fly, and two legs; the root is the middle of its body.
void BuildBird(TFigureType& type)
{
    S s(type);
    const int front = s.Line(S::Root, P(16, -4), 18);
    const int back = s.Line(S::Root, P(-14, 2), 16, S::Fixed);
    const int neck = s.Line(front, P(16, -18), 8);
    const int face = s.Circle(neck, P(32, -20), 4, S::Fixed);
    s.Line(face, P(43, -16), 4, S::Fixed);
    s.Line(back, P(-32, -8), 6);
    s.Line(back, P(-31, 3), 5, S::Fixed);
    for (float x : {-3.0f, 5.0f}) {
        const int knee = s.Line(S::Root, P(x, 18), 3);
        const int foot = s.Line(knee, P(x + 2, 32), 3);
        s.Line(foot, P(x + 9, 32), 3, S::Fixed);
    }
    s.Line(S::Root, P(-20, -8), 7);  // the wing, drawn over the body
    s.Finish();
}

// A ball with a cross on it; the root is its centre and the one handle spins it.
void BuildBall(TFigureType& type)
{
    S s(type);
    const int top = s.Line(S::Root, P(0, -24), 0);
    const int bottom = s.Circle(top, P(0, 24), 5, S::Fixed);
    s.Line(bottom, P(0, -24), 3, S::Fixed);
    const int left = s.Line(top, P(-24, 0), 0, S::Fixed);
    s.Line(left, P(24, 0), 3, S::Fixed);
    s.Finish();
}

// A car seen from the side; the root is the rear axle and the front axle's handle tilts it.
void BuildCar(TFigureType& type)
{
    S s(type);
    const int front = s.Line(S::Root, P(100, 0), 0);
    const int bumper = s.Line(front, P(124, -2), 0, S::Fixed);
    const std::vector<int> body = s.Chain(bumper,
                                          {P(124, -22), P(80, -28), P(64, -50), P(43, -50), P(22, -50), P(8, -28),
                                           P(-26, -26), P(-26, -2), P(124, -2)},
                                          5, S::Fixed);
    s.Line(body[1], P(8, -28), 4, S::Fixed);   // the window sills
    s.Line(body[3], P(43, -28), 4, S::Fixed);  // the pillar between the windows
    for (int axle : {int(S::Root), front}) {
        const TFloatPoint a = s.At(axle);
        const int rim = s.Line(axle, P(a.X, a.Y + 15), 0, S::Fixed);
        s.Circle(rim, P(a.X, a.Y - 15), 5, S::Fixed);
    }
    s.Finish();
}

// A sword pointing up; the root is the pommel and the handle at the guard swings the sword.
void BuildSword(TFigureType& type)
{
    S s(type);
    const int guard = s.Line(S::Root, P(0, -28), 7);
    const int blade = s.Line(guard, P(0, -118), 6, S::Fixed);
    s.Line(blade, P(0, -130), 3, S::Fixed);
    s.Line(guard, P(-18, -28), 6, S::Fixed);
    s.Line(guard, P(18, -28), 6, S::Fixed);
    const int pommel = s.Line(guard, P(0, 0), 0, S::Fixed);
    s.Circle(pommel, P(0, 9), 4, S::Fixed);
    s.Finish();
}

// A tree whose trunk and branches sway; the root is the foot of the trunk.
void BuildTree(TFigureType& type)
{
    S s(type);
    const int middle = s.Line(S::Root, P(0, -50), 12);
    const int crown = s.Line(middle, P(0, -90), 10);
    const int low = s.Line(middle, P(-30, -72), 5);
    s.Circle(low, P(-46, -100), 4, S::Fixed);
    const int right = s.Line(crown, P(28, -110), 5);
    s.Circle(right, P(44, -138), 4, S::Fixed);
    const int up = s.Line(crown, P(-8, -122), 6);
    s.Circle(up, P(-14, -164), 4, S::Fixed);
    s.Finish();
}

}  // namespace

const std::vector<TLibraryFigure>& FigureLibrary()
{
    static const std::vector<TLibraryFigure> figures = {
        {QStringLiteral("woman.stk"), BuildWoman}, {QStringLiteral("child.stk"), BuildChild},
        {QStringLiteral("dog.stk"), BuildDog},     {QStringLiteral("cat.stk"), BuildCat},
        {QStringLiteral("horse.stk"), BuildHorse}, {QStringLiteral("bird.stk"), BuildBird},
        {QStringLiteral("ball.stk"), BuildBall},   {QStringLiteral("car.stk"), BuildCar},
        {QStringLiteral("sword.stk"), BuildSword}, {QStringLiteral("tree.stk"), BuildTree},
    };
    return figures;
}
