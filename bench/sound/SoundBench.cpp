// Sound: opening a project with 10 minutes of 48 kHz stereo sound (time and memory beyond the
// encoded bytes, against the same project without it), and playback's start to its first
// block of sound in the middle of a 3-minute MP3: the stream's first block alone, and the
// editor's Play to the first buffer handed to the output. The sounds are made once by the
// ffmpeg tool.
//
// Targets: the open adds at most 0.2 s and 20 MB beyond the encoded bytes; the first sound
// comes at most 50 ms after Play (BM_PlayToFirstBuffer).

#include "../editor/SilentEditor.h"

#include "core/FileIO.h"
#include "editor/Editor.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "sound/SoundMix.h"
#include "sound/SoundStream.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

// The file ffmpeg makes from the arguments, kept in the temporary folder between runs.
QString MadeSound(const QString& name, const QStringList& args)
{
    const QString path = QDir::temp().filePath(name);
    if (!QFile::exists(path)) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args + QStringList{path});
        ffmpeg.waitForFinished(-1);
    }
    return path;
}

QStringList Tones(int seconds, int rate)
{
    return {"-f", "lavfi", "-i",
            QStringLiteral("aevalsrc=0.3*sin(2*PI*220*t)*sin(2*PI*0.5*t)+0.05*random(0)|0.3*sin(2*PI*330*t)+0.05*random(1)"
                           ":s=%1:d=%2")
                .arg(rate)
                .arg(seconds)};
}

// 100 frames of 5 ticks at 50 ms: 25 seconds of animation.
void FillFrames(TProject& project)
{
    for (int i = 0; i < 100; ++i)
        project.AppendFrame(TFigures{}, 5);
}

QByteArray ProjectWithSound(const QString& sound)
{
    TProject project;
    FillFrames(project);
    if (!sound.isEmpty())
        project.Sounds.push_back(ImportSoundFile(sound, 0));
    return ProjectFileBytes(project);
}

// Resident and peak resident bytes (VmRSS, VmHWM); ResetPeak starts a new peak from now.
long StatusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::strlen(key))) * 1024;
    return 0;
}

void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// What the editor does to open a project: read the file, then try each clip once. The memory
// counters are what the open holds afterwards and at its peak beyond the encoded sound bytes,
// the file's own bytes included.
void Open(benchmark::State& state, const QByteArray& file)
{
    const QString path = QDir::temp().filePath(QStringLiteral("kelto_bench_open.klt"));
    WriteFileAtomically(path, file);
    long held = 0;
    long peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const long before = StatusBytes("VmRSS:");
        ResetPeak();
        auto project = LoadProject(path, 50);
        benchmark::DoNotOptimize(UndecodableSounds(project->Sounds));
        const long encoded = long(SoundBytes(project->Sounds));
        peak = StatusBytes("VmHWM:") - before - encoded;
        malloc_trim(0);  // what was freed on the way goes back before what is held is counted
        held = StatusBytes("VmRSS:") - before - encoded;
    }
    state.counters["held_MB_beyond_encoded"] = double(held) / 1e6;
    state.counters["peak_MB_beyond_encoded"] = double(peak) / 1e6;
}

void BM_OpenWithoutSound(benchmark::State& state) { Open(state, ProjectWithSound({})); }

void BM_OpenWithTenMinutesOfMp3(benchmark::State& state)
{
    const QByteArray file = ProjectWithSound(MadeSound(QStringLiteral("kelto_bench_10min.mp3"),
                                                       Tones(600, 48000) + QStringList{"-c:a", "libmp3lame", "-b:a", "192k"}));
    state.counters["file_MB"] = double(file.size()) / 1e6;
    Open(state, file);
}

void BM_OpenWithTenMinutesOfWav(benchmark::State& state)
{
    const QByteArray file = ProjectWithSound(MadeSound(QStringLiteral("kelto_bench_10min.wav"), Tones(600, 48000)));
    state.counters["file_MB"] = double(file.size()) / 1e6;
    Open(state, file);
}

// Play from frame 50 (12.5 s into a 3-minute song): the stream is made and its first block of
// 10 ms mixed, which is what the output device asks for first.
void BM_PlaybackStartToFirstSound(benchmark::State& state)
{
    TProject project;
    FillFrames(project);
    project.Sounds.push_back(ImportSoundFile(
        MadeSound(QStringLiteral("kelto_bench_3min.mp3"), Tones(180, 44100) + QStringList{"-c:a", "libmp3lame", "-b:a", "192k"}),
        0));
    const int64_t from = MsToSample(FrameStartMs(project, 50));
    std::vector<float> block(480 * 2);
    for (auto _ : state) {
        TSoundStream stream(project, from, MsToSample(AnimationMs(project)), true);
        stream.Read(block.data(), 480);
        benchmark::DoNotOptimize(block.data());
    }
}

// An output in place of the device that does what the Qt one does when playback starts: makes
// the stream and hands the sink its first buffer, which the sink pulls at once (60 ms, the
// sink's whole buffer). It notes when that buffer is ready.
class TFirstBufferOutput : public TSoundOutput {
public:
    bool Start(const TProject& project, int64_t from, int64_t end, bool loop) override
    {
        stream.emplace(project, from, end, loop);
        stream->Read(buffer.data(), FirstBufferFrames);
        benchmark::DoNotOptimize(buffer.data());
        handed = std::chrono::steady_clock::now();
        return true;
    }
    void Stop() override { stream.reset(); }
    int64_t Position() const override { return 0; }
    void PlaySlice(const TProject&, int64_t, int64_t) override {}

    static constexpr int FirstBufferFrames = SoundMixRate * 60 / 1000;
    std::optional<TSoundStream> stream;
    std::vector<float> buffer = std::vector<float>(size_t(FirstBufferFrames) * SoundMixChannels);
    std::chrono::steady_clock::time_point handed;
};

// The editor's Play from stored frame 51 (12.5 s into a 3-minute MP3) to the first buffer the
// output has: target at most 50 ms.
void BM_PlayToFirstBuffer(benchmark::State& state)
{
    EnsureBenchApplication();
    TSilentInteraction ui;
    TEditor editor(ui);
    TFirstBufferOutput output;
    editor.SetSoundOutput(&output);
    std::vector<TFigures> frames(100, editor.EditedFigures());
    editor.InsertFrames(0, std::move(frames), std::vector<uint16_t>(100, 5), QStringLiteral("Frames"));
    editor.SetFrameRate(50);
    editor.AddSound(MadeSound(QStringLiteral("kelto_bench_3min.mp3"),
                              Tones(180, 44100) + QStringList{"-c:a", "libmp3lame", "-b:a", "192k"}),
                    0);
    editor.FrameClick(50);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        editor.Play();
        state.SetIterationTime(std::chrono::duration<double>(output.handed - start).count());
        if (!editor.SoundClocked())
            state.SkipWithError("playback did not start the sound");
        editor.Stop();
    }
}

}  // namespace

BENCHMARK(BM_OpenWithoutSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithTenMinutesOfMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenWithTenMinutesOfWav)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaybackStartToFirstSound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToFirstBuffer)->UseManualTime()->Unit(benchmark::kMillisecond);
