#include "GIFTestSupport.h"

#include "gif/GIFImage.h"

#include <gtest/gtest.h>

namespace {

QImage Filled(int width, int height, QRgb color)
{
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(color);
    return bitmap;
}

// Paints pixels 0, 1, 2 ... of a bitmap with the colours given, `count` pixels each.
QImage Painted(int width, int height, const std::vector<std::pair<QRgb, int>>& runs)
{
    QImage bitmap = Filled(width, height, qRgb(0, 0, 0));
    int i = 0;
    for (const auto& [color, count] : runs)
        for (int k = 0; k < count; ++k, ++i)
            bitmap.setPixel(i % width, i / width, color);
    return bitmap;
}

TGIFColor Cube(int r, int g, int b)
{
    return {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)};
}

QRgb CubeRgb(int r, int g, int b)
{
    return qRgb(51 * r, 51 * g, 51 * b);
}

TGIFColor ColorAt(const TGIFImage& image, int frame, int x, int y)
{
    const TGIFSubImage& f = image.Frame(frame);
    return f.ActiveColorMap().Color(f.ScanLine(y)[x]);
}

void AddExportFrame(TGIFImage& image, const QImage& bitmap, uint16_t delay)
{
    const int index = image.AppendFrame(bitmap);
    if (index == 0)
        image.Frame(0).AddLoopExtension(0);
    image.Frame(index).AddGraphicControl().Delay = delay;
}

} // namespace

TEST(GIFOptimizer, UnifiedTableHoldsTheUsedColoursMostUsedFirst)
{
    const QRgb a = CubeRgb(5, 0, 0), b = CubeRgb(0, 5, 0), c = CubeRgb(0, 0, 5);
    const QRgb d = CubeRgb(1, 1, 1), e = CubeRgb(2, 2, 2), f = CubeRgb(3, 3, 3);
    TGIFImage image;
    image.AppendFrame(Painted(4, 4, {{a, 8}, {b, 5}, {c, 3}}));
    image.AppendFrame(Painted(4, 4, {{a, 1}, {b, 2}, {d, 6}, {e, 4}, {f, 3}}));
    image.UnifyColorTables();

    // Totals a 9, b 7, d 6, e 4, then c and f with 3 each in the order the tables list them.
    const std::vector<TGIFColor> expected = {Cube(5, 0, 0), Cube(0, 5, 0), Cube(1, 1, 1),
                                             Cube(2, 2, 2), Cube(0, 0, 5), Cube(3, 3, 3)};
    EXPECT_EQ(image.GlobalColorMap().Colors(), expected);
    EXPECT_TRUE(image.GlobalColorMap().Sorted);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(image.Frame(i).ColorMap.Empty());
    EXPECT_EQ(ColorAt(image, 0, 3, 3), Cube(0, 0, 5));
    EXPECT_EQ(ColorAt(image, 1, 3, 3), Cube(3, 3, 3));
    EXPECT_EQ(ColorAt(image, 1, 0, 0), Cube(5, 0, 0));

    // The same input gives the same bytes.
    TGIFImage again;
    again.AppendFrame(Painted(4, 4, {{a, 8}, {b, 5}, {c, 3}}));
    again.AppendFrame(Painted(4, 4, {{a, 1}, {b, 2}, {d, 6}, {e, 4}, {f, 3}}));
    again.UnifyColorTables();
    EXPECT_EQ(again.SaveToBytes(), image.SaveToBytes());
}

TEST(GIFOptimizer, ColoursBeyondTheLimitTakeTheNearestKeptColour)
{
    TGIFImage image;
    std::vector<TGIFColor> colors;
    for (int i = 0; i < 254; ++i)
        colors.push_back({0, uint8_t(i), 7});
    colors.push_back({0, 0, 245});
    colors.push_back({240, 0, 0});
    std::vector<uint8_t> pixels(512);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i % 256);
    AddFrame(image, 32, 16, pixels, colors);
    AddFrame(image, 1, 1, {0}, {{250, 0, 0}});
    image.UnifyColorTables();
    EXPECT_EQ(image.GlobalColorMap().ColorCount(), 256);
    // Red stays red: the distance is the sum of the absolute channel differences.
    EXPECT_EQ(ColorAt(image, 1, 0, 0), (TGIFColor{240, 0, 0}));
}

