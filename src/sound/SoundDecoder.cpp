/*
 * Decodes one sound file held in memory to 48 kHz interleaved stereo floats through libavformat,
 * libavcodec and libswresample. TState owns every library object and all decoding state. FFmpeg
 * reads the bytes through its ReadPacket and SeekPacket callbacks, DecodeMore pulls frames and
 * resamples them into pending, and Read hands pending out while advancing the position.
 * TSoundDecoder forwards to TState and, to go backwards, replaces it with a freshly opened one.
 */
#include "sound/SoundDecoder.h"

#include "core/KeltoError.h"
#include "project/SoundClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Containers that hold the sound files Kelto takes (WAV, MP3, Ogg Vorbis and Opus, FLAC,
// AAC/M4A and a few relatives). Nothing else is probed, so bytes that only pretend to be
// sound never reach a playlist or image demuxer.
constexpr const char* SoundContainers = "wav,w64,mp3,ogg,flac,aac,mov,matroska,aiff,caf";
// Size of the read buffer that libavformat fills through ReadPacket.
constexpr int IoBufferSize = 1 << 16;
// Files with more channels than this are refused, both when opened and when the resampler is set
// up.
constexpr int MaxChannels = 32;
// How far forwards SeekTo decodes its way before it asks the container's index instead.
constexpr int64_t DecodeSeekLimit = int64_t(SoundMixRate) * 10;

// Turns a negative libav error code into the reason shown in UndecodableSoundMessage.
QString ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

// The container may name further files (playlists, references); a sound is its own bytes.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

}  // namespace

QString UndecodableSoundMessage(const QString& name, const QString& reason)
{
    return QStringLiteral("cannot read the sound file \"%1\": %2").arg(name, reason);
}

struct TSoundDecoder::TState {
    QByteArray bytes;
    QString name;
    qsizetype readPos = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    TInfo info;

    // The resampler's input as it was set up; a stream that changes it mid-way gets a new one.
    int inFormat = -1;
    int inRate = 0;
    AVChannelLayout inLayout{};

    std::vector<float> pending;  // converted samples not yet handed out
    // Index of the next float in pending to hand out; pending is spent once this reaches
    // pending.size().
    size_t pendingOffset = 0;
    // Advanced by Read and, after an index seek, set from the first decoded frame's timestamp.
    int64_t position = 0;
    int64_t produced = 0;
    // Set once the demuxer has no more packets and the decoder has been told to drain.
    bool inputDone = false;
    // Set once the decoder and the resampler are both drained; Read then returns what is left of
    // pending, and after that 0.
    bool finished = false;
    // Set by IndexSeek so that the next decoded frame defines position; if it is still set
    // afterwards, no frame was decoded.
    bool positionFromNextFrame = false;

    TState(const QByteArray& source, const QString& fileName) : bytes(source), name(fileName)
    {
        try {
            Open();
        } catch (...) {
            Close();  // the destructor does not run for an object that was never made
            throw;
        }
    }
    ~TState() { Close(); }

    [[noreturn]] void Fail(int code) const { throw KeltoError(UndecodableSoundMessage(name, ErrorText(code))); }

    // Hands FFmpeg the next bytes from readPos, at most `size` of them, and reports the end as
    // AVERROR_EOF.
    static int ReadPacket(void* opaque, uint8_t* buffer, int size)
    {
        auto* self = static_cast<TState*>(opaque);
        const qsizetype left = self->bytes.size() - self->readPos;
        if (left <= 0)
            return AVERROR_EOF;
        const int count = static_cast<int>(std::min<qsizetype>(size, left));
        std::memcpy(buffer, self->bytes.constData() + self->readPos, static_cast<size_t>(count));
        self->readPos += count;
        return count;
    }

