#include "export/VideoExport.h"

#include "core/KeltoError.h"
#include "export/FFmpegOutput.h"
#include "export/FrameSource.h"
#include "project/Project.h"
#include "sound/SoundMix.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QPainter>

#include <cmath>
#include <memory>
#include <numeric>
#include <optional>

namespace {

struct TFreeScaler {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

TFFmpegOutput::TSettings VideoSettings(TVideoCodec codec, int width, int height, TVideoRate rate,
                                       const QByteArray& crf)
{
    TFFmpegOutput::TSettings settings;
    settings.PixelFormat = AV_PIX_FMT_YUV420P;
    settings.Width = width;
    settings.Height = height;
    settings.TimeBase = AVRational{rate.Den, rate.Num};
    settings.FrameRate = AVRational{rate.Num, rate.Den};
    settings.TagBt601Video = true;
    if (codec == TVideoCodec::H264) {
        settings.Muxer = "mp4";
        settings.Encoder = "libx264";
        settings.EncoderOptions = {{"crf", crf.constData()}};
        settings.MuxerOptions = {{"movflags", "+faststart"}};
    } else {
        settings.Muxer = "webm";
        settings.Encoder = "libvpx-vp9";
        // Constant quality needs the bit rate at 0. The speed setting is libvpx's usual
        // choice for files made while someone waits; row threads use every core.
        settings.EncoderOptions = {{"crf", crf.constData()}, {"b", "0"},       {"deadline", "good"},
                                   {"cpu-used", "4"},        {"row-mt", "1"}};
    }
    return settings;
}

// The sound track beside the pictures: the project's mix from time 0 to the end of the last
// frame, written a codec frame at a time as the pictures advance, so the muxer never holds
// more than a moment of either stream.
class TSoundTrack {
public:
    TSoundTrack(TFFmpegOutput& output, TSoundMixer& mixer, int64_t totalSamples)
        : output(output), mixer(mixer), total(totalSamples),
          block(size_t(output.AudioFrameSize()) * SoundMixChannels)
    {
    }

    // Writes every whole codec frame that ends by `sample`; at the end of the animation, the
    // short last one too.
    void WriteUntil(int64_t sample)
    {
        const int size = output.AudioFrameSize();
        sample = std::min(sample, total);
        while (written < sample && (written + size <= sample || sample == total)) {
            const int count = static_cast<int>(std::min<int64_t>(size, total - written));
            mixer.Mix(written, block.data(), count);
            output.SendAudio(block.data(), count);
            written += count;
        }
    }

private:
    TFFmpegOutput& output;
    TSoundMixer& mixer;
    const int64_t total;
    std::vector<float> block;
    int64_t written = 0;
};

// The canvas widened to even sides with white when it has an odd side; otherwise itself.
class TEvenCanvas {
public:
    explicit TEvenCanvas(const QImage& canvas) : width(canvas.width() + canvas.width() % 2),
                                                 height(canvas.height() + canvas.height() % 2)
    {
        if (width != canvas.width() || height != canvas.height()) {
            padded = QImage(width, height, QImage::Format_RGB32);
            if (padded.isNull())
                throw KeltoError(QStringLiteral("there is not enough memory for a %1 x %2 frame").arg(width).arg(height));
            padded.fill(Qt::white);
        }
    }

    const QImage& Of(const QImage& canvas)
    {
        if (padded.isNull())
            return canvas;
        const size_t rowBytes = size_t(canvas.width()) * 4;
        for (int y = 0; y < canvas.height(); ++y)
            std::memcpy(padded.scanLine(y), canvas.constScanLine(y), rowBytes);
        return padded;
    }

    const int width;
    const int height;

private:
    QImage padded;
};

}  // namespace

void CheckVideoOptions(const TVideoOptions& options)
{
    if (options.Quality < TVideoOptions::MinQuality || options.Quality > TVideoOptions::MaxQuality)
        throw KeltoError(QStringLiteral("the quality must be between %1 and %2")
                             .arg(TVideoOptions::MinQuality)
                             .arg(TVideoOptions::MaxQuality));
    if (options.Fps < 0 || options.Fps > TVideoOptions::MaxFps)
        throw KeltoError(QStringLiteral("the frame rate must be between 1 and %1").arg(TVideoOptions::MaxFps));
}

TVideoRate VideoRate(int intervalMs, int fps)
{
    const int interval = std::max(intervalMs, 1);
    const int limit = fps > 0 ? std::min(fps, TVideoOptions::MaxFps) : TVideoOptions::MaxFps;
    // 1000 / interval > limit, compared without division.
    if (int64_t(limit) * interval < 1000)
        return {limit, 1};
    const int divisor = std::gcd(1000, interval);
    return {1000 / divisor, interval / divisor};
}

int64_t VideoFramesBefore(int64_t ms, TVideoRate rate)
{
    // The smallest n with n * 1000 * Den / Num >= ms.
    const int64_t numerator = ms * rate.Num;
    const int64_t denominator = int64_t(1000) * rate.Den;
    return (numerator + denominator - 1) / denominator;
}

int VideoCrf(TVideoCodec codec, int quality)
{
    const int worst = codec == TVideoCodec::H264 ? 51 : 63;
    return static_cast<int>(std::lround((TVideoOptions::MaxQuality - quality) * double(worst) / TVideoOptions::MaxQuality));
}

TExportResult ExportVideo(const TProject& project, const QString& path, TVideoCodec codec,
                          const TVideoOptions& options, const TExportProgress& progress)
{
    CheckVideoOptions(options);
    TFrameSource frames(project, options.Look);
    TEvenCanvas even(frames.Image());
    const TVideoRate rate = VideoRate(frames.IntervalMs(), options.Fps);
    const QByteArray crf = QByteArray::number(VideoCrf(codec, options.Quality));
    TFFmpegOutput::TSettings settings = VideoSettings(codec, even.width, even.height, rate, crf);
    TSoundMixer mixer(project);
    if (mixer.HasSound()) {
        settings.AudioEncoder = codec == TVideoCodec::H264 ? "aac" : "libopus";
        settings.AudioBitRate = codec == TVideoCodec::H264 ? 192000 : 128000;
    }
    TFFmpegOutput output(path, settings);
    std::optional<TSoundTrack> sound;
    if (mixer.HasSound())
        sound.emplace(output, mixer, MsToSample(frames.TotalMs()));

    const std::unique_ptr<SwsContext, TFreeScaler> scaler(
        sws_getContext(even.width, even.height, AV_PIX_FMT_RGB32, even.width, even.height, AV_PIX_FMT_YUV420P,
                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        throw KeltoError(QStringLiteral("cannot convert the frames to video colours"));

    while (frames.Next()) {
        const int64_t first = VideoFramesBefore(frames.StartMs(), rate);
        const int64_t end = VideoFramesBefore(frames.EndMs(), rate);
        // A frame shorter than one video frame may fall between two video frames entirely.
        if (first < end) {
            const QImage& picture = even.Of(frames.Image());
            AVFrame* frame = output.WritableFrame();
            const uint8_t* source[] = {picture.constBits()};
            const int stride[] = {static_cast<int>(picture.bytesPerLine())};
            sws_scale(scaler.get(), source, stride, 0, even.height, frame->data, frame->linesize);
            for (int64_t n = first; n < end; ++n)
                output.Send(n, 1);
        }
        if (sound)
            sound->WriteUntil(MsToSample(frames.EndMs()));
        if (progress && !progress(frames.Index(), frames.FrameCount()))
            return TExportResult::Cancelled;
    }
    output.Finish();
    return TExportResult::Written;
}
