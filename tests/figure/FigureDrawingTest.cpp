#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "figure/FigureTypeList.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Black = 0x000000;
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Orange = 0x0088FF;

QImage WhiteCanvas(int width, int height)
{
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(ToQColor(White));
    return canvas;
}

TColor At(const QImage& image, int x, int y) { return ColorFromRgb(image.pixel(x, y)); }

// Smallest rectangle holding every pixel of an RGB32 image for which `match` holds.
template <typename Match>
QRect ExtentWhere(const QImage& image, Match match)
{
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (match(ColorFromRgb(row[x]))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Smallest rectangle holding every pixel of `color`; empty when there is none.
QRect Extent(const QImage& image, TColor color)
{
    return ExtentWhere(image, [color](TColor c) { return c == color; });
}

int Count(const QImage& image, TColor color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += At(image, x, y) == color;
    return n;
}

std::set<TColor> Colors(const QImage& image)
{
    std::set<TColor> colors;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colors.insert(At(image, x, y));
    return colors;
}

// Figures over a canvas of 200 x 200, with a few one-segment types besides the Stickman.
class DrawingFixture : public ::testing::Test {
protected:
    TFigureTypeList types;
    QImage canvas = WhiteCanvas(200, 200);

    int AddSegmentType(TSegmentKind kind, float length, float thickness, bool isStatic = false)
    {
        auto t = std::make_unique<TFigureType>();
        t->AddSegment(0, kind, length, thickness, 0, isStatic, 0);
        return types.Add(std::move(t), QStringLiteral("one segment"));
    }

    // A sprite type whose picture is `picture`, its segment pointing right.
    int AddSpriteType(const QImage& picture)
    {
        auto t = std::make_unique<TFigureType>();
        t->SetImageCount(1);
        t->Images[0]->LoadFromBitmap(picture);
        t->AddSegment(0, skSprite, static_cast<float>(picture.width()), 10, 0, false, 0);
        return types.Add(std::move(t), QStringLiteral("sprite"));
    }

    TFigure Posed(int slot, TFloatPoint root, float scale = 1, TColor color = Black)
    {
        TFigure f;
        f.Color = color;
        f.SetFigureType(types, static_cast<uint8_t>(slot));
        f.SetScale(types, scale);
        f.MoveBy(root);
        return f;
    }

    void Draw(const TFigure& f, bool ghost = false, TPoint offset = {}, float zoom = 1)
    {
        QPainter painter(&canvas);
        f.Draw(painter, types, ghost, offset, zoom);
    }

    void DrawHandles(const TFigure& f, TColor handle = Red, TColor root = Orange)
    {
        QPainter painter(&canvas);
        f.DrawHandles(painter, types, handle, root);
    }
};

// A 20 x 10 picture: a blue 16 x 6 block on a green border (the border colour is taken from
// the bottom-left pixel, so it is the transparent colour).
QImage BlockPicture()
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(qRgb(0, 255, 0));
    for (int y = 2; y < 8; ++y)
        for (int x = 2; x < 18; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    return picture;
}

}  // namespace

TEST(PenShapes, DotIsExactlyPenWidthAcross)
{
    for (int width : {2, 3, 4, 7, 10, 14}) {
        QImage canvas = WhiteCanvas(40, 40);
        {
            QPainter painter(&canvas);
            DrawPenDot(painter, TPoint{20, 20}, width, Black);
        }
        // Odd pens centre on the pixel, even pens lean up and left by half a pixel.
        const int before = width / 2;
        EXPECT_EQ(Extent(canvas, Black), QRect(20 - before, 20 - before, width, width)) << width;
        // Round: the corners of the square stay free from width 4 on.
        if (width >= 4) {
            EXPECT_EQ(At(canvas, 20 - before, 20 - before), White) << width;
        }
    }
}

TEST(PenShapes, ZeroLengthWideLineIsDot)
{
    QImage line = WhiteCanvas(40, 40);
    QImage dot = WhiteCanvas(40, 40);
    {
        QPainter a(&line);
        DrawPenLine(a, TPoint{20, 20}, TPoint{20, 20}, 10, Black);
        QPainter b(&dot);
        DrawPenDot(b, TPoint{20, 20}, 10, Black);
    }
    EXPECT_EQ(line, dot);
    EXPECT_EQ(Count(line, Black), 80);  // a disc of diameter 10: rows of 4, 8, 8, 10, 10, 10, 10, 8, 8, 4
}

TEST(PenShapes, WideLineReachesHalfPenPastEachEnd)
{
    QImage canvas = WhiteCanvas(80, 60);
    {
        QPainter painter(&canvas);
        DrawPenLine(painter, TPoint{20, 30}, TPoint{50, 30}, 14, Black);
    }
    // 7 pixels of pen on either side of each handle's point.
    EXPECT_EQ(Extent(canvas, Black), QRect(QPoint(20 - 7, 30 - 7), QPoint(50 + 6, 30 + 6)));
    EXPECT_EQ(At(canvas, 13, 30), Black);
    EXPECT_EQ(At(canvas, 12, 30), White);
    EXPECT_EQ(At(canvas, 56, 30), Black);
    EXPECT_EQ(At(canvas, 57, 30), White);
}

TEST(PenShapes, ThinLinesAreOnePixel)
{
    for (int width : {0, 1}) {
        QImage canvas = WhiteCanvas(20, 20);
        {
            QPainter painter(&canvas);
            DrawPenLine(painter, TPoint{3, 5}, TPoint{12, 5}, width, Black);
            DrawPenLine(painter, TPoint{7, 9}, TPoint{7, 9}, width, Black);
        }
        EXPECT_EQ(Count(canvas, Black), 11) << width;
        EXPECT_EQ(At(canvas, 12, 5), Black);
        EXPECT_EQ(At(canvas, 7, 9), Black);
    }
}

TEST(PenShapes, EllipseOutlineCentredOnCircle)
{
    QImage canvas = WhiteCanvas(80, 80);
    canvas.fill(qRgb(0, 0, 255));
    {
        QPainter painter(&canvas);
        DrawPenEllipse(painter, TRect{22, 22, 58, 58}, 7, Black, White);  // diameter 36 around (40, 40)
    }
    EXPECT_EQ(Extent(canvas, Black), QRect(40 - 21, 40 - 21, 43, 43));
    EXPECT_EQ(Extent(canvas, White), QRect(40 - 14, 40 - 14, 29, 29));
}

TEST(GhostBitmap, GreysAllButKeyInEveryLayout)
{
    struct Case {
        const char* name;
        QImage::Format format;
    };
    const Case cases[] = {{"RGB888", QImage::Format_RGB888},
                          {"BGR888", QImage::Format_BGR888},
                          {"RGB32", QImage::Format_RGB32},
                          {"ARGB32", QImage::Format_ARGB32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage source(4, 1, QImage::Format_RGB32);
        source.setPixel(0, 0, qRgb(0, 0, 0));
        source.setPixel(1, 0, qRgb(255, 255, 255));
        source.setPixel(2, 0, qRgb(200, 100, 50));  // the key
        source.setPixel(3, 0, qRgb(10, 20, 200));
        QImage image = source.convertToFormat(c.format);
        GhostBitmap(image, 0x3264C8, GhostContrast, GhostBrightness);
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xA4A4A4u);  // 164: black
        EXPECT_EQ(image.pixel(1, 0) & 0xFFFFFF, 0xF5F5F5u);  // 245: white
        EXPECT_EQ(image.pixel(2, 0) & 0xFFFFFF, 0xC86432u);  // left alone
        // g = 3 + 11.8 + 22 = 36.8, (36.8 - 128) x 0.2 + 128 = 109.76, x 1.6 = 175.6 -> 176
        EXPECT_EQ(image.pixel(3, 0) & 0xFFFFFF, 0xB0B0B0u);
    }
    QImage indexed(2, 2, QImage::Format_Indexed8);
    EXPECT_THROW(GhostBitmap(indexed, 0, GhostContrast, GhostBrightness), std::invalid_argument);
}

TEST(DrawBitmapSkippingColor, LeavesKeyPixelsAlone)
{
    QImage canvas = WhiteCanvas(10, 10);
    QImage bitmap(3, 2, QImage::Format_BGR888);
    bitmap.fill(qRgb(0, 255, 0));
    bitmap.setPixel(1, 1, qRgb(10, 20, 30));
    {
        QPainter painter(&canvas);
        DrawBitmapSkippingColor(painter, TPoint{4, 5}, bitmap, 0x00FF00);
    }
    EXPECT_EQ(At(canvas, 5, 6), 0x1E140Au);
    EXPECT_EQ(Count(canvas, White), 99);
}

// Plain RGB32 canvases are written row by row; clipped, translated or other canvases go through
// QPainter. Both must give the same pixels.
TEST_F(DrawingFixture, PainterPathMatchesDirectPath)
{
    TFigure man = Posed(TFigureTypeList::StickmanSlot, FloatPoint(100, 100), 1.3f);
    man.RotateSegment(types, 2, 0.9);
    const auto drawn = [&](QImage image, auto prepare) {
        image.fill(ToQColor(White));
        QPainter painter(&image);
        prepare(painter);
        man.Draw(painter, types, false, TPoint{}, 1);
        man.DrawHandles(painter, types, Red, Orange);
        painter.end();
        return image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage direct = drawn(canvas, [](QPainter&) {});
    const QImage clipped = drawn(canvas, [](QPainter& p) { p.setClipRect(0, 0, 200, 200); });
    const QImage otherFormat = drawn(canvas.convertToFormat(QImage::Format_RGB888), [](QPainter&) {});
    QImage shiftedCanvas = drawn(WhiteCanvas(230, 240), [](QPainter& p) { p.translate(30, 40); });
    QImage shiftedWindow = drawn(WhiteCanvas(230, 240), [](QPainter& p) { p.setWindow(-30, -40, 230, 240); });
    EXPECT_EQ(clipped, direct);
    EXPECT_EQ(otherFormat, direct);
    EXPECT_EQ(shiftedCanvas.copy(30, 40, 200, 200), direct);
    EXPECT_EQ(shiftedWindow.copy(30, 40, 200, 200), direct);
}

// Smooth handle marks come from a store of small pictures placed to a quarter of a pixel; a
// painter that is moved draws them as ellipses instead. Both must put the same marks in the same
// places, at the canvas's scale and at a zoom.
TEST_F(DrawingFixture, SmoothHandleMarksFromTheStoreLieWhereEllipsesWouldBe)
{
    for (const double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        const TFloatPoint root = FloatPoint(70.3f, 52.6f);
        const auto marks = [&](TFloatPoint at, double shiftX, double shiftY) {
            TFigure man = Posed(TFigureTypeList::StickmanSlot, at, 0.8f);
            man.RotateSegment(types, 2, 0.7);
            QImage image = WhiteCanvas(int(200 * scale), int(200 * scale));
            QPainter painter(&image);
            painter.translate(shiftX, shiftY);
            man.DrawHandlesSmooth(painter, types, Red, Orange, scale);
            return image;
        };
        const QImage stored = marks(root, 0, 0);
        const QImage drawn = marks(FloatPoint(root.X - 0.5f, root.Y - 0.25f), 0.5 * scale, 0.25 * scale);
        int marked = 0;
        int apart = 0;
        for (int y = 0; y < stored.height(); ++y) {
            for (int x = 0; x < stored.width(); ++x) {
                const QRgb a = stored.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                marked += a != qRgb(255, 255, 255);
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b))});
                EXPECT_LE(difference, 80) << x << "," << y;
                apart += difference > 32;
            }
        }
        EXPECT_GT(marked, 100);
        EXPECT_LT(apart, marked / 20);
    }
}

