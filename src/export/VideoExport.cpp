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
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

namespace {

struct TFreeScaler {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

struct TFreeFrame {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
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
// frame. A thread of its own decodes, mixes and encodes it a codec frame at a time while the
// pictures are drawn, running at most a few seconds ahead; the packets are muxed on the
// pictures' thread as the pictures advance, in the same order as if one thread did all, so
// the file is the same and the muxer never holds more than a moment of either stream.
class TSoundTrack {
public:
    TSoundTrack(TFFmpegOutput& output, TSoundMixer& mixer, int64_t totalSamples)
        : output(output), mixer(mixer), total(totalSamples), size(output.AudioFrameSize()),
          worker([this] { Work(); })
    {
    }

    ~TSoundTrack()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        worker.join();
    }

    TSoundTrack(const TSoundTrack&) = delete;
    TSoundTrack& operator=(const TSoundTrack&) = delete;

    // Writes every whole codec frame that ends by `sample`; at the end of the animation, the
    // short last one too.
    void WriteUntil(int64_t sample)
    {
        sample = std::min(sample, total);
        const int64_t end = sample == total ? total : sample / size * size;
        {
            const std::lock_guard lock(mutex);
            wanted = std::max(wanted, sample);
        }
        changed.notify_all();
        while (written < end)
            WriteNext();
    }

    // The encoder's last packets, once the pictures' encoder has given its own.
    void Finish()
    {
        WriteUntil(total);
        while (written <= total)
            WriteNext();
    }

private:
    // The packets that came out of the encoder once the sound up to End was given to it; the
    // encoder's last ones end after the track.
    struct TBatch {
        int64_t End = 0;
        std::vector<TFFmpegOutput::TPacket> Packets;
    };
    // Samples the sound runs ahead of the pictures at most.
    static constexpr int64_t Ahead = int64_t(SoundMixRate) * 4;

    void WriteNext()
    {
        TBatch batch;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || error; });
            if (error)
                std::rethrow_exception(error);
            batch = std::move(ready.front());
            ready.pop_front();
        }
        changed.notify_all();
        for (TFFmpegOutput::TPacket& packet : batch.Packets)
            output.WriteAudio(std::move(packet));
        written = batch.End;
    }

    void Work()
    {
        try {
            std::vector<float> block(size_t(size) * SoundMixChannels);
            for (int64_t encoded = 0; encoded < total;) {
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || encoded < wanted + Ahead; });
                    if (stop)
                        return;
                }
                const int count = static_cast<int>(std::min<int64_t>(size, total - encoded));
                mixer.Mix(encoded, block.data(), count);
                TBatch batch{encoded + count, {}};
                output.EncodeAudio(block.data(), count, batch.Packets);
                encoded = batch.End;
                Hand(std::move(batch));
            }
            TBatch last{total + 1, {}};
            output.FinishAudio(last.Packets);
            Hand(std::move(last));
        } catch (...) {
            const std::lock_guard lock(mutex);
            error = std::current_exception();
            changed.notify_all();
        }
    }

    void Hand(TBatch batch)
    {
        {
            const std::lock_guard lock(mutex);
            ready.push_back(std::move(batch));
        }
        changed.notify_all();
    }

    TFFmpegOutput& output;
    TSoundMixer& mixer;
    const int64_t total;
    const int size;
    int64_t written = 0;  // the end of what was muxed; the pictures' thread's own

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TBatch> ready;
    int64_t wanted = 0;
    bool stop = false;
    std::exception_ptr error;
    std::thread worker;  // last, so that it starts when everything it uses is ready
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

// The pictures of the video in video colours, drawn and converted on a thread of their own a
// few stored frames ahead of the encoder, so that drawing and encoding overlap.
class TPictures {
public:
    // A stored frame as the video shows it: output frames [First, End), none when it falls
    // between two of them.
    struct TPicture {
        std::unique_ptr<AVFrame, TFreeFrame> Frame;
        int64_t First = 0;
        int64_t End = 0;
        int64_t EndMs = 0;
        int Index = 0;
        bool Last = false;  // after the last stored frame; nothing else is set
    };

    TPictures(TFrameSource& frames, TVideoRate rate)
        : frames(frames), even(frames.Image()), rate(rate),
          scaler(sws_getContext(even.width, even.height, AV_PIX_FMT_RGB32, even.width, even.height,
                                AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr))
    {
        if (!scaler)
            throw KeltoError(QStringLiteral("cannot convert the frames to video colours"));
        worker = std::thread([this] { Work(); });
    }

