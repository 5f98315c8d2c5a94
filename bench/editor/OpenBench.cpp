// Opening a 10,000-frame project (505 x 425, 10 Stickmen a frame, every frame posed
// differently) in the main window, from the moment the file dialog has answered until the
// event loop is idle again: the window shown, the strip scrolled to its end and painted.
// Memory: the heap in use (glibc mallinfo2) and the resident size once the window is idle.
#include "../project/StickmenProject.h"
#include "SilentEditor.h"
#include "editor/Editor.h"
#include "windows/MainForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int FrameCount = 10000;
constexpr int FiguresPerFrame = 10;

// Answers the open dialog with one file and everything else with No or Cancel.
class TOpenOnly : public TSilentInteraction {
public:
    QString Path;
    void ShowMessage(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    std::optional<QString> OpenFile(const TOpenRequest&) override { return Path; }
};

void EnsureApplication()
{
    if (!QApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// Runs the event loop until three zero-time timers in a row have fired: everything posted
// before (paints, the idle work they schedule) has been handled.
void ProcessEventsUntilIdle()
{
    QEventLoop loop;
    int rounds = 0;
    std::function<void()> ping = [&] {
        if (++rounds == 3)
            loop.quit();
        else
            QTimer::singleShot(0, ping);
    };
    QTimer::singleShot(0, ping);
    loop.exec();
}

double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

const QString& ProjectPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("long.klt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(MakeStickmenProject(FrameCount, FiguresPerFrame).File) < 0)
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return file;
    }();
    return path;
}

void BM_OpenLongProjectInTheWindow(benchmark::State& state)
{
    EnsureApplication();
    const QString path = ProjectPath();
    TOpenOnly ui;
    ui.Path = path;
    double heapBefore = 0, heapAfter = 0, residentAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TMainForm>(&ui);
        form->show();
        ProcessEventsUntilIdle();
        malloc_trim(0);
        heapBefore = static_cast<double>(mallinfo2().uordblks);
        state.ResumeTiming();

        form->OpenAnimation1Click();
        ProcessEventsUntilIdle();

        state.PauseTiming();
        if (form->Editor().FrameCount() != FrameCount)
            state.SkipWithError("the project did not open");
        heapAfter = static_cast<double>(mallinfo2().uordblks);
        residentAfter = ResidentMB();
        form.reset();
        ProcessEventsUntilIdle();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapAfter / 1e6;
    state.counters["heap_growth_MB"] = (heapAfter - heapBefore) / 1e6;
    state.counters["resident_MB"] = residentAfter;
}
BENCHMARK(BM_OpenLongProjectInTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