TEST_F(DrawingFixture, ThickLineReachesSevenPixelsPastHandles)
{
    const TFigure bar = Posed(AddSegmentType(skLine, 50, 14), FloatPoint(60, 100));
    Draw(bar);
    EXPECT_EQ(Extent(canvas, Black), QRect(QPoint(60 - 7, 100 - 7), QPoint(110 + 6, 100 + 6)));
}

TEST_F(DrawingFixture, StickmanHeadIsWhiteDiscWithSevenPixelOutline)
{
    const TFigure man = Posed(TFigureTypeList::StickmanSlot, FloatPoint(100, 150));
    Draw(man);
    // Neck at (100, 90), top of head at (100, 54): a circle of diameter 36 around (100, 72).
    // Along row 72: 7 pixels of outline, 29 white, 7 of outline.
    for (int x = 79; x <= 85; ++x)
        EXPECT_EQ(At(canvas, x, 72), Black) << x;
    for (int x = 86; x <= 114; ++x)
        EXPECT_EQ(At(canvas, x, 72), White) << x;
    for (int x = 115; x <= 121; ++x)
        EXPECT_EQ(At(canvas, x, 72), Black) << x;
    EXPECT_EQ(At(canvas, 78, 72), White);
    EXPECT_EQ(At(canvas, 122, 72), White);
    EXPECT_EQ(At(canvas, 100, 72 - 21), Black);  // the top of the outline: outer diameter 43
    EXPECT_EQ(At(canvas, 100, 72 - 22), White);
}

