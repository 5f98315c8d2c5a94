// The export side of compare_imagemagick.sh: writes the benchmark animation as numbered BMP
// files, or exports it as a GIF and reports the time and the memory the export took.
//
//   export_compare bitmaps BASE    writes BASE000.bmp ... BASE299.bmp
//   export_compare gif FILE        writes FILE and prints "seconds fps peak_bytes"

#include "BenchProject.h"

#include "export/Export.h"
#include "project/Project.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr int FrameCount = 300;

long PeakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

long CurrentResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * 4096L;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: export_compare bitmaps BASE | gif FILE\n");
        return 2;
    }
    TProject project;
    FillBenchProject(project, FrameCount);
    const QString target = QString::fromLocal8Bit(argv[2]);

    if (std::strcmp(argv[1], "bitmaps") == 0) {
        TBitmapOptions options;
        options.SaveRepeatedFrames = false;
        ExportBitmaps(project, target, options);
        return 0;
    }
    if (std::strcmp(argv[1], "gif") == 0) {
        const long before = CurrentResidentBytes();
        TGifOptions options;
        options.Delay = 5;
        QElapsedTimer timer;
        timer.start();
        ExportGif(project, target, options);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("%.3f %.1f %ld\n", seconds, FrameCount / seconds, PeakResidentBytes() - before);
        return 0;
    }
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
