#pragma once

#include "export/Export.h"

#include <QString>

#include <cstdint>

class TProject;

// Video export: H.264 in MP4 (yuv420p, the index at the front so playback starts while the
// file loads) and VP9 in WebM, both at a constant quality and a constant frame rate. The
// video plays at the editor's playback speed: output frame n shows the stored frame that
// playback shows at n / rate seconds. Odd sizes are padded with white to even ones, which
// 4:2:0 video needs; nothing is cropped. A project with sound that is heard gets a sound track
// too, AAC in MP4 and Opus in WebM, 48 kHz stereo: the mix of its clips from time 0 to the end
// of the last frame, each clip from the sample of its start frame's time.

enum class TVideoCodec { H264, Vp9 };

struct TVideoOptions {
    static constexpr int MinQuality = 0;
    static constexpr int MaxQuality = 100;
    // Crisp lines on flat colours; about CRF 18 for H.264, 22 for VP9.
    static constexpr int DefaultQuality = 65;
    static constexpr int MaxFps = 60;

    // 0 (smallest file) .. 100 (best picture); see VideoCrf.
    int Quality = DefaultQuality;
    // 0 for the playback rate; 1..MaxFps for that rate when it is lower than playback's.
    int Fps = 0;
    TExportLook Look;
};

// A frame rate of Num / Den frames per second.
struct TVideoRate {
    int Num = 1;
    int Den = 1;
    bool operator==(const TVideoRate&) const = default;
};

// Throws KeltoError when Quality or Fps lies outside its range.
void CheckVideoOptions(const TVideoOptions& options);

// The rate of a video of an animation played every `intervalMs` milliseconds per repeat:
// 1000 / intervalMs, at most MaxFps, or `fps` when that is set and lower.
TVideoRate VideoRate(int intervalMs, int fps);

// How many output frames start before `ms` milliseconds: frame n starts at n / rate seconds.
int64_t VideoFramesBefore(int64_t ms, TVideoRate rate);

// The encoder's constant rate factor for a quality: 100 - quality scaled to the codec's range
// (H.264 0..51, VP9 0..63), lower meaning better.
int VideoCrf(TVideoCodec codec, int quality);

// Writes the video to `path` (the full file name) beside it first, then renames it over the
// target. The progress function is called after each stored frame; a cancel or an error
// leaves no file and keeps an existing one. Errors are thrown as KeltoError.
TExportResult ExportVideo(const TProject& project, const QString& path, TVideoCodec codec,
                          const TVideoOptions& options, const TExportProgress& progress = {});
