// The export side of the comparison scripts: writes the benchmark animation as a project file
// or as numbered BMP files, or exports it as a GIF and reports the time and the memory the
// export took.
//
//   export_compare project FILE.klt [FRAMES [FIGURES]]   writes the project file
//   export_compare bitmaps BASE [FRAMES [FIGURES]]   writes BASE000.bmp ... (one per frame)
//   export_compare gif FILE [FRAMES [FIGURES]]       the streaming export (ExportGif)
//   export_compare gif-in-memory FILE [...]          the whole GIF built in memory first (BuildGif)
// The GIF modes print "seconds frames_per_second export_peak_bytes process_peak_bytes": the
// growth of the resident set during the export, and the peak of the whole process.
// FRAMES defaults to 300, FIGURES (Stickmen per frame) to 5.

#include "BenchProject.h"

#include "export/Export.h"
#include "gif/GIFImage.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>

namespace {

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

void TimeExport(int frameCount, const std::function<void()>& exportGif)
{
    const long before = CurrentResidentBytes();
    QElapsedTimer timer;
    timer.start();
    exportGif();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long peak = PeakResidentBytes();
    std::printf("%.3f %.1f %ld %ld\n", seconds, frameCount / seconds, peak - before, peak);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: export_compare project|bitmaps|gif|gif-in-memory FILE [FRAMES [FIGURES]]\n");
        return 2;
    }
    const int frameCount = argc > 3 ? std::atoi(argv[3]) : 300;
    const int figures = argc > 4 ? std::atoi(argv[4]) : 5;
    TProject project;
    FillBenchProject(project, frameCount, 505, 425, figures);
    const QString target = QString::fromLocal8Bit(argv[2]);
    TGifOptions gifOptions;
    gifOptions.Delay = 5;

    const char* mode = argv[1];
    if (std::strcmp(mode, "project") == 0) {
        SaveProject(project, RemoveExtention(target));  // SaveProject adds ".klt"
    } else if (std::strcmp(mode, "bitmaps") == 0) {
        TBitmapOptions options;
        options.SaveRepeatedFrames = false;
        ExportBitmaps(project, target, options);
    } else if (std::strcmp(mode, "gif") == 0) {
        TimeExport(frameCount, [&] { ExportGif(project, target, gifOptions); });
    } else if (std::strcmp(mode, "gif-in-memory") == 0) {
        TimeExport(frameCount, [&] { BuildGif(project, gifOptions)->SaveToFile(target); });
    } else {
        std::fprintf(stderr, "unknown mode %s\n", mode);
        return 2;
    }
    return 0;
}
