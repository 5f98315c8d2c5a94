// The canvas as the control shows it at a zoom: painting only the part that shows a changed area
// must give the pixels a paint of the whole control gives, and touch nothing else.
#include "windows/CanvasView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A small canvas in which neighbouring pixels differ, so a pixel taken from the wrong place shows.
QImage PatternCanvas(int seed)
{
    QImage canvas(23, 17, QImage::Format_RGB32);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            canvas.setPixel(x, y, qRgb((x * 11 + seed) & 0xFF, (y * 15 + seed * 3) & 0xFF, (x * 7 + y * 13) & 0xFF));
    return canvas;
}

QSize ShownSize(const QImage& canvas, double zoom)
{
    return QSize(static_cast<int>(std::floor(canvas.width() * zoom)),
                 static_cast<int>(std::floor(canvas.height() * zoom)));
}

// The whole control painted at once.
QImage PaintedWhole(const QImage& canvas, double zoom)
{
    QImage shown(ShownSize(canvas, zoom), QImage::Format_RGB32);
    shown.fill(Qt::magenta);
    QPainter painter(&shown);
    TCanvasView::PaintCanvas(painter, canvas, QRegion(shown.rect()), zoom);
    return shown;
}

int DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

}  // namespace

TEST(CanvasViewPaint, WholeZoomsShowEveryCanvasPixelAsASolidSquare)
{
    const QImage canvas = PatternCanvas(0);
    for (const int factor : {2, 3, 4, 8}) {
        const QImage expected = canvas.scaled(canvas.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_EQ(DifferingPixels(PaintedWhole(canvas, factor), expected), 0) << factor;
    }
    EXPECT_EQ(DifferingPixels(PaintedWhole(canvas, 1.0), canvas), 0);
}

// The view paints the area showing the changed canvas pixels with the new canvas: inside that
// area the new picture must appear exactly, outside it the old one must stay.
TEST(CanvasViewPaint, PaintingTheChangedAreaMatchesAWholePaintAndStaysInside)
{
    const QImage before = PatternCanvas(0);
    const QImage after = PatternCanvas(101);
    const struct {
        const char* Name;
        QRegion Changed;
    } cases[] = {
        {"inside", QRegion(5, 4, 6, 5)},
        {"one pixel", QRegion(11, 8, 1, 1)},
        {"top left corner", QRegion(0, 0, 3, 2)},
        {"bottom right corner", QRegion(20, 14, 3, 3)},
        {"right edge, tall", QRegion(22, 0, 1, 17)},
        {"whole canvas", QRegion(0, 0, 23, 17)},
        {"two areas far apart", QRegion(1, 1, 4, 3) + QRegion(17, 12, 5, 4)},
        {"two overlapping areas", QRegion(3, 3, 8, 6) + QRegion(7, 6, 8, 6)},
    };
    for (const double zoom : {1.0, 1.5, 2.0, 3.0, 4.0}) {
        const QImage oldShown = PaintedWhole(before, zoom);
        const QImage newShown = PaintedWhole(after, zoom);
        for (const auto& [name, changed] : cases) {
            SCOPED_TRACE(testing::Message() << name << " at " << zoom * 100 << " %");
            const QRegion area = TCanvasView::ViewArea(changed, zoom).intersected(QRegion(oldShown.rect()));
            // Every control pixel showing a changed canvas pixel (sampled at its centre) is inside.
            int missed = 0;
            for (int y = 0; y < oldShown.height(); ++y)
                for (int x = 0; x < oldShown.width(); ++x) {
                    const QPoint source(static_cast<int>((x + 0.5) / zoom), static_cast<int>((y + 0.5) / zoom));
                    missed += changed.contains(source) && !area.contains(QPoint(x, y));
                }
            EXPECT_EQ(missed, 0);

            QImage shown = oldShown;
            {
                QPainter painter(&shown);
                TCanvasView::PaintCanvas(painter, after, area, zoom);
            }
            int wrong = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QImage& expected = area.contains(QPoint(x, y)) ? newShown : oldShown;
                    wrong += shown.pixel(x, y) != expected.pixel(x, y);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// An expose after scrolling or uncovering the window cuts through the squares of canvas pixels.
TEST(CanvasViewPaint, AnExposedAreaCuttingThroughSquaresIsPaintedAsTheWholeIs)
{
    const QImage canvas = PatternCanvas(7);
    const QRect areas[] = {QRect(5, 3, 7, 9), QRect(1, 1, 1, 1), QRect(13, 2, 2, 30), QRect(60, 40, 50, 50)};
    for (const double zoom : {1.5, 2.0, 3.0, 4.0}) {
        const QImage whole = PaintedWhole(canvas, zoom);
        for (const QRect& area : areas) {
            SCOPED_TRACE(testing::Message() << area.x() << "," << area.y() << " at " << zoom * 100 << " %");
            QImage shown(whole.size(), QImage::Format_RGB32);
            shown.fill(Qt::magenta);
            {
                QPainter painter(&shown);
                TCanvasView::PaintCanvas(painter, canvas, area.intersected(shown.rect()), zoom);
            }
            int wrong = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    const QRgb expected = area.contains(x, y) ? whole.pixel(x, y) : QColor(Qt::magenta).rgb();
                    wrong += shown.pixel(x, y) != expected;
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}
