#pragma once

#include "export/AsideFile.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

// One video stream encoded by FFmpeg's libavcodec and written by one of libavformat's muxers
// to a file beside the target, renamed over the target by Finish. Destroying an unfinished
// output (a cancel, an error) frees everything and leaves no file behind.
//
// Typical use:
//   TFFmpegOutput out(path, settings);
//   AVFrame* frame = out.WritableFrame();   // fill its planes
//   out.Send(pts, duration);
//   out.Finish();
class TFFmpegOutput {
public:
    using TOptions = std::vector<std::pair<const char*, const char*>>;

    struct TSettings {
        const char* Muxer = nullptr;    // libavformat's short name: "mp4", "webm", "apng"
        const char* Encoder = nullptr;  // libavcodec's encoder name: "libx264", "libvpx-vp9", "apng"
        AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
        int Width = 0;
        int Height = 0;
        AVRational TimeBase{1, 1000};    // of the pts and durations given to Send
        AVRational FrameRate{0, 1};      // constant rate, or 0/1 for frames of varying length
        bool TagBt601Video = false;      // limited-range BT.601 colours from sRGB pictures
        TOptions EncoderOptions;
        TOptions MuxerOptions;
        // A second stream of sound in the mix format (48 kHz stereo), or none when nullptr:
        // libavcodec's encoder name ("aac", "libopus") and its bit rate.
        const char* AudioEncoder = nullptr;
        int64_t AudioBitRate = 0;
    };

    // Opens the encoder and the muxer and writes the file header. Throws KeltoError.
    TFFmpegOutput(const QString& target, const TSettings& settings);
    ~TFFmpegOutput();
    TFFmpegOutput(const TFFmpegOutput&) = delete;
    TFFmpegOutput& operator=(const TFFmpegOutput&) = delete;

    // The picture to fill before the next Send; the encoder may still hold the last one, in
    // which case this is a fresh buffer.
    AVFrame* WritableFrame();
    // Encodes the current picture shown from `pts` for `duration` (in the time base).
    void Send(int64_t pts, int64_t duration);
    // The same for a picture of the encoder's size and pixel format made elsewhere (reference
    // counted: the encoder keeps a reference for as long as it needs the picture).
    void Send(AVFrame* picture, int64_t pts, int64_t duration);
    // Sound, when the settings ask for it: samples per channel of every SendAudio but the last.
    int AudioFrameSize() const;
    // Encodes the next `frames` (at most AudioFrameSize()) stereo sample pairs, interleaved.
    // The first sample is at time 0; the encoder's start padding is declared to the muxer,
    // which stores it as its format expects, so decoders leave it out.
    void SendAudio(const float* samples, int frames);

    // The same in two halves, so that sound can be encoded on a thread of its own while the
    // pictures are: EncodeAudio and FinishAudio touch only the sound encoder and hand back
    // the packets that came out; WriteAudio, on the thread that sends the pictures, muxes one.
    struct TFreePacket {
        void operator()(AVPacket* packet) const;
    };
    using TPacket = std::unique_ptr<AVPacket, TFreePacket>;
    void EncodeAudio(const float* samples, int frames, std::vector<TPacket>& packets);
    // Drains the sound encoder; afterwards no more sound is taken.
    void FinishAudio(std::vector<TPacket>& packets);
    void WriteAudio(TPacket packet);

    // Drains the picture encoder; afterwards no more pictures are taken.
    void FinishVideo();
    // Drains the encoders that are not yet drained, writes the trailer and renames the file
    // into place.
    void Finish();

private:
    void OpenAudio(const TSettings& settings);
    void Drain();
    void DrainAudio(std::vector<TPacket>& packets);
    void Write(AVPacket* written, AVCodecContext* from, AVStream* to);
    [[noreturn]] void Fail(const char* what, int code) const;

    struct TFreeFormat {
        void operator()(AVFormatContext* format) const;
    };
    struct TFreeCodec {
        void operator()(AVCodecContext* codec) const;
    };
    struct TFreeFrame {
        void operator()(AVFrame* frame) const;
    };

    QString target;
    TAsideFile file;
    // Declared so that the muxer (and its open file) goes before the temporary file is removed.
    std::unique_ptr<AVFormatContext, TFreeFormat> format;
    std::unique_ptr<AVCodecContext, TFreeCodec> codec;
    std::unique_ptr<AVFrame, TFreeFrame> frame;
    std::unique_ptr<AVPacket, TFreePacket> packet;
    AVStream* stream = nullptr;  // owned by format
    // Durations of pictures sent but not yet come out of the encoder, by pts.
    std::map<int64_t, int64_t> durations;
    std::unique_ptr<AVCodecContext, TFreeCodec> audioCodec;
    std::unique_ptr<AVFrame, TFreeFrame> audioFrame;
    AVStream* audioStream = nullptr;  // owned by format
    int64_t audioPts = 0;
    bool videoFinished = false;
    bool audioFinished = false;
};
