// Starts the real editor under a virtual X display, waits for its main window and closes it
// through the window system's close request: the program must show the window and end cleanly.
// A program that does not end within a minute of the request is killed and the test fails. The
// program keeps its settings in a folder of its own, never in the user's.
#include "core/FileIO.h"
#include "project/Project.h"
#include "project/RecoveryFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

bool CommandExists(const char* name)
{
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

TEST(KeltoSmoke, WindowAppearsAndClosesCleanly)
{
    if (!CommandExists("xvfb-run"))
        GTEST_SKIP() << "xvfb-run is not installed";
    // Its own data folder, so that no recovery file of another run can ask a question first.
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::string script =
        "XDG_DATA_HOME='" + data.path().toStdString() + "' "
        "xvfb-run -a -s '-screen 0 1024x768x24' sh -c '"
        "config=$(mktemp -d); "
        "env -u QT_QPA_PLATFORM XDG_CONFIG_HOME=\"$config\" \"$0\" & app=$!; "
        "\"$1\" \"Untitled - Kelto 3 Beta\" 60000; closer=$?; "
        "if [ $closer -ne 0 ]; then kill $app; fi; "
        "( sleep 60; kill $app ) </dev/null >/dev/null 2>&1 & watchdog=$!; "
        "wait $app; status=$?; kill $watchdog 2>/dev/null; "
        "rm -rf \"$config\"; "
        "echo \"closer=$closer kelto=$status\"; "
        "[ $closer -eq 0 ] && [ $status -eq 0 ]' '" KELTO_EXECUTABLE "' '" KELTO_WINDOW_CLOSER "'";
    const int result = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(result));
    EXPECT_EQ(WEXITSTATUS(result), 0);
}

// Kills the real editor with SIGKILL after two frames were added, starts it again and answers
// the restore question with Yes: the restored work must move into the new run's recovery file,
// which holds the two frames.
TEST(KeltoSmoke, KilledEditorOffersItsWorkOnTheNextStart)
{
    if (!CommandExists("xvfb-run") || !CommandExists("xdotool"))
        GTEST_SKIP() << "xvfb-run or xdotool is not installed";
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString folder = QDir(data.path()).filePath(QStringLiteral("Kelto/recovery"));
    // Its display numbers start away from those of the other tests that use Xvfb at the same
    // time, which start at 99. The script gives up on each step within seconds; `timeout`
    // ends all it started should it still hang.
    const std::string script = "XDG_DATA_HOME='" + data.path().toStdString() + "' XDG_CONFIG_HOME='" +
                               data.path().toStdString() + "/config' timeout -k 5 100 xvfb-run -a -n 170 -s '-screen 0 1024x768x24' sh '" KELTO_CRASH_SCRIPT "' '" KELTO_EXECUTABLE
                               "' '" + folder.toStdString() + "' 2>&1";
    std::string output;
    FILE* run = popen(script.c_str(), "r");
    ASSERT_NE(run, nullptr);
    char buffer[256];
    while (fgets(buffer, sizeof buffer, run))
        output += buffer;
    const int result = pclose(run);
    ASSERT_TRUE(WIFEXITED(result)) << output;
    const int code = WEXITSTATUS(result);
    ASSERT_EQ(code, 0) << "CrashAndRestore.sh " << (code == 124 ? "hung and was stopped" : "failed") << ":\n" << output;

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.krec")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const TRecovered restored = ReadRecoveryFile(ReadWholeFile(QDir(folder).filePath(files[0])), 50);
    EXPECT_EQ(restored.Project->FrameCount(), 2);
}

}  // namespace
