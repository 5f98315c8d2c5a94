// kelto-cli sound: adding, removing and listing clips, and the sound in info and export.

#include "cli/CliRun.h"
#include "core/FileIO.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/SoundFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test starts with a 40 x 30 project of three empty frames, each shown twice, saved as
// walk.klt and kept as original bytes, plus beep.wav, a half-second tone from MakeWav, and
// noise.mp3, 3000 bytes of the letter n.
class CliSound : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        project.AnimationWidth = 40;
        project.AnimationHeight = 30;
        // Three frames make 1 to 3 the valid --at values; 0 and 4 are usage errors below.
        for (int i = 0; i < 3; ++i)
            project.AppendFrame(TFigures{}, 2);
        SaveProject(project, Path("walk"));
        original = ReadWholeFile(Path("walk.klt"));
        // The 0.5 second length is what --list reports as 0.500 s.
        Write("beep.wav", MakeWav(QStringLiteral("0.5*sin(2*PI*440*t)"), 0.5));
        Write("noise.mp3", QByteArray(3000, 'n'));
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // The QFile closes when it leaves scope, so the bytes are on disk before the next step runs.
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir dir;
    TProject project;
    QByteArray original;
};

}  // namespace

TEST_F(CliSound, AddListRemoveRoundTrip)
{
    const QString walk = Path("walk.klt");
    const QString with = Path("with.klt");
    // --at counts frames from 1 and the project stores them from 0, so frame 2 becomes StartFrame
    // 1.
    CliResult added = RunCli({"sound", walk, with, "--add", Path("beep.wav"), "--at", "2", "--volume", "150"});
    ASSERT_EQ(added.ExitCode, 0) << added.Err.constData();
    // OUT may be IN.
    added = RunCli({"sound", with, with, "--add", Path("beep.wav"), "--at", "3"});
    ASSERT_EQ(added.ExitCode, 0) << added.Err.constData();

    const auto loaded = LoadProjectFromBytes(ReadWholeFile(with), 50);
    ASSERT_EQ(loaded->Sounds.size(), 2u);
    // The clip holds the WAV file's bytes exactly as given.
    EXPECT_EQ(loaded->Sounds[0].Encoded, ReadWholeFile(Path("beep.wav")));
    EXPECT_EQ(loaded->Sounds[0].StartFrame, 1);
    EXPECT_EQ(loaded->Sounds[0].Volume, 150);
    EXPECT_EQ(loaded->Sounds[1].Volume, 100);
    // Once the project carries sounds it is written in the sectioned version, which info reports
    // as version 4.
    EXPECT_EQ(InflateProjectFile(ReadWholeFile(with))[0], SectionedProjectVersion);

    const CliResult list = RunCli({"sound", with, "--list"});
    EXPECT_EQ(list.ExitCode, 0);
    // One line per clip, numbered from 1, with the frame counted from 1 again and the volume as a
    // percentage.
    EXPECT_EQ(list.Out, QByteArray("  1: \"beep.wav\", frame 2, 0.500 s, pcm_s16le, 2 channels, 48000 Hz, volume 150 %\n"
                                   "  2: \"beep.wav\", frame 3, 0.500 s, pcm_s16le, 2 channels, 48000 Hz, volume 100 %\n"));
    const CliResult info = RunCli({"info", with});
    EXPECT_TRUE(info.Out.contains("Kelto project, version 4\n"));
    // info prints the same clip lines as --list, right after its own count line.
    EXPECT_TRUE(info.Out.contains("sounds: 2\n" + list.Out)) << info.Out.constData();
    const CliResult json = RunCli({"info", "--json", with});
    EXPECT_TRUE(json.Out.contains("\"sounds\":[{\"name\":\"beep.wav\",\"frame\":2,")) << json.Out.constData();

    // Clip numbers count from 1; the second clip is removed first, then the first, which leaves
    // the project without sounds.
    ASSERT_EQ(RunCli({"sound", with, with, "--remove", "2"}).ExitCode, 0);
    ASSERT_EQ(RunCli({"sound", with, with, "--remove", "1"}).ExitCode, 0);
    // Without sound the project is the version-3 file it was.
    EXPECT_EQ(ReadWholeFile(with), original);
}

TEST_F(CliSound, ASoundThatDoesNotDecodeWritesNothing)
{
    const QString walk = Path("walk.klt");
    // The run writes over its own input, and the failure must leave walk.klt byte for byte as it
    // was.
    const CliResult result = RunCli({"sound", walk, walk, "--add", Path("noise.mp3"), "--at", "1"});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_TRUE(result.Err.contains("cannot read the sound file \"noise.mp3\"")) << result.Err.constData();
    EXPECT_EQ(ReadWholeFile(walk), original);
    // A sound file that does not exist is also exit 1, and OUT is not created.
    const CliResult missing = RunCli({"sound", walk, Path("out.klt"), "--add", Path("gone.wav"), "--at", "1"});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_FALSE(QFile::exists(Path("out.klt")));
}

TEST_F(CliSound, UsageErrors)
{
    const QString walk = Path("walk.klt");
    const QString out = Path("out.klt");
    const QString beep = Path("beep.wav");
    // The cases give no action, --add without --at, --at outside the three frames, a volume of
    // 201, --add together with --list, --remove of clip 1 while walk.klt has no clips, --volume
    // with --remove, --list with an OUT path, and a .gif output.
    const QList<QStringList> cases{
        {"sound", walk, out},
        {"sound", walk, out, "--add", beep},
        {"sound", walk, out, "--add", beep, "--at", "0"},
        {"sound", walk, out, "--add", beep, "--at", "4"},
        {"sound", walk, out, "--add", beep, "--at", "1", "--volume", "201"},
        {"sound", walk, out, "--add", beep, "--at", "1", "--list"},
        {"sound", walk, out, "--remove", "1"},
        {"sound", walk, out, "--remove", "1", "--volume", "20"},
        {"sound", walk, out, "--list"},
        {"sound", walk, Path("out.gif"), "--add", beep, "--at", "1"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        ExpectUsageError(RunCli(arguments));
    }
    // No rejected run creates out.klt.
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CliSound, ExportWritesTheSoundTrackAndTellsWhenAFormatCannot)
{
    const QString with = Path("with.klt");
    ASSERT_EQ(RunCli({"sound", Path("walk.klt"), with, "--add", Path("beep.wav"), "--at", "1"}).ExitCode, 0);
    const CliResult video = RunCli({"export", with, Path("walk.mp4")});
    ASSERT_EQ(video.ExitCode, 0) << video.Err.constData();
    QProcess probe;
    // ffprobe lists the codec of each stream, one per line, so the MP4 must hold an H.264 video
    // stream followed by an AAC audio stream; ffprobe has to be on the path for this check.
    probe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                            Path("walk.mp4")});
    probe.waitForFinished(60000);
    EXPECT_EQ(probe.readAllStandardOutput(), QByteArray("h264\naac\n"));

    const CliResult gif = RunCli({"export", with, Path("walk.gif")});
    EXPECT_EQ(gif.ExitCode, 0);
    // A GIF cannot carry the sound; the export still succeeds and says so on standard error.
    EXPECT_TRUE(gif.Err.contains("carries no sound")) << gif.Err.constData();
}
