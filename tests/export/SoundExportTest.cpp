// Sound in video exports: the ffmpeg tool decodes the files as an independent player would, and
// the click of a clip must be heard where its start frame begins.

#include "export/VideoExport.h"
#include "project/Project.h"
#include "sound/SoundMix.h"
#include "support/SoundFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The left channel of the file's sound track as a player decodes it, at 48 kHz.
std::vector<float> DecodedTrack(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-i", path, "-map", "0:a", "-f",
                                            "f32le", "-ac", "2", "-ar", "48000", "-"});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
    const QByteArray raw = ffmpeg.readAllStandardOutput();
    std::vector<float> left(size_t(raw.size()) / 8);
    for (size_t i = 0; i < left.size(); ++i)
        std::memcpy(&left[i], raw.constData() + i * 8, sizeof(float));
    return left;
}

int64_t FirstLoud(const std::vector<float>& samples)
{
    for (size_t i = 0; i < samples.size(); ++i)
        if (std::fabs(samples[i]) > 0.3f)
            return int64_t(i);
    return -1;
}

// How long the container says the sound track lasts, in samples at 48 kHz. FFmpeg's decoder
// gives an MP4's last AAC frame whole, so the length it declares is what a player keeps.
int64_t DeclaredMp4TrackSamples(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries",
                                            "stream=duration_ts,time_base", "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    const QList<QByteArray> fields = probe.readAllStandardOutput().trimmed().split(',');
    EXPECT_EQ(fields.size(), 2);
    EXPECT_EQ(fields.value(0), QByteArray("1/48000"));
    return fields.value(1).toLongLong();
}

int64_t TrackSamples(const QString& path, const std::vector<float>& decoded)
{
    return path.endsWith(QStringLiteral(".mp4")) ? DeclaredMp4TrackSamples(path) : int64_t(decoded.size());
}

bool HasSoundStream(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a", "-show_entries", "stream=index",
                                            "-of", "csv=p=0", path});
    probe.waitForFinished(60000);
    return !probe.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

TEST(SoundExport, TheClickLandsAtItsFramesTimeInMp4AndWebM)
{
    struct TCase {
        int interval;
        std::vector<uint16_t> repeats;
    };
    // Frame 3 starts at 3 * 7 = 21 ms, at 3 + 5 + 2 = 10 ticks of 13 ms, at 1 + 1 + 1 ticks of
    // 33 ms: none of them a whole video frame, nor a whole codec frame of sound.
    const TCase cases[] = {{7, {1, 1, 1, 2, 3}}, {13, {3, 5, 2, 4, 1}}, {33, {1, 1, 1, 7, 2}}};
    const QByteArray click = MakeWav(ClickAt(0), 0.05);
    QTemporaryDir dir;
    for (const TCase& c : cases) {
        TProject project;
        project.AnimationWidth = 64;
        project.AnimationHeight = 48;
        project.FrameRate = c.interval;
        for (uint16_t repeat : c.repeats)
            project.AppendFrame(TFigures{}, repeat);
        project.Sounds.push_back(ImportSound(click, QStringLiteral("click.wav"), 3));
        const int64_t expected = MsToSample(FrameStartMs(project, 3));
        for (TVideoCodec codec : {TVideoCodec::H264, TVideoCodec::Vp9}) {
            const QString path = dir.filePath(codec == TVideoCodec::H264 ? "c.mp4" : "c.webm");
            ASSERT_EQ(ExportVideo(project, path, codec, {}), TExportResult::Written);
            const std::vector<float> track = DecodedTrack(path);
            EXPECT_NEAR(double(FirstLoud(track)), double(expected), 48.0) << path.toStdString() << " " << c.interval;
            EXPECT_EQ(TrackSamples(path, track), MsToSample(AnimationMs(project))) << path.toStdString() << " " << c.interval;
        }
    }
}

TEST(SoundExport, ALongerSoundIsCutAndMutedOrNoClipsGiveNoTrack)
{
    TProject project;
    project.AnimationWidth = 32;
    project.AnimationHeight = 32;
    project.FrameRate = 10;
    project.AppendFrame(TFigures{}, 3);
    project.AppendFrame(TFigures{}, 2);
    // One second of sound under 50 ms of animation, starting at frame 2.
    project.Sounds.push_back(ImportSound(MakeWav(QStringLiteral("0.5"), 1.0), QStringLiteral("long.wav"), 1));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.mp4"));
    ASSERT_EQ(ExportVideo(project, path, TVideoCodec::H264, {}), TExportResult::Written);
    const std::vector<float> track = DecodedTrack(path);
    EXPECT_EQ(TrackSamples(path, track), 2400);
    EXPECT_NEAR(double(FirstLoud(track)), 1440.0, 48.0);

    project.Sounds[0].Muted = true;
    const QString silent = dir.filePath(QStringLiteral("muted.webm"));
    ASSERT_EQ(ExportVideo(project, silent, TVideoCodec::Vp9, {}), TExportResult::Written);
    EXPECT_FALSE(HasSoundStream(silent));
}

// Pictures and sound are made on threads of their own: the file must not depend on how they
// race (the sound may run seconds ahead of a slow picture), and a cancel at any frame must stop
// both and leave no file.
TEST(SoundExport, ThreadsGiveTheSameFileEveryTimeAndStopOnCancel)
{
    TProject project;
    project.AnimationWidth = 40;
    project.AnimationHeight = 30;
    project.FrameRate = 10;
    for (int i = 0; i < 60; ++i)
        project.AppendFrame(TFigures{}, 10);  // 6 seconds
    project.Sounds.push_back(ImportSound(MakeSound(QStringLiteral("0.3*sin(2*PI*440*t)"), QStringLiteral("0.2"), 7.0,
                                                   QStringLiteral(".wav")),
                                         QStringLiteral("tone.wav"), 2));
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.mp4"));
    const QString second = dir.filePath(QStringLiteral("second.mp4"));
    ASSERT_EQ(ExportVideo(project, first, TVideoCodec::H264, {}), TExportResult::Written);
    // The pictures come slowly this time, so the sound runs as far ahead as it may.
    const auto slow = [](int, int) {
        QThread::msleep(5);
        return true;
    };
    ASSERT_EQ(ExportVideo(project, second, TVideoCodec::H264, {}, slow), TExportResult::Written);
    QFile a(first);
    QFile b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.readAll() == b.readAll());

    for (const int stopAt : {0, 30, 59}) {
        const QString cancelled = dir.filePath(QStringLiteral("cancelled%1.webm").arg(stopAt));
        const auto cancel = [stopAt](int index, int) { return index < stopAt; };
        EXPECT_EQ(ExportVideo(project, cancelled, TVideoCodec::Vp9, {}, cancel), TExportResult::Cancelled) << stopAt;
        EXPECT_FALSE(QFile::exists(cancelled)) << stopAt;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no file left aside";
}