    ~TPictures()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        worker.join();
    }

    TPictures(const TPictures&) = delete;
    TPictures& operator=(const TPictures&) = delete;

    int Width() const { return even.width; }
    int Height() const { return even.height; }

    TPicture Next()
    {
        TPicture picture;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return !ready.empty() || error; });
            if (error)
                std::rethrow_exception(error);
            picture = std::move(ready.front());
            ready.pop_front();
        }
        changed.notify_all();
        return picture;
    }

private:
    static constexpr size_t Depth = 3;

    void Work()
    {
        try {
            while (frames.Next()) {
                TPicture picture;
                picture.First = VideoFramesBefore(frames.StartMs(), rate);
                picture.End = VideoFramesBefore(frames.EndMs(), rate);
                picture.EndMs = frames.EndMs();
                picture.Index = frames.Index();
                if (picture.First < picture.End)
                    picture.Frame = Converted(even.Of(frames.Image()));
                if (!Hand(std::move(picture)))
                    return;
            }
            TPicture last;
            last.Last = true;
            Hand(std::move(last));
        } catch (...) {
            const std::lock_guard lock(mutex);
            error = std::current_exception();
            changed.notify_all();
        }
    }

    std::unique_ptr<AVFrame, TFreeFrame> Converted(const QImage& image)
    {
        std::unique_ptr<AVFrame, TFreeFrame> frame(av_frame_alloc());
        if (!frame)
            throw KeltoError(QStringLiteral("there is not enough memory for a %1 x %2 frame").arg(even.width).arg(even.height));
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = even.width;
        frame->height = even.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            throw KeltoError(QStringLiteral("there is not enough memory for a %1 x %2 frame").arg(even.width).arg(even.height));
        const uint8_t* source[] = {image.constBits()};
        const int stride[] = {static_cast<int>(image.bytesPerLine())};
        sws_scale(scaler.get(), source, stride, 0, even.height, frame->data, frame->linesize);
        return frame;
    }

    // False when the export has stopped waiting.
    bool Hand(TPicture picture)
    {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop || ready.size() < Depth; });
            if (stop)
                return false;
            ready.push_back(std::move(picture));
        }
        changed.notify_all();
        return true;
    }

    TFrameSource& frames;
    TEvenCanvas even;
    const TVideoRate rate;
    const std::unique_ptr<SwsContext, TFreeScaler> scaler;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<TPicture> ready;
    bool stop = false;
    std::exception_ptr error;
    std::thread worker;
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
    const TVideoRate rate = VideoRate(frames.IntervalMs(), options.Fps);
    const int64_t totalMs = frames.TotalMs();
    const int frameCount = frames.FrameCount();
    const QByteArray crf = QByteArray::number(VideoCrf(codec, options.Quality));
    TSoundMixer mixer(project);
    // Backgrounds convert themselves for drawing on first use; done here, the pictures' thread
    // and the editor's own drawing (which may go on during the export) only read them.
    QImage spot(1, 1, QImage::Format_RGB32);
    QPainter painter(&spot);
    for (const TBackground& background : project.Backgrounds)
        if (background.Image)
            background.Image->DrawAtOrigin(painter);
    painter.end();
    // From here on the frame source is the pictures' thread's.
    TPictures pictures(frames, rate);
    TFFmpegOutput::TSettings settings = VideoSettings(codec, pictures.Width(), pictures.Height(), rate, crf);
    if (mixer.HasSound()) {
        settings.AudioEncoder = codec == TVideoCodec::H264 ? "aac" : "libopus";
        settings.AudioBitRate = codec == TVideoCodec::H264 ? 192000 : 128000;
    }
    TFFmpegOutput output(path, settings);
    std::optional<TSoundTrack> sound;
    if (mixer.HasSound())
        sound.emplace(output, mixer, MsToSample(totalMs));

    for (TPictures::TPicture picture = pictures.Next(); !picture.Last; picture = pictures.Next()) {
        for (int64_t n = picture.First; n < picture.End; ++n)
            output.Send(picture.Frame.get(), n, 1);
        if (sound)
            sound->WriteUntil(MsToSample(picture.EndMs));
        if (progress && !progress(picture.Index, frameCount))
            return TExportResult::Cancelled;
    }
    output.FinishVideo();
    if (sound)
        sound->Finish();
    output.Finish();
    return TExportResult::Written;
}
