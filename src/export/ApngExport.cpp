/*
 * Writes an animated PNG through FFmpeg. TFrameSource walks the stored frames and gives each one's
 * image and timing, TFFmpegOutput is set up for the apng muxer and encoder with RGB24 pixels, and
 * each frame's canvas is packed into the output's writable frame and sent with its start and
 * length in milliseconds. Finish runs only after the last frame; a cancel returns before it.
 */
#include "export/ApngExport.h"

#include "export/FFmpegOutput.h"
#include "export/FrameSource.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>

namespace {

// Copies the canvas (0xffRRGGBB words) into the frame's packed RGB rows.
void CopyRgb(const QImage& canvas, AVFrame& frame)
{
    // Target rows advance by linesize, which may be wider than width x 3, so rows are addressed
    // separately.
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        uint8_t* target = frame.data[0] + ptrdiff_t(y) * frame.linesize[0];
        // Each 32-bit pixel becomes three bytes in R, G, B order, and its alpha byte is dropped.
        for (int x = 0; x < canvas.width(); ++x) {
            *target++ = static_cast<uint8_t>(qRed(source[x]));
            *target++ = static_cast<uint8_t>(qGreen(source[x]));
            *target++ = static_cast<uint8_t>(qBlue(source[x]));
        }
    }
}

}  // namespace

TExportResult ExportApng(const TProject& project, const QString& path, const TApngOptions& options,
                         const TExportProgress& progress)
{
    TFrameSource frames(project, options.Look);
    TFFmpegOutput::TSettings settings;
    settings.Muxer = "apng";
    settings.Encoder = "apng";
    settings.PixelFormat = AV_PIX_FMT_RGB24;
    settings.Width = frames.Image().width();
    settings.Height = frames.Image().height();
    // With a time base of 1/1000, the millisecond start times from the frame source serve directly
    // as timestamps.
    settings.TimeBase = AVRational{1, 1000};
    settings.EncoderOptions = {{"pred", options.BestCompression ? "mixed" : "paeth"}};
    // The muxer takes each frame's delay from the start of the next one; the last frame's
    // has to be given.
    const QByteArray finalDelay = QByteArray::number(frames.DurationOfMs(frames.FrameCount() - 1)) + "/1000";
    // "plays" 0: loop forever.
    settings.MuxerOptions = {{"plays", "0"}, {"final_delay", finalDelay.constData()}};
    TFFmpegOutput output(path, settings);

    while (frames.Next()) {
        CopyRgb(frames.Image(), *output.WritableFrame());
        output.Send(frames.StartMs(), frames.DurationMs());
        // A cancel returns without calling Finish.
        if (progress && !progress(frames.Index(), frames.FrameCount()))
            return TExportResult::Cancelled;
    }
    output.Finish();
    return TExportResult::Written;
}
