/*
 * Encodes pictures, and optionally stereo sound, with libavcodec and muxes them with libavformat
 * into the aside file, which Finish commits. The constructor sets up the video encoder, then the
 * optional sound encoder, the reused frames, the opened file and the header, and every failure
 * goes through Fail as a KeltoError naming the target. Pictures go from Send through
 * avcodec_send_frame to Drain, which restores each picture's duration and writes the packet. Sound
 * goes from EncodeAudio to DrainAudio into a packet list that WriteAudio muxes. Finish drains each
 * encoder once, writes the trailer, closes and commits.
 */
#include "export/FFmpegOutput.h"

#include "core/KeltoError.h"
#include "project/SoundClips.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// An AVDictionary built from name/value pairs, freed with the object.
class TDictionary {
public:
    // With flags 0, av_dict_set copies both strings, and a repeated name replaces the earlier
    // value, so the last pair wins.
    explicit TDictionary(const TFFmpegOutput::TOptions& options)
    {
        for (const auto& [name, value] : options)
            av_dict_set(&dictionary, name, value, 0);
    }
    ~TDictionary() { av_dict_free(&dictionary); }
    TDictionary(const TDictionary&) = delete;
    TDictionary& operator=(const TDictionary&) = delete;
    // The address is handed out because the open calls replace the dictionary with the options
    // they did not use, and the destructor frees that remainder.
    AVDictionary** Get() { return &dictionary; }

private:
    AVDictionary* dictionary = nullptr;
};

QString ErrorText(int code)
{
    // Zero-filled so the text is terminated whatever av_strerror writes.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromLocal8Bit(text);
}

}  // namespace

// avformat_free_context does not close the I/O context opened by avio_open, so it is closed first.
// pb is null until avio_open succeeds and after Finish's avio_closep.
void TFFmpegOutput::TFreeFormat::operator()(AVFormatContext* format) const
{
    if (format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
}

void TFFmpegOutput::TFreeCodec::operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
void TFFmpegOutput::TFreeFrame::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void TFFmpegOutput::TFreePacket::operator()(AVPacket* packet) const { av_packet_free(&packet); }

TFFmpegOutput::TFFmpegOutput(const QString& target, const TSettings& settings) : target(target), file(target)
{
    // Failures reach the user as KeltoError; the libraries' own chatter would only clutter a
    // terminal.
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* encoder = avcodec_find_encoder_by_name(settings.Encoder);
    if (!encoder)
        throw KeltoError(QStringLiteral("this system's FFmpeg has no %1 encoder").arg(QLatin1String(settings.Encoder)));
    AVFormatContext* newFormat = nullptr;
    int code = avformat_alloc_output_context2(&newFormat, nullptr, settings.Muxer, file.LocalPath().constData());
    if (code < 0)
        Fail("prepare", code);
    // Owned only from here, so any later throw frees the context together with the streams it
    // holds.
    format.reset(newFormat);
    stream = avformat_new_stream(format.get(), nullptr);
    codec.reset(avcodec_alloc_context3(encoder));
    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!stream || !codec || !frame || !packet)
        Fail("prepare", AVERROR(ENOMEM));

    codec->width = settings.Width;
    codec->height = settings.Height;
    codec->pix_fmt = settings.PixelFormat;
    codec->time_base = settings.TimeBase;
    codec->framerate = settings.FrameRate;
    codec->sample_aspect_ratio = AVRational{1, 1};
    codec->thread_count = 0;  // as many as the machine has
    // These lines only tag the stream. Nothing here converts pixels, so the pictures must already
    // be in this range and matrix.
    if (settings.TagBt601Video) {
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->colorspace = AVCOL_SPC_SMPTE170M;
        codec->color_primaries = AVCOL_PRI_BT709;  // sRGB's primaries
        codec->color_trc = AVCOL_TRC_IEC61966_2_1;
    }
    // This must be set before avcodec_open2, so the encoder puts its setup into extradata, which
    // the parameter copy below hands to the stream.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    TDictionary encoderOptions(settings.EncoderOptions);
    // Options the encoder does not recognise stay in the dictionary and are freed with it, without
    // an error.
    code = avcodec_open2(codec.get(), encoder, encoderOptions.Get());
    if (code < 0)
        Fail("start the encoder for", code);
    // This copy comes after opening, so the stream gets the extradata and the values the encoder
    // settled on.
    code = avcodec_parameters_from_context(stream->codecpar, codec.get());
    if (code < 0)
        Fail("prepare", code);
    // avformat_write_header may replace this time base with one the muxer supports, and Write
    // rescales every packet to whatever the stream ends with.
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = settings.FrameRate;
    stream->sample_aspect_ratio = codec->sample_aspect_ratio;

    // Streams must exist before the header is written, so the sound stream is added here.
    if (settings.AudioEncoder)
        OpenAudio(settings);

    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    code = av_frame_get_buffer(frame.get(), 0);
    if (code < 0)
        Fail("prepare", code);

    code = avio_open(&format->pb, file.LocalPath().constData(), AVIO_FLAG_WRITE);
    if (code < 0)
        Fail("open", code);
    TDictionary muxerOptions(settings.MuxerOptions);
    code = avformat_write_header(format.get(), muxerOptions.Get());
    if (code < 0)
        Fail("write", code);
}

