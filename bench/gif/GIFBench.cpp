// GIF codec speed, with giflib as the peer on the same frames in the same run.
#include "gif/GIFColorReduction.h"
#include "gif/GIFImage.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstring>
#include <random>

namespace {

// These sizes are used for every frame, the index buffers, giflib's screen and image descriptors,
// and PixelRate.
constexpr int Width = 505;
constexpr int Height = 425;

// White canvas with black stick figures (lines and head circles) and a little colour.
QImage FigureBitmap(int step)
{
    QImage bitmap(Width, Height, QImage::Format_RGB32);
    bitmap.fill(qRgb(255, 255, 255));
    // Each dot paints a 3 x 3 square clipped to the canvas, so strokes near an edge stay inside
    // the image.
    auto dot = [&](int x, int y, QRgb color) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && x + dx < Width && y + dy >= 0 && y + dy < Height)
                    bitmap.setPixel(x + dx, y + dy, color);
    };
    for (int figure = 0; figure < 4; ++figure) {
        // The step moves each figure right by step % 40 pixels; for example, step 45 puts the
        // first figure's centre at x 65.
        const int cx = 60 + figure * 110 + step % 40, top = 80 + figure * 10;
        // Only the fourth figure is red and the rest are black, so a figure frame holds just three
        // colours.
        const QRgb color = figure == 3 ? qRgb(200, 40, 40) : qRgb(0, 0, 0);
        for (int a = 0; a < 120; ++a) {
            const double t = a * 6.2831853 / 120;
            dot(cx + int(20 * std::cos(t)), top + int(20 * std::sin(t)), color); // head
        }
        for (int y = top + 20; y < top + 120; ++y)
            dot(cx, y, color); // body
        for (int k = 0; k < 80; ++k) {
            dot(cx - k / 2, top + 120 + k, color); // legs
            // The step % 7 and step % 5 terms change the right leg and arm from one step to the
            // next.
            dot(cx + k / 2 - (step % 7), top + 120 + k, color);
            dot(cx - k / 2, top + 50 + k / 3, color); // arms
            dot(cx + k / 2, top + 50 - k / 4 + step % 5, color);
        }
    }
    return bitmap;
}

QImage NoiseBitmap(uint32_t seed)
{
    std::mt19937 rng(seed);
    QImage bitmap(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap.scanLine(y));
        for (int x = 0; x < Width; ++x)
            row[x] = rng() | 0xFF000000u;
    }
    return bitmap;
}

QImage Content(int kind)
{
    // Kind 0 gives figures and any other kind gives noise, matching the Arg(0) and Arg(1) runs
    // below.
    return kind == 0 ? FigureBitmap(0) : NoiseBitmap(1);
}

const char* ContentName(int kind)
{
    return kind == 0 ? "figures" : "noise";
}

// One reduced frame (256-entry cube table) as our model holds it.
struct ReducedFrame {
    std::vector<uint8_t> pixels;
    std::vector<TGIFColor> colors;
};

ReducedFrame Reduced(int kind)
{
    // The bitmap goes through TGIFImage's own reduction, and then frame 0's index pixels and
    // colour map are copied out, so both encoders get identical input.
    TGIFImage image;
    image.AppendFrame(Content(kind));
    const TGIFSubImage& frame = image.Frame(0);
    return {std::vector<uint8_t>(frame.Pixels(), frame.Pixels() + frame.PixelCount()), frame.ColorMap.Colors()};
}

QByteArray OurFile(const ReducedFrame& frame)
{
    TGIFImage image;
    // The sub-image is sized to the full canvas before the copy, so its pixel buffer matches the
    // Width × Height indices from Reduced.
    auto sub = std::make_unique<TGIFSubImage>(&image);
    sub->SetBounds(0, 0, Width, Height);
    std::memcpy(sub->Pixels(), frame.pixels.data(), frame.pixels.size());
    sub->ColorMap.Assign(frame.colors);
    image.AppendFrame(std::move(sub));
    return image.SaveToBytes();
}

int WriteToMemory(GifFileType* gif, const GifByteType* source, int length)
{
    // UserData is the QByteArray passed to EGifOpen; returning the full length tells giflib every
    // byte was written.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(source), length);
    return length;
}

struct MemoryInput {
    const QByteArray* data;
    qsizetype pos;
};

int ReadFromMemory(GifFileType* gif, GifByteType* target, int length)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    // At most the bytes that remain are copied; for example, with 1000 bytes, pos 990 and a
    // request of 20, n is 10.
    const int n = static_cast<int>(std::min<qsizetype>(length, input->data->size() - input->pos));
    std::memcpy(target, input->data->constData() + input->pos, static_cast<size_t>(n));
    input->pos += n;
    return n;
}