TEST_F(DrawingFixture, WhiteBrushWhateverThePainterHolds)
{
    const TFigure man = Posed(TFigureTypeList::StickmanSlot, FloatPoint(100, 150));
    canvas.fill(qRgb(0, 0, 255));
    QPainter painter(&canvas);
    painter.setBrush(Qt::NoBrush);
    man.Draw(painter, types, false, TPoint{}, 1);
    painter.end();
    EXPECT_EQ(At(canvas, 100, 72), White);
}

TEST_F(DrawingFixture, MarkerDiameters)
{
    struct Case {
        float scale;
        float thickness;
        int rootDiameter;
        int markerDiameter;
    };
    const Case cases[] = {
        {1, 14, 10, 10},    // 22.4 is capped at 10
        {1, 2, 10, 4},      // 3.2 is raised to 4
        {0.2f, 7, 4, 4},    // root: 2 is raised to 4
        {3, 1, 10, 5},      // root 30 capped; 4.8 rounds to 5
        {1, 0, 10, 4},      // an invisible segment keeps its marker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.thickness);
        canvas.fill(ToQColor(White));
        // A segment long enough that the two markers stay apart at every scale.
        const TFigure f = Posed(AddSegmentType(skLine, 50, c.thickness), FloatPoint(20, 100), c.scale);
        DrawHandles(f);
        // The mark's colour inside a one-pixel ring.
        const QRect root = Extent(canvas, Orange);
        EXPECT_EQ(root.width(), c.rootDiameter - 2);
        EXPECT_EQ(root.height(), c.rootDiameter - 2);
        const QRect marker = Extent(canvas, Red);
        EXPECT_EQ(marker.width(), c.markerDiameter - 2);
        EXPECT_EQ(marker.height(), c.markerDiameter - 2);
    }
}

