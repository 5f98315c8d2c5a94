#include "FigureLibrary.h"

#include "FigureSketch.h"

// Every figure is sketched in its default pose with the root at (0, 0) and the y axis pointing
// down; people and animals face right. Sizes go with the built-in Stickman (about 190 pixels
// tall, pen 7). Segments a person poses have handles; details that only follow their parent
// (hair, ears, hooves, outlines) are fixed. Later segments are drawn over earlier ones, so the
// filled circles of wheels and heads come after what they should cover.
//
// Styles go where they make a figure read better: shapes that are areas get a fill through
// their handles (a dress, a tree's crown, a car's body), animals get their coat's colours, and
// parts that have a colour of their own (hair, a beak, a blade) keep it. What stays unstyled
// takes the figure's colour, so the Colour command still recolours the outlines and limbs.

namespace {

using S = TFigureSketch;

TFloatPoint P(float x, float y) { return FloatPoint(x, y); }

// $00BBGGRR from the usual red, green, blue order.
constexpr TColor Rgb(uint32_t red, uint32_t green, uint32_t blue) { return blue << 16 | green << 8 | red; }

constexpr TColor Skin = Rgb(250, 222, 196);
constexpr TColor Hair = Rgb(122, 74, 38);

// Upper and lower arm from the neck, and thigh and shin from the hip, on both sides. Returns the
// handles at the knees.
std::vector<int> Limbs(S& s, int neck, int hip, TFloatPoint elbow, TFloatPoint hand, TFloatPoint knee,
                       TFloatPoint foot, float thickness)
{
    for (float side : {-1.0f, 1.0f}) {
        const int e = s.Line(neck, P(side * elbow.X, elbow.Y), thickness);
        s.Line(e, P(side * hand.X, hand.Y), thickness);
    }
    std::vector<int> knees;
    for (float side : {-1.0f, 1.0f}) {
        const int k = s.Line(hip, P(side * knee.X, knee.Y), thickness);
        s.Line(k, P(side * foot.X, foot.Y), thickness);
        knees.push_back(k);
    }
    return knees;
}

// A woman in a dress, with a ponytail; the root is the waist.
void BuildWoman(TFigureType& type)
{
    S s(type);
    const float pen = 6;
    const int neck = s.Line(S::Root, P(0, -56), pen);
    const int top = s.Circle(neck, P(0, -90), pen);
    s.Paint(s.Chain(top, {P(-12, -95), P(-22, -80)}, 5, S::Fixed), Hair);
    const std::vector<int> knees = Limbs(s, neck, S::Root, P(20, -32), P(28, -8), P(11, 44), P(14, 90), pen);
    const std::vector<int> dress = s.Chain(S::Root, {P(-26, 44), P(26, 44), P(0, 0)}, 5, S::Fixed);
    const TColor cloth = Rgb(226, 92, 150);
    s.Fill({S::Root, dress[0], dress[1]}, cloth);
    // The thighs, under the dress, in its cloth: a stride swings the skirt.
    s.Paint(knees, cloth);
    s.Inside(top, TCircleInside::Other, Skin);
    s.Finish();
}

// A child: shorter limbs and a larger head for its size; the root is the hip.
void BuildChild(TFigureType& type)
{
    S s(type);
    const float pen = 6;
    const int neck = s.Line(S::Root, P(0, -38), pen);
    s.Inside(s.Circle(neck, P(0, -70), pen), TCircleInside::Other, Skin);
    Limbs(s, neck, S::Root, P(14, -20), P(20, -2), P(9, 27), P(16, 56), pen);
    s.Finish();
}

// Four legs of two segments each, a pair at the hip and a pair at the shoulder, in a walking
// stance: in each pair one leg reaches forward and one back, `reach` pixels at the foot. When
// `toe` is not zero every foot gets a short fixed hoof or paw pointing forward.
struct TLegs {
    std::vector<int> Legs;  // the handles at every knee and foot
    std::vector<int> Toes;
};

TLegs FourLegs(S& s, int hip, int shoulder, float reach, float kneeY, float footY, float upper, float lower,
               float toe)
{
    TLegs legs;
    for (int from : {hip, shoulder})
        for (float direction : {-1.0f, 1.0f}) {
            const float x = s.At(from).X;
            const int knee = s.Line(from, P(x + direction * reach * 0.5f, kneeY), upper);
            const int foot = s.Line(knee, P(x + direction * reach, footY), lower);
            legs.Legs.insert(legs.Legs.end(), {knee, foot});
            if (toe > 0)
                legs.Toes.push_back(s.Line(foot, P(x + direction * reach + toe, footY), lower, S::Fixed));
        }
    return legs;
}

// A dog with a floppy ear and a raised tail; the root is the hip.
void BuildDog(TFigureType& type)
{
    S s(type);
    const TColor coat = Rgb(176, 116, 58);
    const TColor dark = Rgb(92, 56, 28);
    const int shoulder = s.Line(S::Root, P(64, 0), 16);
    const int head = s.Line(shoulder, P(80, -22), 9);
    const int muzzle = s.Line(head, P(101, -17), 13);
    const int ear = s.Line(head, P(76, -6), 7, S::Fixed);
    const std::vector<int> tail = s.Chain(S::Root, {P(-14, -14), P(-20, -30)}, 5);
    const TLegs legs = FourLegs(s, S::Root, shoulder, 10, 22, 44, 6, 6, 4);
    s.Paint({shoulder, head, muzzle}, coat);
    s.Paint(tail, coat);
    s.Paint(legs.Legs, coat);
    s.Paint(ear, dark);
    s.Paint(legs.Toes, dark);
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
    const TColor coat = Rgb(150, 84, 40);
    const TColor mane = Rgb(58, 36, 22);
    const int withers = s.Line(S::Root, P(96, 0), 28);
    const int poll = s.Line(withers, P(124, -44), 14);
    const int muzzle = s.Line(poll, P(152, -20), 16);
    const int ear = s.Line(poll, P(118, -60), 6, S::Fixed);
    const std::vector<int> tail = s.Chain(S::Root, {P(-16, 6), P(-24, 46)}, 8);
    const TLegs legs = FourLegs(s, S::Root, withers, 16, 44, 88, 9, 7, 6);
    s.Paint({withers, poll, muzzle, ear}, coat);
    s.Paint(legs.Legs, coat);
    s.Paint(tail, mane);
    s.Paint(legs.Toes, Rgb(44, 44, 44));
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
    const TColor beak = Rgb(240, 150, 30);
    s.Paint(s.Line(face, P(43, -16), 4, S::Fixed), beak);
    s.Inside(face, TCircleInside::Own);
    s.Line(back, P(-32, -8), 6);
    s.Line(back, P(-31, 3), 5, S::Fixed);
    for (float x : {-3.0f, 5.0f}) {
        const int knee = s.Line(S::Root, P(x, 18), 3);
        const int foot = s.Line(knee, P(x + 2, 32), 3);
        s.Paint({knee, foot, s.Line(foot, P(x + 9, 32), 3, S::Fixed)}, beak);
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
    s.Inside(bottom, TCircleInside::Other, Rgb(255, 214, 72));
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
    s.Line(body[1], P(8, -28), 4, S::Fixed);                    // the window sills
    const int pillar = s.Line(body[3], P(43, -28), 4, S::Fixed);  // between the windows
    for (int axle : {int(S::Root), front}) {
        const TFloatPoint a = s.At(axle);
        const int rim = s.Line(axle, P(a.X, a.Y + 15), 0, S::Fixed);
        s.Inside(s.Circle(rim, P(a.X, a.Y - 15), 5, S::Fixed), TCircleInside::Other, Rgb(72, 72, 80));
    }
    // The body below the sills, then the glass of the two windows over it.
    s.Fill({bumper, body[0], body[1], body[5], body[6], body[7]}, Rgb(210, 44, 44));
    s.Fill({body[1], body[2], body[3], pillar}, Rgb(178, 220, 244));
    s.Fill({body[3], body[4], body[5], pillar}, Rgb(178, 220, 244));
    s.Finish();
}

// A sword pointing up; the root is the pommel and the handle at the guard swings the sword.
void BuildSword(TFigureType& type)
{
    S s(type);
    const TColor steel = Rgb(150, 160, 172);
    const TColor brass = Rgb(196, 152, 48);
    const int guard = s.Line(S::Root, P(0, -28), 7);
    const int blade = s.Line(guard, P(0, -118), 6, S::Fixed);
    s.Paint({blade, s.Line(blade, P(0, -130), 3, S::Fixed)}, steel);
    s.Paint({s.Line(guard, P(-18, -28), 6, S::Fixed), s.Line(guard, P(18, -28), 6, S::Fixed)}, brass);
    const int pommel = s.Line(guard, P(0, 0), 0, S::Fixed);
    const int knob = s.Circle(pommel, P(0, 9), 4, S::Fixed);
    s.Paint(knob, brass);
    s.Inside(knob, TCircleInside::Own);
    s.Paint(guard, Rgb(104, 64, 36));
    s.Finish();
}

// A tree whose trunk and branches sway; the root is the foot of the trunk. Each branch ends in
// the middle of a leafy tuft, and a fill between the tufts closes the crown.
void BuildTree(TFigureType& type)
{
    S s(type);
    const TColor bark = Rgb(110, 74, 42);
    const TColor leaves = Rgb(84, 160, 64);
    const TColor leafEdge = Rgb(60, 128, 48);
    const int middle = s.Line(S::Root, P(0, -50), 12);
    const int crown = s.Line(middle, P(0, -90), 10);
    const int low = s.Line(middle, P(-34, -96), 5);
    const int right = s.Line(crown, P(36, -120), 5);
    const int up = s.Line(crown, P(-8, -150), 6);
    s.Paint({middle, crown, low, right, up}, bark);
    // A tuft of `radius` around `centre`, hung from `from` by an invisible stalk to its bottom.
    auto tuft = [&s, leaves, leafEdge](int from, TFloatPoint centre, float radius) {
        const int bottom = s.Line(from, P(centre.X, centre.Y + radius), 0, S::Fixed);
        const int top = s.Circle(bottom, P(centre.X, centre.Y - radius), 4, S::Fixed);
        s.Paint(top, leafEdge);
        s.Inside(top, TCircleInside::Other, leaves);
    };
    tuft(crown, P(2, -118), 26);
    for (const int branch : {low, right, up})
        tuft(branch, s.At(branch), branch == up ? 28 : 24);
    s.Fill({crown, low, up, right}, leaves);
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