    static int64_t SeekPacket(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<TState*>(opaque);
        const int64_t size = self->bytes.size();
        // AVSEEK_SIZE asks only for the total size; the AVSEEK_FORCE bit is ignored.
        if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE)
            return size;
        int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target = self->readPos + offset; break;
        case SEEK_END: target = size + offset; break;
        default: return AVERROR(EINVAL);
        }
        // A target outside 0..size is refused, and readPos stays where it was.
        if (target < 0 || target > size)
            return AVERROR(EINVAL);
        self->readPos = static_cast<qsizetype>(target);
        return target;
    }

    void Open()
    {
        // This sets the log level for the whole process, not only for this decoder.
        av_log_set_level(AV_LOG_QUIET);
        // The buffer comes from av_malloc because the AVIOContext takes it over. Close frees
        // io->buffer rather than this pointer, since libavformat may replace the buffer.
        auto* buffer = static_cast<uint8_t*>(av_malloc(IoBufferSize));
        io = buffer ? avio_alloc_context(buffer, IoBufferSize, 0, this, ReadPacket, nullptr, SeekPacket) : nullptr;
        if (!io) {
            // Until avio_alloc_context succeeds, the buffer belongs to no context, so it is freed
            // here.
            av_free(buffer);
            Fail(AVERROR(ENOMEM));
        }
        format = avformat_alloc_context();
        if (!format)
            Fail(AVERROR(ENOMEM));
        format->pb = io;
        // Marks the I/O as the caller's own, so closing the input leaves io for Close to free.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // Duplicated with av_strdup because the format context frees the whitelist together with
        // itself.
        format->format_whitelist = av_strdup(SoundContainers);
        format->io_open = RefuseOpen;
        int code = avformat_open_input(&format, nullptr, nullptr, nullptr);  // frees format on failure
        if (code < 0)
            Fail(code);
        code = avformat_find_stream_info(format, nullptr);
        if (code < 0)
            Fail(code);
        const AVCodec* decoder = nullptr;
        streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
        if (streamIndex < 0)
            throw KeltoError(UndecodableSoundMessage(name, QStringLiteral("it holds no sound Kelto can decode")));
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (int(i) != streamIndex)
                format->streams[i]->discard = AVDISCARD_ALL;
        codec = avcodec_alloc_context3(decoder);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!codec || !packet || !frame)
            Fail(AVERROR(ENOMEM));
        code = avcodec_parameters_to_context(codec, format->streams[streamIndex]->codecpar);
        if (code < 0)
            Fail(code);
        code = avcodec_open2(codec, decoder, nullptr);
        if (code < 0)
            Fail(code);
        info.Codec = QString::fromLatin1(decoder->name);
        info.Channels = codec->ch_layout.nb_channels;
        info.Rate = codec->sample_rate;
        // Checked again for each frame in SetUpResampler, since a stream may change its layout or
        // rate part-way through.
        if (info.Channels < 1 || info.Channels > MaxChannels || info.Rate < 1)
            throw KeltoError(UndecodableSoundMessage(name, QStringLiteral("its channels or sample rate are not supported")));
    }

    void Close()
    {
        // Close also runs after an Open that stopped partway, so any of these may still be null;
        // each call nulls the pointer it frees.
        swr_free(&swr);
        av_channel_layout_uninit(&inLayout);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }

    void SetUpResampler()
    {
        // The resampler is kept for as long as frames keep the format, rate and layout it was made
        // for.
        if (swr && frame->format == inFormat && frame->sample_rate == inRate &&
            av_channel_layout_compare(&frame->ch_layout, &inLayout) == 0)
            return;
        swr_free(&swr);
        av_channel_layout_uninit(&inLayout);
        if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0)
            Fail(AVERROR(ENOMEM));
        inFormat = frame->format;
        inRate = frame->sample_rate;
        AVChannelLayout in{};
        // Native and ambisonic layouts are passed on as they are. Any other order is replaced by
        // the default layout for its channel count, so the resampler can still mix it down to
        // stereo.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE || frame->ch_layout.order == AV_CHANNEL_ORDER_AMBISONIC)
            av_channel_layout_copy(&in, &frame->ch_layout);
        else
            av_channel_layout_default(&in, frame->ch_layout.nb_channels);
        if (in.nb_channels < 1 || in.nb_channels > MaxChannels || inRate < 1 || inRate > 1000000)
            throw KeltoError(UndecodableSoundMessage(name, QStringLiteral("its channels or sample rate are not supported")));
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Output is packed 32-bit float stereo at SoundMixRate, which is the layout Read copies
        // out.
        int code = swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, SoundMixRate, &in,
                                       static_cast<AVSampleFormat>(inFormat), inRate, 0, nullptr);
        av_channel_layout_uninit(&in);
        if (code >= 0)
            code = swr_init(swr);
        if (code < 0)
            Fail(code);
    }

    // Resamples `count` input samples (nullptr flushes the resampler) into `pending`.
    void Convert(const uint8_t** input, int count)
    {
        // swr_get_out_samples gives an upper bound that includes samples the resampler still
        // buffers. pending is sized for that bound, then cut down to what was actually produced.
        const int room = swr_get_out_samples(swr, count);
        if (room < 0)
            Fail(room);
        pending.resize(size_t(room) * SoundMixChannels);
        auto* out = reinterpret_cast<uint8_t*>(pending.data());
        const int got = swr_convert(swr, &out, room, input, count);
        if (got < 0)
            Fail(got);
        pending.resize(size_t(got) * SoundMixChannels);
        produced += got;
        // produced counts from the start of the sound, or from the position an index seek landed
        // on.
        if (produced > MaxSoundSamples)
            throw KeltoError(QStringLiteral("the sound file \"%1\" is too long: a sound may last at most 4 hours").arg(name));
    }

    void TakeFrame()
    {
        // After an index seek, the position comes from this frame's timestamp, taken relative to
        // the stream's start. For example, pts 441000 with time base 1/44100 is 10 s, which gives
        // position 480000.
        if (positionFromNextFrame) {
            positionFromNextFrame = false;
            const AVStream* stream = format->streams[streamIndex];
            int64_t pts = frame->best_effort_timestamp;
            if (pts == AV_NOPTS_VALUE)
                pts = 0;
            if (stream->start_time != AV_NOPTS_VALUE)
                pts -= stream->start_time;
            position = av_rescale_q(pts, stream->time_base, AVRational{1, SoundMixRate});
            produced = position;
        }
        SetUpResampler();
        Convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    }

    // Decodes until some samples are pending or the sound has ended.
    void DecodeMore()
    {
        // Anything left in pending is dropped, which is why Read calls this only once pending is
        // spent, and IndexSeek only after clearing it.
        pending.clear();
        pendingOffset = 0;
        while (pending.empty() && !finished) {
            // Frames are taken until the decoder asks for input (EAGAIN) or is drained (EOF).
            int code = avcodec_receive_frame(codec, frame);
            if (code == 0) {
                TakeFrame();
                av_frame_unref(frame);
                continue;
            }
            if (code == AVERROR_EOF) {
                if (swr)
                    Convert(nullptr, 0);
                finished = true;
                break;
            }
            if (code != AVERROR(EAGAIN))
                Fail(code);
            code = av_read_frame(format, packet);
            // At the end of the input, or on a read error once draining has begun, the decoder is
            // sent a null packet so that it drains; later receives then end with EOF.
            if (code == AVERROR_EOF || (code < 0 && inputDone)) {
                avcodec_send_packet(codec, nullptr);
                inputDone = true;
                continue;
            }
            if (code < 0)
                Fail(code);
            if (packet->stream_index == streamIndex) {
                code = avcodec_send_packet(codec, packet);
                // A damaged packet is skipped, as players do; anything else ends decoding.
                if (code < 0 && code != AVERROR_INVALIDDATA && code != AVERROR(EAGAIN)) {
                    av_packet_unref(packet);
                    Fail(code);
                }
            }
            av_packet_unref(packet);
        }
    }

    int Read(float* out, int frames)
    {
        int done = 0;
        while (done < frames) {
            if (pendingOffset < pending.size()) {
                // count is in floats, two per frame. For example, with 4096 frames wanted and 1000
                // floats pending, 1000 floats are copied, which is 500 frames.
                const size_t count = std::min(size_t(frames - done) * SoundMixChannels, pending.size() - pendingOffset);
                std::memcpy(out + size_t(done) * SoundMixChannels, pending.data() + pendingOffset, count * sizeof(float));
                pendingOffset += count;
                done += static_cast<int>(count / SoundMixChannels);
                continue;
            }
            if (finished)
                break;
            DecodeMore();
        }
        position += done;
        return done;
    }

    void Skip(int64_t samples)
    {
        // Decodes and throws away up to 4096 frames at a time, and stops early at the end of the
        // sound.
        std::vector<float> scratch(size_t(4096) * SoundMixChannels);
        while (samples > 0) {
            const int got = Read(scratch.data(), static_cast<int>(std::min<int64_t>(samples, 4096)));
            if (got == 0)
                return;
            samples -= got;
        }
    }

    // Asks the container for a place shortly before `sample`; false when it cannot.
    bool IndexSeek(int64_t sample)
    {
        const AVStream* stream = format->streams[streamIndex];
        // Asks the container for a place one second before the target. AVSEEK_FLAG_BACKWARD
        // settles on a place at or before that time, and Skip then decodes up to the exact sample.
        int64_t ts = av_rescale_q(std::max<int64_t>(sample - SoundMixRate, 0), AVRational{1, SoundMixRate},
                                  stream->time_base);
        if (stream->start_time != AV_NOPTS_VALUE)
            ts += stream->start_time;
        if (av_seek_frame(format, streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Decoder, resampler and pending output are reset, because they belong to the old place in
        // the stream.
        avcodec_flush_buffers(codec);
        swr_free(&swr);
        pending.clear();
        pendingOffset = 0;
        inputDone = finished = false;
        positionFromNextFrame = true;
        DecodeMore();
        // Fails when no frame came out or the frame lies past the target; SeekTo then decides how
        // to go on from the state left here.
        if (positionFromNextFrame || position > sample)
            return false;
        return true;
    }
};

TSoundDecoder::TSoundDecoder(const QByteArray& bytes, const QString& name)
    : state(std::make_unique<TState>(bytes, name))
{
}

TSoundDecoder::~TSoundDecoder() = default;

const TSoundDecoder::TInfo& TSoundDecoder::Info() const { return state->info; }

int TSoundDecoder::Read(float* out, int frames) { return frames > 0 ? state->Read(out, frames) : 0; }

int64_t TSoundDecoder::Position() const { return state->position; }

void TSoundDecoder::SeekTo(int64_t sample)
{
    sample = std::max<int64_t>(sample, 0);
    if (sample == state->position)
        return;
    // Only a jump of more than ten seconds ahead tries the index. For example, from position 0,
    // sample 500000 tries it, while sample 400000 is decoded forwards.
    if (sample > state->position + DecodeSeekLimit && state->IndexSeek(sample)) {
        state->Skip(sample - state->position);
        return;
    }
    // Reopens when the target lies behind the position, which also covers an index seek that
    // landed past it, or when an index seek decoded no frame and left the position unknown.
    // Otherwise, including a refused av_seek_frame, it decodes forwards from where it is.
    if (sample < state->position || state->positionFromNextFrame) {
        // Starting over is exact and cheap: opening reads only the file's header.
        const QByteArray bytes = state->bytes;
        const QString name = state->name;
        state = std::make_unique<TState>(bytes, name);
    }
    state->Skip(sample - state->position);
}