// Each mark has a ring of black or white that stands out from its colour, so it shows on a
// figure of the mark's own colour; the ring keeps within the mark's old size.
TEST_F(DrawingFixture, HandleMarksShowOnAFigureOfTheirOwnColour)
{
    const TColor Yellow = 0x00FFFF;
    for (const auto& [color, ring] : {std::pair{Blue, White}, std::pair{Yellow, Black}}) {
        canvas.fill(ToQColor(color));
        const TFigure f = Posed(AddSegmentType(skLine, 50, 14), FloatPoint(40, 100));
        DrawHandles(f, color, color);
        EXPECT_EQ(Extent(canvas, ring), QRect(40 - 5, 100 - 5, 10, 10).united(QRect(90 - 5, 100 - 5, 10, 10)));
        EXPECT_EQ(At(canvas, 90, 100), color);
    }
}

TEST_F(DrawingFixture, StaticSegmentHasNoMarker)
{
    const TFigure f = Posed(AddSegmentType(skLine, 50, 7, true), FloatPoint(40, 100));
    DrawHandles(f);
    EXPECT_EQ(Count(canvas, Red), 0);
    EXPECT_GT(Count(canvas, Orange), 0);
}

TEST_F(DrawingFixture, EarlierSegmentMarkersLieOnTop)
{
    // Segments 0 and 1 both end near (60, 100); segment 0's marker must cover segment 1's.
    auto t = std::make_unique<TFigureType>();
    t->AddSegment(0, skLine, 20, 14, 0, false, 0);
    t->AddSegment(0, skLine, 20, 2, 0, false, 0);
    const TFigure f = Posed(types.Add(std::move(t), QStringLiteral("two")), FloatPoint(40, 100));
    DrawHandles(f);
    EXPECT_EQ(Extent(canvas, Red).width(), 8);
}

TEST_F(DrawingFixture, InvisibleSegmentsDrawNothing)
{
    const TFigure thin = Posed(AddSegmentType(skLine, 50, 0), FloatPoint(40, 100));
    Draw(thin);
    const TFigure man = Posed(TFigureTypeList::StickmanSlot, FloatPoint(100, 100));
    Draw(man, false, TPoint{}, 0);
    TFigure flat = man;
    flat.Scale = 0;
    Draw(flat);
    EXPECT_EQ(Count(canvas, White), 200 * 200);
}

TEST_F(DrawingFixture, GhostLinesAreLightGrey)
{
    const TFigure man = Posed(TFigureTypeList::StickmanSlot, FloatPoint(100, 100), 1, Red);
    Draw(man, true);
    EXPECT_EQ(Colors(canvas), (std::set<TColor>{White, GhostColor}));
}