TEST(GIFOptimizer, UnusedTransparencyIsSwitchedOff)
{
    TGIFImage image;
    TGIFSubImage& frame = AddFrame(image, 2, 1, {0, 1}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    TGIFGraphicControlExtension& control = frame.AddGraphicControl();
    control.SetTransparentFlag(true);
    control.SetTransparentIndex(2);
    image.UnifyColorTables();
    EXPECT_FALSE(frame.Transparent());
    EXPECT_EQ(frame.TransparentIndex(), 0);
    EXPECT_EQ(image.GlobalColorMap().ColorCount(), 2);
}

TEST(GIFOptimizer, MergedFramesShareOneTransparentEntry)
{
    TGIFImage image;
    AddExportFrame(image, Painted(4, 1, {{CubeRgb(1, 0, 0), 4}}), 10);
    AddExportFrame(image, Painted(4, 1, {{CubeRgb(1, 0, 0), 2}, {CubeRgb(2, 0, 0), 2}}), 10);
    AddExportFrame(image, Painted(4, 1, {{CubeRgb(3, 0, 0), 1}, {CubeRgb(1, 0, 0), 1}, {CubeRgb(2, 0, 0), 2}}), 10);
    image.UnifyColorTables();
    image.ApplyFrameOptimizations(foMerge);

    ASSERT_EQ(image.FrameCount(), 3);
    EXPECT_FALSE(image.Frame(0).Transparent());
    ASSERT_TRUE(image.Frame(1).Transparent());
    ASSERT_TRUE(image.Frame(2).Transparent());
    const int t = image.Frame(1).TransparentIndex();
    EXPECT_EQ(image.Frame(2).TransparentIndex(), t);
    // Three colours and one black transparent entry, added once; the table is no longer sorted.
    EXPECT_EQ(image.GlobalColorMap().ColorCount(), 4);
    EXPECT_EQ(t, 3);
    EXPECT_EQ(image.GlobalColorMap().Color(t), TGIFColor{});
    EXPECT_FALSE(image.GlobalColorMap().Sorted);
    const uint8_t* second = image.Frame(1).Pixels();
    EXPECT_EQ(second[0], t);
    EXPECT_EQ(second[1], t);
    EXPECT_NE(second[2], t);
    const uint8_t* third = image.Frame(2).Pixels();
    EXPECT_NE(third[0], t);
    EXPECT_EQ(third[1], t);
    EXPECT_EQ(third[2], t);
    EXPECT_EQ(third[3], t);
}

TEST(GIFOptimizer, CropKeepsTheChangedRectangle)
{
    TGIFImage image;
    QImage changed = Filled(40, 50, qRgb(255, 255, 255));
    for (int y = 20; y < 40; ++y)
        for (int x = 10; x < 30; ++x)
            if (x == 10 || x == 29 || y == 20 || y == 39)
                changed.setPixel(x, y, qRgb(0, 0, 0));
    AddExportFrame(image, Filled(40, 50, qRgb(255, 255, 255)), 5);
    AddExportFrame(image, changed, 5);
    image.UnifyColorTables();
    image.ApplyFrameOptimizations(foMerge | foCrop);

    ASSERT_EQ(image.FrameCount(), 2);
    const TGIFSubImage& frame = image.Frame(1);
    EXPECT_EQ(frame.Left(), 10);
    EXPECT_EQ(frame.Top(), 20);
    EXPECT_EQ(frame.Width(), 20);
    EXPECT_EQ(frame.Height(), 20);
    EXPECT_EQ(ColorAt(image, 1, 0, 0), TGIFColor{});
    EXPECT_EQ(frame.ScanLine(5)[5], frame.TransparentIndex()); // unchanged inside
    EXPECT_EQ(image.Header.Width, 40);
    EXPECT_EQ(image.Header.Height, 50);
    // Frame 0 is never touched.
    EXPECT_EQ(image.Frame(0).Width(), 40);
    EXPECT_FALSE(image.Frame(0).Transparent());
}

TEST(GIFOptimizer, DroppedFramesGiveTheirDelayToThePreviousFrame)
{
    struct Case {
        const char* name;
        std::vector<QRgb> frameColors;
        std::vector<uint16_t> delays;
        std::vector<uint16_t> expectedDelays;
    };
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    const Case cases[] = {
        // Frame 1 shares pixels with frame 0, so it is transparent itself.
        {"duplicate of a transparent frame", {white, 0, 0}, {7, 21, 14}, {7, 35}},
        // The duplicate of frame 0 keeps the animation's length too.
        {"duplicate of frame 0", {white, white, 0}, {7, 21, 14}, {28, 14}},
        {"sum saturates", {white, white}, {60000, 60000}, {65535}},
    };
    for (const Case& c : cases) {
        TGIFImage image;
        for (size_t i = 0; i < c.frameColors.size(); ++i) {
            QImage bitmap = Filled(4, 4, white);
            if (c.frameColors[i] == 0)
                bitmap.setPixel(1, 1, black); // frames 1 and 2 of the first case
            AddExportFrame(image, bitmap, c.delays[i]);
        }
        image.UnifyColorTables();
        image.ApplyFrameOptimizations(foMerge | foCrop);
        std::vector<uint16_t> delays;
        for (int i = 0; i < image.FrameCount(); ++i)
            delays.push_back(image.Frame(i).Delay());
        EXPECT_EQ(delays, c.expectedDelays) << c.name;
        EXPECT_EQ(image.Frame(0).Extensions().size(), 2u) << c.name; // loop block kept
    }
}

TEST(GIFOptimizer, FullLocalTablesCannotTakeTransparency)
{
    TGIFImage image;
    AddExportFrame(image, Filled(3, 3, qRgb(0, 0, 0)), 1);
    AddExportFrame(image, Filled(3, 3, qRgb(0, 0, 0)), 1);
    const QByteArray before = image.SaveToBytes();
    image.ApplyFrameOptimizations(foMerge | foCrop);
    EXPECT_EQ(image.SaveToBytes(), before);
    EXPECT_FALSE(image.Frame(1).Transparent());
}

TEST(GIFOptimizer, SingleFrameIsOnlyUnified)
{
    TGIFImage image;
    AddExportFrame(image, Painted(2, 2, {{qRgb(255, 0, 0), 3}, {qRgb(0, 0, 255), 1}}), 4);
    image.UnifyColorTables();
    image.ApplyFrameOptimizations(foMerge | foCrop);
    ASSERT_EQ(image.FrameCount(), 1);
    EXPECT_EQ(image.GlobalColorMap().Colors(), (std::vector<TGIFColor>{{255, 0, 0}, {0, 0, 255}}));
    EXPECT_TRUE(image.GlobalColorMap().Sorted);
    EXPECT_FALSE(image.Frame(0).Transparent());
    EXPECT_EQ(image.Frame(0).Width(), 2);
}

TEST(GIFOptimizer, RestoreToPreviousFramesAreSkippedWhenMerging)
{
    TGIFImage image;
    const std::vector<TGIFColor> table = {{0, 0, 0}, {9, 9, 9}, {200, 0, 0}};
    AddFrame(image, 2, 1, {0, 1}, table);
    AddFrame(image, 2, 1, {2, 2}, table).AddGraphicControl().SetDisposal(3);
    AddFrame(image, 2, 1, {0, 2}, table);
    image.UnifyColorTables();
    image.ApplyFrameOptimizations(foMerge);
    // Frame 2 is compared with frame 0: its first pixel is unchanged, its second is not.
    const TGIFSubImage& last = image.Frame(2);
    ASSERT_TRUE(last.Transparent());
    EXPECT_EQ(last.Pixels()[0], last.TransparentIndex());
    EXPECT_NE(last.Pixels()[1], last.TransparentIndex());
}

TEST(GIFOptimizer, MergeComparesColoursAcrossDifferentTables)
{
    // No unification: each frame keeps a small local table, the same colours at other indices.
    TGIFImage image;
    AddFrame(image, 3, 1, {0, 1, 2}, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}});
    AddFrame(image, 3, 1, {2, 0, 0}, {{20, 20, 20}, {99, 0, 0}, {10, 10, 10}});
    image.ApplyFrameOptimizations(foMerge);
    const TGIFSubImage& second = image.Frame(1);
    ASSERT_TRUE(second.Transparent());
    EXPECT_EQ(second.TransparentIndex(), 3); // black appended to its own table
    EXPECT_EQ(second.ColorMap.ColorCount(), 4);
    EXPECT_EQ(std::vector<uint8_t>(second.Pixels(), second.Pixels() + 3), (std::vector<uint8_t>{3, 3, 0}));
}