TFFmpegOutput::~TFFmpegOutput() = default;

AVFrame* TFFmpegOutput::WritableFrame()
{
    // If the encoder still references the buffer, this gives the frame a new buffer with a copy of
    // the data. The data pointers can therefore change between calls.
    const int code = av_frame_make_writable(frame.get());
    if (code < 0)
        Fail("encode", code);
    return frame.get();
}

void TFFmpegOutput::Send(int64_t pts, int64_t duration) { Send(frame.get(), pts, duration); }

void TFFmpegOutput::Send(AVFrame* picture, int64_t pts, int64_t duration)
{
    picture->pts = pts;
    // The durations are kept by pts because the encoder may delay or reorder pictures, and Drain
    // matches each packet's pts back to its duration. A second picture with the same pts replaces
    // the first one's duration.
    durations[pts] = duration;
    const int code = avcodec_send_frame(codec.get(), picture);
    if (code < 0)
        Fail("encode", code);
    // Draining after every send keeps the encoder's output empty, so the next send does not meet
    // EAGAIN.
    Drain();
}

void TFFmpegOutput::OpenAudio(const TSettings& settings)
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(settings.AudioEncoder);
    if (!encoder)
        throw KeltoError(
            QStringLiteral("this system's FFmpeg has no %1 encoder").arg(QLatin1String(settings.AudioEncoder)));
    audioStream = avformat_new_stream(format.get(), nullptr);
    audioCodec.reset(avcodec_alloc_context3(encoder));
    audioFrame.reset(av_frame_alloc());
    if (!audioStream || !audioCodec || !audioFrame)
        Fail("prepare", AVERROR(ENOMEM));
    // Planar floats for FFmpeg's AAC encoder, interleaved ones for libopus.
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    // The first float format in the encoder's own list order is taken. A missing list, or one with
    // neither format, ends in EINVAL.
    for (const AVSampleFormat* f = encoder->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
        if ((*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_FLT) && sampleFormat == AV_SAMPLE_FMT_NONE)
            sampleFormat = *f;
    if (sampleFormat == AV_SAMPLE_FMT_NONE)
        Fail("prepare", AVERROR(EINVAL));
    audioCodec->sample_fmt = sampleFormat;
    audioCodec->sample_rate = SoundMixRate;
    audioCodec->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    audioCodec->bit_rate = settings.AudioBitRate;
    // One tick per sample, so each pts below counts the samples sent before that frame.
    audioCodec->time_base = AVRational{1, SoundMixRate};
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        audioCodec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int code = avcodec_open2(audioCodec.get(), encoder, nullptr);
    if (code < 0)
        Fail("start the sound encoder for", code);
    code = avcodec_parameters_from_context(audioStream->codecpar, audioCodec.get());
    if (code < 0)
        Fail("prepare", code);
    audioStream->time_base = audioCodec->time_base;
    audioFrame->format = sampleFormat;
    audioFrame->sample_rate = SoundMixRate;
    // avcodec_open2 has set frame_size by now. The buffer is allocated for this many samples, so
    // no EncodeAudio call may pass more.
    audioFrame->nb_samples = AudioFrameSize();
    // The buffer is allocated only if the copy succeeded, so one Fail covers both steps.
    code = av_channel_layout_copy(&audioFrame->ch_layout, &audioCodec->ch_layout);
    if (code >= 0)
        code = av_frame_get_buffer(audioFrame.get(), 0);
    if (code < 0)
        Fail("prepare", code);
}

int TFFmpegOutput::AudioFrameSize() const
{
    if (!audioCodec)
        return 0;
    // Encoders that take any frame length report 0, and these get 1024 samples.
    return audioCodec->frame_size > 0 ? audioCodec->frame_size : 1024;
}

void TFFmpegOutput::SendAudio(const float* samples, int frames)
{
    std::vector<TPacket> packets;
    EncodeAudio(samples, frames, packets);
    for (TPacket& packet : packets)
        WriteAudio(std::move(packet));
}