QByteArray GiflibFile(const ReducedFrame& frame)
{
    std::vector<GifColorType> palette;
    for (const TGIFColor& c : frame.colors)
        palette.push_back({c.Red, c.Green, c.Blue});
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToMemory, &error);
    // The map is built with 256 entries, the size of the reduced frame's table.
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    EGifPutScreenDesc(gif, Width, Height, 8, 0, nullptr);
    EGifPutImageDesc(gif, 0, 0, Width, Height, false, map);
    // EGifPutLine takes a non-const pointer, so a copy of the indices is passed, and the whole
    // image is written as one line of Width × Height pixels.
    std::vector<uint8_t> pixels = frame.pixels;
    EGifPutLine(gif, pixels.data(), Width * Height);
    EGifCloseFile(gif, &error);
    // The map is freed only after the file is closed, because EGifPutImageDesc was given it.
    GifFreeMapObject(map);
    return out;
}

void PixelRate(benchmark::State& state)
{
    state.counters["pixels_per_s"] =
        benchmark::Counter(double(Width) * Height * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

static void BM_CubeReduction(benchmark::State& state)
{
    const QImage source = Content(int(state.range(0)));
    state.SetLabel(ContentName(int(state.range(0))));
    std::vector<uint8_t> dest(size_t(Width) * Height);
    for (auto _ : state) {
        QuantizeToCube(source, dest.data(), Width);
        benchmark::DoNotOptimize(dest.data());
    }
    PixelRate(state);
}
BENCHMARK(BM_CubeReduction)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_EncodeOurs(benchmark::State& state)
{
    const ReducedFrame frame = Reduced(int(state.range(0)));
    state.SetLabel(ContentName(int(state.range(0))));
    // Each timed call also builds the TGIFImage and copies the indices, as GiflibFile copies its
    // palette and pixels.
    for (auto _ : state)
        benchmark::DoNotOptimize(OurFile(frame));
    PixelRate(state);
}
BENCHMARK(BM_EncodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_EncodeGiflib(benchmark::State& state)
{
    const ReducedFrame frame = Reduced(int(state.range(0)));
    state.SetLabel(ContentName(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(GiflibFile(frame));
    PixelRate(state);
}
BENCHMARK(BM_EncodeGiflib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_DecodeOurs(benchmark::State& state)
{
    // Both decoders read the file written by our encoder, so they are compared on the same bytes.
    const QByteArray file = OurFile(Reduced(int(state.range(0))));
    state.SetLabel(ContentName(int(state.range(0))));
    for (auto _ : state) {
        TGIFImage image;
        image.LoadFromBytes(file);
        benchmark::DoNotOptimize(image.Frame(0).Pixels());
    }
    PixelRate(state);
}
BENCHMARK(BM_DecodeOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_DecodeGiflib(benchmark::State& state)
{
    const QByteArray file = OurFile(Reduced(int(state.range(0))));
    state.SetLabel(ContentName(int(state.range(0))));
    for (auto _ : state) {
        // The read position is reset on each iteration, so every decode starts at byte 0.
        MemoryInput input{&file, 0};
        int error = 0;
        GifFileType* gif = DGifOpen(&input, ReadFromMemory, &error);
        // DGifSlurp decodes every frame into SavedImages, and frame 0's raster is then touched.
        DGifSlurp(gif);
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits);
        DGifCloseFile(gif, &error);
    }
    PixelRate(state);
}
BENCHMARK(BM_DecodeGiflib)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The export's optimisation of 100 moving-figure frames: unification, merge and crop.
static void BM_Optimize100Frames(benchmark::State& state)
{
    std::vector<QImage> bitmaps;
    for (int i = 0; i < 100; ++i)
        bitmaps.push_back(FigureBitmap(i));
    for (auto _ : state) {
        // Building the 100 frames is excluded from the timing, so only UnifyColorTables and
        // ApplyFrameOptimizations are measured.
        state.PauseTiming();
        TGIFImage image;
        for (const QImage& bitmap : bitmaps)
            image.Frame(image.AppendFrame(bitmap)).AddGraphicControl().Delay = 5;
        state.ResumeTiming();
        image.UnifyColorTables();
        image.ApplyFrameOptimizations(foMerge | foCrop);
        benchmark::DoNotOptimize(image.FrameCount());
    }
}
BENCHMARK(BM_Optimize100Frames)->Unit(benchmark::kMillisecond);
