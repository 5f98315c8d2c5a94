/*
 * Benchmarks TImageArray::RenderRotated on a seeded 200 x 200 noise sprite, once at angle 0.3 and
 * once at angle 0, both at scale 1.5. A third benchmark draws one Stickman and then its handle
 * markers into a bitmap the size of its bounds. The two render benchmarks report destination
 * pixels per second, taken from the size of the image that the last call left in `out`.
 */
#include "figure/Figure.h"
#include "figure/FigureDrawing.h"
#include "figure/FigureTypeList.h"
#include "figure/ImageArray.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <random>

namespace {

TImageArray NoiseSprite(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    // The fixed seed gives every run the same sprite, and OR-ing with 0xFF000000 makes each random
    // QRgb fully opaque.
    std::mt19937 rng(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, rng() | 0xFF000000u);
    TImageArray image;
    image.LoadFromBitmap(picture);
    return image;
}

void CountDestinationPixels(benchmark::State& state, const QImage& out)
{
    // The count is width × height × iterations, and kIsRate divides it by the run's time; for
    // example, 1,000 iterations into a 300 x 300 image count 90,000,000 pixels.
    state.counters["dest_pixels_per_s"] = benchmark::Counter(
        static_cast<double>(out.width()) * out.height() * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

}  // namespace

// A 200 x 200 sprite turned by 0.3 and scaled by 1.5 (the rotating path).
static void BM_RenderRotated(benchmark::State& state)
{
    const TImageArray image = NoiseSprite(200, 200);
    QImage out;
    for (auto _ : state) {
        image.RenderRotated(out, TPoint{0, 0}, 0.3, 1.5f, false);
        benchmark::DoNotOptimize(out.constBits());
    }
    // This is counted after the loop, so it uses the size that the final RenderRotated call gave
    // `out`.
    CountDestinationPixels(state, out);
}
BENCHMARK(BM_RenderRotated)->Unit(benchmark::kMicrosecond);

// The same sprite at angle 0 (the scaling path).
static void BM_RenderScaled(benchmark::State& state)
{
    const TImageArray image = NoiseSprite(200, 200);
    QImage out;
    for (auto _ : state) {
        image.RenderRotated(out, TPoint{0, 0}, 0.0, 1.5f, false);
        benchmark::DoNotOptimize(out.constBits());
    }
    CountDestinationPixels(state, out);
}
BENCHMARK(BM_RenderScaled)->Unit(benchmark::kMicrosecond);

// What the editor does for one figure on every mouse move: a Stickman and its handle markers
// drawn into a bitmap of its own bounds.
static void BM_DrawStickmanWithHandles(benchmark::State& state)
{
    const TFigureTypeList types;
    TFigure figure;
    figure.SetFigureType(types, TFigureTypeList::StickmanSlot);
    figure.MoveBy(FloatPoint(200, 200));
    // The bitmap is sized after MoveBy, so it matches the figure's bounds at (200, 200).
    QImage bitmap(figure.Bounds().Width(), figure.Bounds().Height(), QImage::Format_RGB32);
    // Negating the bounds' top-left corner puts that corner at pixel (0, 0) of the bitmap.
    const TPoint offset{-figure.Bounds().Left, -figure.Bounds().Top};
    for (auto _ : state) {
        // The bitmap is refilled on each iteration, so every draw starts from the same pixels.
        bitmap.fill(0xFF00FF00u);
        QPainter painter(&bitmap);
        figure.Draw(painter, types, false, offset, 1);
        // Draw takes the offset as an argument, but DrawHandles does not, so the painter is
        // shifted to put the handles over the drawn figure.
        painter.translate(offset.X, offset.Y);
        figure.DrawHandles(painter, types, 0x0000FF, 0x0088FF);
        painter.end();
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_DrawStickmanWithHandles)->Unit(benchmark::kMicrosecond);