TEST_F(DrawingFixture, OffsetBeforeZoomForLines)
{
    const TFigure bar = Posed(AddSegmentType(skLine, 20, 4), FloatPoint(30, 40));
    Draw(bar, false, TPoint{10, 20}, 2);
    // (30 + 10) x 2 = 80 to (50 + 10) x 2 = 120 on row (40 + 20) x 2 = 120, pen 8.
    EXPECT_EQ(Extent(canvas, Black), QRect(QPoint(76, 116), QPoint(123, 123)));
}

TEST_F(DrawingFixture, TinyCircleIsDotAtStartHandle)
{
    const TFigure f = Posed(AddSegmentType(skCircle, 20, 6), FloatPoint(50, 60), 0.04f);
    Draw(f, false, TPoint{}, 1);  // diameter 0.8, pen width 0.24 -> one pixel
    EXPECT_EQ(Extent(canvas, Black), QRect(50, 60, 1, 1));
}

TEST_F(DrawingFixture, SpriteStandsOnItsSegment)
{
    const TFigure f = Posed(AddSpriteType(BlockPicture()), FloatPoint(50, 50));
    Draw(f);
    // The 20 x 10 picture sits on the segment from (50, 50) to the right: columns 50..69,
    // rows 40..49; its green border is transparent, so only the blue block shows.
    EXPECT_EQ(Extent(canvas, Blue), QRect(52, 42, 16, 6));
    EXPECT_EQ(Colors(canvas), (std::set<TColor>{White, Blue}));
}

TEST_F(DrawingFixture, SpritePointingDownLiesRightOfSegment)
{
    TFigure f = Posed(AddSpriteType(BlockPicture()), FloatPoint(50, 50));
    f.RotateSegment(types, 0, HalfPi);
    Draw(f);
    // Turned a quarter clockwise: columns 50..59, rows 50..69.
    EXPECT_EQ(Extent(canvas, Blue), QRect(52, 52, 6, 16));
}

TEST_F(DrawingFixture, FlippedSpriteIsAnchoredAtEndHandle)
{
    QImage picture = BlockPicture();
    picture.setPixel(2, 2, qRgb(255, 0, 0));  // marks the picture's top-left
    TFigure f = Posed(AddSpriteType(picture), FloatPoint(50, 50));
    f.Flip(types);  // the segment now points left, to (30, 50)
    Draw(f);
    EXPECT_EQ(Extent(canvas, Blue) | Extent(canvas, Red), QRect(32, 42, 16, 6));
    EXPECT_EQ(At(canvas, 47, 42), Red);  // mirrored: the mark is on the right
}

TEST_F(DrawingFixture, GhostSpriteKeepsTransparency)
{
    const TFigure f = Posed(AddSpriteType(BlockPicture()), FloatPoint(50, 50));
    canvas.fill(qRgb(255, 0, 255));
    Draw(f, true);
    // Blue: 0.11 x 255 = 28.05, (28.05 - 128) x 0.2 + 128 = 108.01, x 1.6 = 172.8 -> grey 173;
    // the border stays see-through.
    const QRect block = Extent(canvas, 0xADADAD);
    EXPECT_EQ(block, QRect(52, 42, 16, 6));
    EXPECT_EQ(Count(canvas, 0xFF00FF), 200 * 200 - 16 * 6);
}

// The editor draws each figure into a bitmap of exactly its bounds, so nothing drawn may
// fall outside them.
TEST_F(DrawingFixture, DrawingStaysInsideBounds)
{
    const int sprite = AddSpriteType(BlockPicture());
    for (int slot : {int(TFigureTypeList::StickmanSlot), sprite}) {
        for (float scale : {1.0f, 1.5f, 2.5f}) {
            for (double turn : {0.0, 0.4, 2.0, 4.0}) {
                SCOPED_TRACE(testing::Message() << "slot " << slot << " scale " << scale << " turn " << turn);
                canvas = WhiteCanvas(600, 600);
                TFigure f = Posed(slot, FloatPoint(300, 300), scale);
                f.RotateSegment(types, 0, turn);
                if (turn > 1)
                    f.Flip(types);
                Draw(f);
                DrawHandles(f);
                const QRect painted = ExtentWhere(canvas, [](TColor c) { return c != White; });
                ASSERT_FALSE(painted.isEmpty());
                const QRect bounds(QPoint(f.Bounds().Left, f.Bounds().Top), QPoint(f.Bounds().Right - 1, f.Bounds().Bottom - 1));
                EXPECT_TRUE(bounds.contains(painted)) << painted.left() << "," << painted.top() << " "
                                                      << painted.right() << "," << painted.bottom();
            }
        }
    }
}