TEST(GIFOptimizer, MergeAfterEachDisposalMasksOnlyWhatStaysOnScreen)
{
    // Frame 2 repeats frame 0; frame 1 in between changes one pixel and is disposed of as the
    // case says. What frame 2 may leave transparent depends on what remains after frame 1.
    struct Case {
        int disposal;
        std::vector<bool> masked;  // frame 2's pixels that become transparent
    };
    const Case cases[] = {
        {0, {true, false}},  // frame 1 stays: its changed pixel differs
        {1, {true, false}},
        {2, {false, false}},  // frame 1's area is cleared to the background: nothing can be kept
        {3, {true, true}},    // frame 0 is restored: frame 2 equals it
    };
    const std::vector<TGIFColor> table = {{0, 0, 0}, {9, 9, 9}, {200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposal " << c.disposal);
        TGIFImage image;
        AddFrame(image, 2, 1, {0, 1}, table);
        AddFrame(image, 2, 1, {0, 2}, table).AddGraphicControl().SetDisposal(c.disposal);
        AddFrame(image, 2, 1, {0, 1}, table);
        image.UnifyColorTables();
        image.ApplyFrameOptimizations(foMerge);

        const TGIFSubImage& middle = image.Frame(1);
        ASSERT_TRUE(middle.Transparent());
        EXPECT_EQ(middle.Pixels()[0], middle.TransparentIndex());
        EXPECT_NE(middle.Pixels()[1], middle.TransparentIndex());

        const TGIFSubImage& last = image.Frame(2);
        const bool anyMasked = c.masked[0] || c.masked[1];
        ASSERT_EQ(last.Transparent(), anyMasked);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(anyMasked && last.Pixels()[i] == last.TransparentIndex(), c.masked[i]) << "pixel " << i;
            if (!c.masked[i]) {
                EXPECT_EQ(ColorAt(image, 2, int(i), 0), table[i]) << "pixel " << i;
            }
        }
    }
}

