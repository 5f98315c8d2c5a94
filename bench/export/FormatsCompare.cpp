// The Kelto side of compare_ffmpeg.sh and memory_formats.sh: the benchmark animation (five
// walking Stickmen on 505 x 425) as a project file, as raw frames, or exported in-process.
//
//   formats_compare project FILE.klt FRAMES     writes the animation as a project
//   formats_compare raw FRAMES                  writes the frames as packed RGB to stdout, each
//                                               as often as the video shows it, padded to even sides
//   formats_compare export OUT.EXT FRAMES       exports by the extension (.mp4 .webm .png .webp .gif)
//                                               with default options and prints "seconds peak_bytes"
//   formats_compare export OUT.EXT FRAMES SOUND the same with the sound file as a clip from frame 1
// Each also takes [--scale F] (frames of the canvas size times F) and [--smooth] (the Stickmen
// in smooth lines; by default by the pixel rules, as a project from an old file).

#include "BenchProject.h"

#include "export/ApngExport.h"
#include "export/Export.h"
#include "export/ExportFormats.h"
#include "export/FrameSource.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "core/FileIO.h"
#include "sound/SoundMix.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

long PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

void WriteRaw(const TProject& project, const TExportLook& look)
{
    TFrameSource frames(project, look);
    const TVideoRate rate = VideoRate(frames.IntervalMs(), 0);
    std::vector<unsigned char> picture;
    int width = 0;
    while (frames.Next()) {
        const QImage& canvas = frames.Image();
        if (picture.empty()) {
            // The video's size: the scaled canvas padded to even sides.
            width = canvas.width() + canvas.width() % 2;
            const int height = canvas.height() + canvas.height() % 2;
            picture.assign(size_t(width) * height * 3, 255);
        }
        for (int y = 0; y < canvas.height(); ++y) {
            const auto* source = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            unsigned char* target = picture.data() + size_t(y) * width * 3;
            for (int x = 0; x < canvas.width(); ++x) {
                *target++ = static_cast<unsigned char>(qRed(source[x]));
                *target++ = static_cast<unsigned char>(qGreen(source[x]));
                *target++ = static_cast<unsigned char>(qBlue(source[x]));
            }
        }
        const int64_t copies = VideoFramesBefore(frames.EndMs(), rate) - VideoFramesBefore(frames.StartMs(), rate);
        for (int64_t i = 0; i < copies; ++i)
            std::fwrite(picture.data(), 1, picture.size(), stdout);
    }
}

template <typename TOptions>
TOptions WithLook(const TExportLook& look)
{
    TOptions options;
    options.Look = look;
    return options;
}

void Export(const TProject& project, const QString& out, const TExportLook& look)
{
    switch (ExportFormatOfPath(out).value_or(TExportFormat::Bitmaps)) {
    case TExportFormat::Mp4:
        ExportVideo(project, out, TVideoCodec::H264, WithLook<TVideoOptions>(look));
        break;
    case TExportFormat::WebM:
        ExportVideo(project, out, TVideoCodec::Vp9, WithLook<TVideoOptions>(look));
        break;
    case TExportFormat::Apng:
        ExportApng(project, out, WithLook<TApngOptions>(look));
        break;
    case TExportFormat::WebP:
        ExportWebP(project, out, WithLook<TWebPOptions>(look));
        break;
    case TExportFormat::Gif:
        ExportGif(project, out, WithLook<TGifOptions>(look));
        break;
    case TExportFormat::Bitmaps:
        std::fprintf(stderr, "unknown format %s\n", qPrintable(out));
        std::exit(2);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments();
    // The look's options, wherever they stand; the rest are the positional arguments.
    TExportLook look;
    bool smooth = false;
    for (qsizetype i = 1; i < args.size();) {
        if (args[i] == QLatin1String("--smooth")) {
            smooth = true;
            args.removeAt(i);
        } else if (args[i] == QLatin1String("--scale") && i + 1 < args.size()) {
            look.Scale = args[i + 1].toDouble();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    const bool isRaw = args.size() == 3 && args[1] == QLatin1String("raw");
    const bool withSound = args.size() == 5 && args[1] == QLatin1String("export");
    if (!isRaw && args.size() != 4 && !withSound) {
        std::fprintf(stderr, "usage: formats_compare project FILE.klt FRAMES | raw FRAMES | export OUT FRAMES"
                             " [--scale F] [--smooth]\n");
        return 2;
    }
    TProject project;
    FillBenchProject(project, args[isRaw ? 2 : 3].toInt());
    project.SmoothLines = smooth;
    if (isRaw) {
        WriteRaw(project, look);
        return 0;
    }
    if (args[1] == QLatin1String("project")) {
        WriteFileAtomically(args[2], ProjectFileBytes(project));
        return 0;
    }
    QElapsedTimer timer;
    // The clip is imported (as File › Load Sound does) before the export is timed.
    if (withSound)
        project.Sounds.push_back(ImportSoundFile(args[4], 0));
    timer.start();
    Export(project, args[2], look);
    std::printf("%.3f %ld\n", static_cast<double>(timer.nsecsElapsed()) / 1e9, PeakResidentBytes());
    return 0;
}
