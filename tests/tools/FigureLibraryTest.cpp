#include "FigureLibrary.h"

#include "figure/Figure.h"
#include "figure/FigureTypeList.h"
#include "project/Project.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

const QString LibraryFolder = QStringLiteral(KELTO_FIGURE_LIBRARY_DIR);
constexpr int CanvasWidth = TProject::DefaultWidth;
constexpr int CanvasHeight = TProject::DefaultHeight;

TEST(FigureLibrary, FolderHoldsEveryFigureOfTheLibraryAndNothingElse)
{
    QStringList expected;
    for (const TLibraryFigure& figure : FigureLibrary())
        expected << figure.FileName;
    expected.sort();
    QStringList found = QDir(LibraryFolder).entryList({QStringLiteral("*.stk")}, QDir::Files);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_GE(found.size(), 8);
}

// One library figure, loaded from its file into slot 2 of a type list and placed where the
// editor puts a new figure: its root in the middle of the default canvas.
class LibraryFigureTest : public ::testing::TestWithParam<TLibraryFigure> {
protected:
    void SetUp() override
    {
        auto type = std::make_unique<TFigureType>();
        type->LoadFromFile(QDir(LibraryFolder).filePath(GetParam().FileName));
        slot = types.Add(std::move(type), GetParam().FileName);
        figure.SetFigureType(types, static_cast<uint8_t>(slot));
        figure.MoveBy(FloatPoint(CanvasWidth / 2, CanvasHeight / 2));
    }

    const TFigureType& Type() const { return types.Type(slot); }

    // Draws the figure with its handles as the editor does, by the pixel rules or smooth, and
    // returns the smallest rectangle holding every pixel that is not white, in TRect's
    // inclusive-exclusive terms.
    TRect DrawnExtent(bool smooth) const
    {
        QImage canvas(CanvasWidth, CanvasHeight, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setBrush(Qt::white);
            if (smooth) {
                figure.DrawSmooth(painter, types, false, 1.0, 0xC0C0C0);
                figure.DrawHandlesSmooth(painter, types, 0x0000FF, 0x0088FF, 1.0);
            } else {
                figure.Draw(painter, types, false, TPoint{}, 1.0f);
                figure.DrawHandles(painter, types, 0x0000FF, 0x0088FF);
            }
        }
        TRect extent{CanvasWidth, CanvasHeight, 0, 0};
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (canvas.pixel(x, y) != qRgb(255, 255, 255)) {
                    extent.Left = std::min(extent.Left, x);
                    extent.Top = std::min(extent.Top, y);
                    extent.Right = std::max(extent.Right, x + 1);
                    extent.Bottom = std::max(extent.Bottom, y + 1);
                }
        return extent;
    }

    // The drawing is there, inside the figure's bounds (which the editor redraws by; smooth
    // edges may blend into one pixel more), and the bounds fit the canvas. Fills, tufts and
    // coloured heads count: a part drawn outside would leave a trail behind a drag.
    void ExpectDrawnInsideBounds(const char* when) const
    {
        SCOPED_TRACE(when);
        const TRect& b = figure.Bounds();
        for (const bool smooth : {false, true}) {
            SCOPED_TRACE(smooth ? "smooth" : "pixel rules");
            const int blend = smooth ? 1 : 0;
            const TRect drawn = DrawnExtent(smooth);
            EXPECT_GE(drawn.Width(), 20);
            EXPECT_GE(drawn.Height(), 20);
            EXPECT_GE(drawn.Left, b.Left - blend);
            EXPECT_GE(drawn.Top, b.Top - blend);
            EXPECT_LE(drawn.Right, b.Right + 1 + blend);
            EXPECT_LE(drawn.Bottom, b.Bottom + 1 + blend);
        }
        EXPECT_GE(b.Left, 0);
        EXPECT_GE(b.Top, 0);
        EXPECT_LE(b.Right, CanvasWidth);
        EXPECT_LE(b.Bottom, CanvasHeight);
    }

    void ExpectSegmentsKeepTheirLengths() const
    {
        for (int i = 0; i < Type().SegmentCount; ++i) {
            const TSegmentStruct& seg = Type().Segments[static_cast<size_t>(i)];
            const TFloatPoint s = figure.Points()[seg.StartHandle];
            const TFloatPoint e = figure.Points()[seg.EndHandle];
            EXPECT_NEAR(std::hypot(e.X - s.X, e.Y - s.Y), seg.Length * figure.Scale, 0.01) << "segment " << i;
        }
    }

    TFigureTypeList types;
    int slot = 0;
    TFigure figure;
};

TEST_P(LibraryFigureTest, DrawsInsideItsBoundsOnTheCanvas)
{
    ExpectDrawnInsideBounds("default pose");
}

// A handle hidden under a later one, or under the root, could never be dragged.
TEST_P(LibraryFigureTest, EveryHandleAndTheRootCanBeGrabbed)
{
    int posable = 0;
    for (int i = 0; i < Type().SegmentCount; ++i) {
        const TSegmentStruct& seg = Type().Segments[static_cast<size_t>(i)];
        if (seg.Static)
            continue;
        ++posable;
        const TFloatPoint end = figure.Points()[seg.EndHandle];
        EXPECT_EQ(figure.HandleAt(types, TPoint{Round(end.X), Round(end.Y)}), i) << "segment " << i;
    }
    EXPECT_GE(posable, 1);
    const TFloatPoint root = figure.Points()[0];
    EXPECT_EQ(figure.HandleAt(types, TPoint{Round(root.X), Round(root.Y)}), TFigure::RootHandle);
}

// Every posable part turned a little, then the figure mirrored and halved: it holds together
// and still draws inside its bounds.
TEST_P(LibraryFigureTest, PosesFlipsAndScalesInOnePiece)
{
    for (int i = 0; i < Type().SegmentCount; ++i) {
        const TSegmentStruct& seg = Type().Segments[static_cast<size_t>(i)];
        if (seg.Static)
            continue;
        const TFloatPoint start = figure.Points()[seg.StartHandle];
        figure.DragSegmentEnd(types, i, PolarPoint(start, seg.Length, figure.Angles[static_cast<size_t>(i)] + 0.3));
    }
    ExpectSegmentsKeepTheirLengths();
    ExpectDrawnInsideBounds("posed");
    figure.Flip(types);
    ExpectSegmentsKeepTheirLengths();
    ExpectDrawnInsideBounds("flipped");
    figure.SetScale(types, 0.5f);
    ExpectSegmentsKeepTheirLengths();
    ExpectDrawnInsideBounds("half size");
}

INSTANTIATE_TEST_SUITE_P(EveryFigure, LibraryFigureTest, ::testing::ValuesIn(FigureLibrary()),
                         [](const ::testing::TestParamInfo<TLibraryFigure>& info) {
                             return info.param.FileName.section(QLatin1Char('.'), 0, 0).toStdString();
                         });

}  // namespace