TEST(GIFOptimizer, AChangeOnAnyEdgeKeepsItsFrameCroppedToThatPixel)
{
    // Frame 1 differs from frame 0 in one pixel only: after merge and crop it is that pixel,
    // wherever on the frame's border or inside it lies.
    const QPoint changes[] = {{0, 0}, {3, 0}, {5, 0}, {0, 2}, {5, 2}, {0, 3}, {2, 3}, {5, 3}, {2, 1}};
    const std::vector<TGIFColor> table = {{10, 10, 10}, {240, 0, 0}};
    for (const QPoint at : changes) {
        SCOPED_TRACE(testing::Message() << "change at " << at.x() << ", " << at.y());
        std::vector<uint8_t> changed(6 * 4, 0);
        changed[size_t(at.y() * 6 + at.x())] = 1;
        TGIFImage image;
        AddFrame(image, 6, 4, std::vector<uint8_t>(6 * 4, 0), table);
        AddFrame(image, 6, 4, changed, table);
        image.UnifyColorTables();
        image.ApplyFrameOptimizations(foMerge | foCrop);

        ASSERT_EQ(image.FrameCount(), 2);
        const TGIFSubImage& frame = image.Frame(1);
        EXPECT_EQ(QRect(frame.Left(), frame.Top(), frame.Width(), frame.Height()), QRect(at, QSize(1, 1)));
        EXPECT_EQ(ColorAt(image, 1, 0, 0), table[1]);
    }
}

TEST(GIFOptimizer, TwoHundredFiftySixColoursAndTransparencyFitInOneTable)
{
    // Frame 0 uses 256 different colours; frame 1 shows only its transparent entry. The unified
    // table keeps 255 colours and the transparent entry: 256 in all, the transparent one last.
    std::vector<TGIFColor> colors;
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 256; ++i) {
        colors.push_back({uint8_t(i), uint8_t(i % 7 * 30), uint8_t(255 - i)});
        pixels.push_back(uint8_t(i));
    }
    TGIFImage image;
    AddFrame(image, 16, 16, pixels, colors);
    TGIFSubImage& clear = AddFrame(image, 2, 1, {1, 1}, {{50, 60, 70}, {80, 90, 100}});
    TGIFGraphicControlExtension& control = clear.AddGraphicControl();
    control.SetTransparentFlag(true);
    control.SetTransparentIndex(1);
    image.UnifyColorTables();

    const TGIFColorMap& table = image.GlobalColorMap();
    ASSERT_EQ(table.ColorCount(), 256);
    ASSERT_TRUE(clear.Transparent());
    EXPECT_EQ(clear.TransparentIndex(), 255);
    EXPECT_EQ(table.Color(255), TGIFColor{});
    EXPECT_EQ(clear.Pixels()[0], 255);
    EXPECT_EQ(clear.Pixels()[1], 255);
    // No colour of frame 0 turns into the transparent entry; all but one keep their colour.
    int moved = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t pixel = image.Frame(0).Pixels()[i];
        ASSERT_LT(pixel, 255) << i;
        moved += table.Color(pixel) == colors[size_t(i)] ? 0 : 1;
    }
    EXPECT_EQ(moved, 1);
}
