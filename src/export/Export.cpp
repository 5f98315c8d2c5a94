/*
 * Turns the stored frames into a GIF held in memory or into numbered BMP files, and holds small
 * helpers the export formats share. TGifFrameRenderer draws each frame through its camera onto one
 * full-size canvas and, for a shrink of 2 or more, reduces it into a second canvas. BuildGif walks
 * the renderer in frame order, appends each bitmap with AddGifFrame and a delay from
 * GifFrameDelay, and then applies the chosen optimisations. ExportBitmaps draws the frames on one
 * reused canvas and writes each encoding under every name FrameFileNames gives.
 */
#include "export/Export.h"

#include "export/ExportFrames.h"

#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "figure/ShrinkBitmap.h"
#include "gif/GIFImage.h"
#include "images/BmpCodec.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"

#include <QPainter>

#include <algorithm>
#include <limits>

namespace {

// 65535 is the largest value the 16-bit delay field holds.
constexpr int MaxGifDelay = std::numeric_limits<uint16_t>::max();

// The number of decimal digits of a non-negative number.
int DecimalDigits(int value)
{
    // Example: 11 gives 2 and 0 gives 1.
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// The files of stored frame k: the frame itself, then its "rep" copies.
QStringList FrameFileNames(const TProject& project, const QString& base, const TBitmapOptions& options, int k)
{
    const QString stem = base + BitmapFrameNumber(k, project.FrameCount());
    QStringList names{stem + QStringLiteral(".bmp")};
    // With a repeat of 3 the names are stem.bmp, stemrep1.bmp and stemrep2.bmp; a repeat of 1 or
    // less gives only stem.bmp.
    const int repeat = project.FrameRepeats[static_cast<size_t>(k)];
    if (options.SaveRepeatedFrames)
        for (int r = 1; r < repeat; ++r)
            names << stem + QStringLiteral("rep") + QString::number(r) + QStringLiteral(".bmp");
    return names;
}

}  // namespace

void CheckHasFrames(const TProject& project)
{
    if (project.FrameCount() == 0)
        throw KeltoError(NoFramesMessage);
}

QImage NewExportCanvas(int width, int height)
{
    QImage canvas = NewCanvas(width, height);
    // A canvas that could not be allocated comes back null and is reported here rather than drawn
    // on.
    if (canvas.isNull())
        throw KeltoError(QStringLiteral("there is not enough memory for a %1 x %2 frame").arg(width).arg(height));
    return canvas;
}

QImage NewExportCanvas(const TProject& project, const TFrameLook& look)
{
    const QSize size = ScaledCanvasSize(project, look.Scale);
    return NewExportCanvas(size.width(), size.height());
}

TGifFrameRenderer::TGifFrameRenderer(const TProject& project, int shrink, const TExportLook& exportLook)
    : project(project), look(FrameLookFor(project, exportLook)), shrink(shrink)
{
    // The look is checked before any canvas is allocated, so an oversized scale fails early.
    CheckExportLook(project, exportLook);
    full = NewExportCanvas(project, look);
    // For a shrink of 1 the full canvas is the output and reduced stays null. For a shrink of 3 on
    // 505 x 425 the result is 168 x 141, because integer division truncates.
    if (shrink >= 2) {
        const int width = full.width() / shrink;
        const int height = full.height() / shrink;
        // A shrink larger than either side gives a zero size.
        if (width < 1 || height < 1)
            throw KeltoError(QStringLiteral("the animation is too small to be shrunk by 1/%1").arg(shrink));
        reduced = NewExportCanvas(width, height);
    }
}

const QImage& TGifFrameRenderer::Render(int index)
{
    // The camera member carries state from one frame to the next, so frames have to be rendered in
    // order.
    const QImage& seen = DrawSeenFrame(full, project, project.Frames[static_cast<size_t>(index)], look, camera);
    if (shrink < 2)
        return seen;
    // The reduced canvas is reused on every call, so the returned reference is only valid until
    // the next Render.
    ShrinkBitmap(seen, reduced, shrink);
    return reduced;
}

void TGifFrameRenderer::Restart()
{
    full.fill(qRgb(255, 255, 255));
}

void CheckGifOptions(const TGifOptions& options)
{
    // Both bounds are inclusive.
    if (options.Delay < TGifOptions::MinDelay || options.Delay > TGifOptions::MaxDelay)
        throw KeltoError(QStringLiteral("the frame delay must be between %1 and %2")
                             .arg(TGifOptions::MinDelay)
                             .arg(TGifOptions::MaxDelay));
    if (options.Shrink < TGifOptions::MinShrink || options.Shrink > TGifOptions::MaxShrink)
        throw KeltoError(QStringLiteral("the shrink factor must be between %1 and %2")
                             .arg(TGifOptions::MinShrink)
                             .arg(TGifOptions::MaxShrink));
}

uint16_t GifFrameDelay(int repeat, int delay)
{
    // The product is taken in 64 bits, because 5000 repeats x 1000000 would overflow int; negative
    // inputs count as 0. Example: 3 x 5 gives 15, and 100 x 1000 gives 100000, which is clamped to
    // 65535.
    const int64_t product = int64_t(std::max(repeat, 0)) * int64_t(std::max(delay, 0));
    return static_cast<uint16_t>(std::min<int64_t>(product, MaxGifDelay));
}

int AddGifFrame(TGIFImage& image, const QImage& bitmap, uint16_t delay)
{
    const int index = image.AppendFrame(bitmap);
    TGIFSubImage& frame = image.Frame(index);
    // Only the first frame gets the loop extension, and a count of 0 means it loops forever.
    if (index == 0)
        frame.AddLoopExtension(0);
    frame.AddGraphicControl().Delay = delay;
    return index;
}

std::unique_ptr<TGIFImage> BuildGif(const TProject& project, const TGifOptions& options,
                                    const TExportProgress& progress)
{
    // Both checks run before any frame is rendered.
    CheckHasFrames(project);
    CheckGifOptions(options);

    TGifFrameRenderer renderer(project, options.Shrink, options.Look);
    auto image = std::make_unique<TGIFImage>();
    const int frameCount = project.FrameCount();
    for (int i = 0; i < frameCount; ++i) {
        const QImage& bitmap = renderer.Render(i);
        AddGifFrame(*image, bitmap, GifFrameDelay(project.FrameRepeats[static_cast<size_t>(i)], options.Delay));
        // A cancel discards the partly built image and returns nullptr.
        if (!Continue(progress, i, frameCount))
            return nullptr;
    }

    // The colour tables are unified first: merging needs frames with fewer than 256 colours.
    if (options.Palette)
        image->UnifyColorTables();
    // When no flag is set, ApplyFrameOptimizations is not called at all.
    TFrameOptimizations optimizations;
    if (options.Merge)
        optimizations |= foMerge;
    if (options.Crop)
        optimizations |= foCrop;
    if (optimizations)
        image->ApplyFrameOptimizations(optimizations);
    return image;
}

QString BitmapFrameNumber(int frame, int frameCount)
{
    // Example: frame 7 of 12 gives "07", and of 1000 gives "007". A count of 0 still gives one
    // digit.
    const int highest = std::max(frameCount - 1, 0);
    return QString::number(frame).rightJustified(DecimalDigits(highest), QLatin1Char('0'));
}

QStringList BitmapFileNames(const TProject& project, const QString& base, const TBitmapOptions& options)
{
    QStringList names;
    // Uses the same FrameFileNames as ExportBitmaps, so the list matches the files written, in the
    // same order.
    for (int k = 0; k < project.FrameCount(); ++k)
        names << FrameFileNames(project, base, options, k);
    return names;
}

TExportResult ExportBitmaps(const TProject& project, const QString& base, const TBitmapOptions& options,
                            const TExportProgress& progress)
{
    CheckHasFrames(project);
    CheckExportLook(project, options.Look);
    const TFrameLook look = FrameLookFor(project, options.Look);
    QImage canvas = NewExportCanvas(project, look);
    TCameraView camera;
    const int frameCount = project.FrameCount();
    for (int k = 0; k < frameCount; ++k) {
        // Each frame is encoded once, and the same bytes go to the frame file and to every "rep"
        // copy.
        const QByteArray bmp =
            WriteBmp(DrawSeenFrame(canvas, project, project.Frames[static_cast<size_t>(k)], look, camera));
        for (const QString& name : FrameFileNames(project, base, options, k))
            WriteFileAtomically(name, bmp);
        if (!Continue(progress, k, frameCount))
            return TExportResult::Cancelled;
    }
    return TExportResult::Written;
}

QString FramesPerSecondText(int intervalMs)
{
    // Clamping to at least 1 avoids a division by zero. A tick of 50 divides 1000 evenly and gives
    // "20"; a tick of 30 gives "33.3".
    const int interval = std::max(intervalMs, 1);
    if (1000 % interval == 0)
        return QString::number(1000 / interval);
    return QString::number(1000.0 / interval, 'f', 1);
}

int GifDelayForInterval(int intervalMs)
{
    // Adding 5 before dividing by 10 rounds to the nearest hundredth. Example: 50 ms gives 5,
    // while 14 ms gives 1 and 0 ms gives 0, and both are raised to 2.
    const int hundredths = (std::max(intervalMs, 0) + 5) / 10;
    return std::clamp(hundredths, 2, TGifOptions::MaxDelay);
}

TGifOptions DefaultGifOptions(int intervalMs)
{
    TGifOptions options;
    options.Delay = GifDelayForInterval(intervalMs);
    // The struct's default is Web colours, so Exact is set here explicitly.
    options.Colors = TGifColors::Exact;
    return options;
}