void TFFmpegOutput::EncodeAudio(const float* samples, int frames, std::vector<TPacket>& packets)
{
    // Like WritableFrame, this gets a buffer the encoder no longer holds before it is overwritten.
    int code = av_frame_make_writable(audioFrame.get());
    if (code < 0)
        Fail("encode", code);
    audioFrame->nb_samples = frames;
    if (audioCodec->sample_fmt == AV_SAMPLE_FMT_FLT) {
        std::memcpy(audioFrame->data[0], samples, size_t(frames) * 2 * sizeof(float));
    } else {
        // The pairs are split into the two planes. For example, L0 R0 L1 R1 gives left = L0 L1 and
        // right = R0 R1.
        auto* left = reinterpret_cast<float*>(audioFrame->data[0]);
        auto* right = reinterpret_cast<float*>(audioFrame->data[1]);
        for (int i = 0; i < frames; ++i) {
            left[i] = samples[2 * i];
            right[i] = samples[2 * i + 1];
        }
    }
    // For example, three calls of 1024 samples get pts 0, 1024 and 2048, which leaves audioPts at
    // 3072.
    audioFrame->pts = audioPts;
    audioPts += frames;
    code = avcodec_send_frame(audioCodec.get(), audioFrame.get());
    if (code < 0)
        Fail("encode", code);
    DrainAudio(packets);
}

void TFFmpegOutput::FinishAudio(std::vector<TPacket>& packets)
{
    if (!audioCodec || audioFinished)
        return;
    // The flag is set before sending, so a failed flush is never retried.
    audioFinished = true;
    // A null frame puts the encoder into draining mode, so DrainAudio collects everything up to
    // AVERROR_EOF.
    const int code = avcodec_send_frame(audioCodec.get(), nullptr);
    if (code < 0)
        Fail("encode", code);
    DrainAudio(packets);
}

void TFFmpegOutput::WriteAudio(TPacket packet) { Write(packet.get(), audioCodec.get(), audioStream); }

void TFFmpegOutput::FinishVideo()
{
    if (videoFinished)
        return;
    videoFinished = true;
    const int code = avcodec_send_frame(codec.get(), nullptr);
    if (code < 0)
        Fail("encode", code);
    Drain();
}

// The order matters: every packet reaches the muxer before the trailer, and Commit is reached only
// when every step has succeeded.
void TFFmpegOutput::Finish()
{
    FinishVideo();
    std::vector<TPacket> packets;
    FinishAudio(packets);
    for (TPacket& packet : packets)
        WriteAudio(std::move(packet));
    int code = av_write_trailer(format.get());
    if (code < 0)
        Fail("write", code);
    // Buffered bytes are flushed on close, so a failing write can show only now. This call also
    // nulls pb for TFreeFormat.
    code = avio_closep(&format->pb);
    if (code < 0)
        Fail("write", code);
    file.Commit();
}

void TFFmpegOutput::Drain()
{
    for (;;) {
        // The single packet is reused, because av_interleaved_write_frame takes its data and
        // resets it.
        int code = avcodec_receive_packet(codec.get(), packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return;
        if (code < 0)
            Fail("encode", code);
        // If no duration is found for the pts, the packet keeps the duration the encoder gave it.
        // Found entries are erased, so the map holds only pictures still inside the encoder.
        if (const auto found = durations.find(packet->pts); found != durations.end()) {
            packet->duration = found->second;
            durations.erase(found);
        }
        Write(packet.get(), codec.get(), stream);
    }
}

void TFFmpegOutput::DrainAudio(std::vector<TPacket>& packets)
{
    for (;;) {
        // A fresh packet is made each time, because the packets leave this method and outlive the
        // loop.
        TPacket out(av_packet_alloc());
        if (!out)
            Fail("encode", AVERROR(ENOMEM));
        const int code = avcodec_receive_packet(audioCodec.get(), out.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return;
        if (code < 0)
            Fail("encode", code);
        // The encoder fills its last frame with silence; the track ends with the last sample
        // sent, so that it lasts exactly as long as the pictures.
        if (out->pts != AV_NOPTS_VALUE && out->pts + out->duration > audioPts)
            out->duration = std::max<int64_t>(audioPts - out->pts, 1);
        // For example, with audioPts at 48000, a last packet at pts 47104 lasting 1024 would end
        // at 48128, so its duration is cut to 896.
        packets.push_back(std::move(out));
    }
}

void TFFmpegOutput::Write(AVPacket* written, AVCodecContext* from, AVStream* to)
{
    written->stream_index = to->index;
    // For example, pts 40 in 1/1000 becomes 3600 in 1/90000.
    av_packet_rescale_ts(written, from->time_base, to->time_base);
    const int code = av_interleaved_write_frame(format.get(), written);  // takes the packet's data
    if (code < 0)
        Fail("write", code);
}

void TFFmpegOutput::Fail(const char* what, int code) const
{
    // For example, Fail("open", code) for a target of /tmp/a.mp4 reads "cannot open a.mp4: "
    // followed by libavutil's text for the code.
    throw KeltoError(QStringLiteral("cannot %1 %2: %3")
                         .arg(QLatin1String(what), QFileInfo(target).fileName(), ErrorText(code)));
}
