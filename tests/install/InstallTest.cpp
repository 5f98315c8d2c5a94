// What `cmake --install` puts into a prefix: every file where a desktop looks for it, entries
// that the desktop's own validators accept, manual pages that render, and programs that run
// from there and find their data.
#include "FigureLibrary.h"
#include "windows/MainForm.h"
#include "editor/ProgramFolder.h"
#include "support/ScriptedInteraction.h"
#include "support/TestApplication.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The install tree under test comes from a compile-time macro. AppId is the file-name stem shared
// by the desktop entry, metainfo, MIME package and icons.
const QString Prefix = QStringLiteral(KELTO_TEST_PREFIX);
const QString AppId = QStringLiteral("org.kelto.Kelto");

QString Installed(const QString& relative) { return QDir(Prefix).filePath(relative); }
// The directory macros are string literals, so the "/" is joined to them at compile time and the
// result is resolved under Prefix.
QString InBin(const QString& name) { return Installed(QStringLiteral(KELTO_INSTALL_BINDIR "/") + name); }
QString InShare(const QString& relative) { return Installed(QStringLiteral(KELTO_INSTALL_DATADIR "/") + relative); }
QString InProgramData(const QString& relative)
{
    return Installed(QStringLiteral(KELTO_PROGRAM_DATADIR "/") + relative);
}

// Exit stays -1 when the program did not finish normally, and Err then holds the reason.
struct TRun {
    int Exit = -1;
    QString Out;
    QString Err;
};

// Waits up to 120000 ms. A failure to start, a timeout or a crash returns Exit -1 with a message;
// otherwise stdout and stderr are read as UTF-8 after the process ends.
TRun RunProgram(const QString& program, const QStringList& arguments,
         const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    TRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        run.Err = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return run;
    }
    run.Exit = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// Returns an empty string when the file cannot be opened, so the contains checks that follow fail
// rather than throw.
QString ReadText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(Install, PutsEveryFileWhereTheDesktopLooksForIt)
{
    for (const QString& program : {QStringLiteral("kelto"), QStringLiteral("kelto-cli")})
        EXPECT_TRUE(QFileInfo(InBin(program)).isExecutable()) << program.toStdString();
    const QStringList files = {
        InProgramData("ReadMe.txt"),
        InProgramData("animations/park.klt"),
        InShare("applications/" + AppId + ".desktop"),
        InShare("metainfo/" + AppId + ".metainfo.xml"),
        InShare("mime/packages/" + AppId + ".xml"),
        InShare("icons/hicolor/scalable/apps/" + AppId + ".svg"),
        Installed(QStringLiteral(KELTO_INSTALL_MANDIR "/man1/kelto.1")),
        Installed(QStringLiteral(KELTO_INSTALL_MANDIR "/man1/kelto-cli.1")),
    };
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Each hicolor size must exist as a PNG of exactly that many pixels. A missing or unreadable
    // file gives a null image whose size fails the check.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString png = InShare(QStringLiteral("icons/hicolor/%1x%1/apps/").arg(size) + AppId + ".png");
        EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
    }
}

TEST(Install, FigureLibraryIsInstalledWhole)
{
    QStringList expected;
    for (const TLibraryFigure& figure : FigureLibrary())
        expected << figure.FileName;
    // Both lists are sorted so that order does not matter; an extra installed file or a missing
    // one makes them differ.
    expected.sort();
    QStringList installed = QDir(InProgramData("figures")).entryList(QDir::Files);
    installed.sort();
    EXPECT_EQ(installed, expected);
}

TEST(Install, DesktopEntryAndAppStreamMetadataValidate)
{
    const TRun desktop = RunProgram(QStringLiteral("desktop-file-validate"), {InShare("applications/" + AppId + ".desktop")});
    EXPECT_EQ(desktop.Exit, 0) << desktop.Out.toStdString() << desktop.Err.toStdString();
    // Beyond exit code 0, any output at all fails, so even hints from the validator count.
    EXPECT_EQ(desktop.Out + desktop.Err, QString());  // not even a hint
    const TRun appstream = RunProgram(QStringLiteral("appstreamcli"),
                               {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                InShare("metainfo/" + AppId + ".metainfo.xml")});
    EXPECT_EQ(appstream.Exit, 0) << appstream.Out.toStdString() << appstream.Err.toStdString();
}

TEST(Install, ManualPagesRenderWithoutWarnings)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width and cat as pager make man print the whole page without waiting for a terminal.
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    environment.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    const struct {
        const char* page;
        const char* name;
    } pages[] = {{"kelto-cli.1", "kelto-cli - inspect, render, export"}, {"kelto.1", "kelto - stick-figure animation editor"}};
    for (const auto& page : pages) {
        const QString path = Installed(QStringLiteral(KELTO_INSTALL_MANDIR "/man1/") + page.page);
        // -l reads the installed file directly rather than searching the manual path, and
        // --warnings sends formatter warnings to stderr, which must stay empty.
        const TRun man = RunProgram(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-l"), path}, environment);
        EXPECT_EQ(man.Exit, 0) << page.page;
        EXPECT_EQ(man.Err, QString()) << page.page;
        // simplified() collapses line breaks and runs of spaces, so the name line matches however
        // the page wraps it.
        EXPECT_TRUE(man.Out.simplified().contains(QString::fromLatin1(page.name))) << man.Out.toStdString();
    }
}

// The manual page keeps up with the tool: every command and option its usage names is there.
TEST(Install, ManualPageDescribesEveryCommandAndOption)
{
    const TRun help = RunProgram(InBin(QStringLiteral("kelto-cli")), {QStringLiteral("help")});
    ASSERT_EQ(help.Exit, 0);
    // Usage text may be printed to either stream, so both are searched.
    const QString usage = help.Out + help.Err;
    const QString page = ReadText(Installed(QStringLiteral(KELTO_INSTALL_MANDIR "/man1/kelto-cli.1")));
    // Commands as "kelto-cli NAME" in the synopsis, options with their dashes escaped.
    const struct {
        QString pattern;
        QString prefix;
    } kinds[] = {{QStringLiteral(R"(kelto-cli ([a-z][a-z-]*))"), QStringLiteral("kelto-cli ")},
                 {QStringLiteral(R"((--[a-z][a-z-]*))"), QString()}};
    QStringList missing;
    for (const auto& kind : kinds) {
        QRegularExpressionMatchIterator it = QRegularExpression(kind.pattern).globalMatch(usage);
        while (it.hasNext()) {
            const QString word = it.next().captured(1);
            // In the page source hyphens are written "\-", so "--help" is looked for as
            // "\-\-help". A command keeps its "kelto-cli " prefix, as it appears in the synopsis.
            const QString needle = kind.prefix + QString(word).replace(QLatin1Char('-'), QStringLiteral("\\-"));
            // Each missing word is reported once, even when the usage names it several times.
            if (!page.contains(needle) && !missing.contains(word))
                missing << word;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "data/man/kelto-cli.1 lacks " << missing.join(", ").toStdString();
}

// The install itself ran the desktop's database tools, so a double click on a project or a
// figure type file opens Kelto with the file.
TEST(Install, ProjectAndFigureFilesOpenInKelto)
{
    // Lines in globs2 read "weight:type:glob", so "type:glob" is looked for without the weight.
    const QString globs = ReadText(InShare("mime/globs2"));
    EXPECT_TRUE(globs.contains("application/x-kelto-project:*.klt")) << globs.toStdString();
    EXPECT_TRUE(globs.contains("application/x-kelto-figure:*.stk")) << globs.toStdString();
    // mimeinfo.cache maps each MIME type to the desktop entries that handle it.
    const QString cache = ReadText(InShare("applications/mimeinfo.cache"));
    EXPECT_TRUE(cache.contains("application/x-kelto-project=" + AppId + ".desktop")) << cache.toStdString();
    EXPECT_TRUE(cache.contains("application/x-kelto-figure=" + AppId + ".desktop")) << cache.toStdString();
    // "%f" makes the desktop pass a single file path to kelto.
    EXPECT_TRUE(ReadText(InShare("applications/" + AppId + ".desktop")).contains("\nExec=kelto %f\n"));
}

TEST(Install, CommandLineToolRunsFromThePrefix)
{
    const TRun help = RunProgram(InBin(QStringLiteral("kelto-cli")), {QStringLiteral("--help")});
    EXPECT_EQ(help.Exit, 0) << help.Err.toStdString();
    EXPECT_TRUE((help.Out + help.Err).startsWith("usage:")) << help.Out.toStdString();
    // Running info on an installed figure shows that the tool reads data from the prefix.
    const TRun info = RunProgram(InBin(QStringLiteral("kelto-cli")), {QStringLiteral("info"), InProgramData("figures/horse.stk")});
    EXPECT_EQ(info.Exit, 0) << info.Err.toStdString();
}

// The installed editor resolves its data folder from its own folder, as it does at start-up;
// Help › "View ReadMe File" and "Load Figure Type" then find the installed files.
TEST(Install, EditorFindsItsReadMeAndFigureLibrary)
{
    // Canonical paths are compared, so ".." parts and symbolic links in either path do not matter.
    const QString dataFolder = ProgramDataFolder(QDir(Prefix).filePath(QStringLiteral(KELTO_INSTALL_BINDIR)));
    EXPECT_EQ(QDir(dataFolder).canonicalPath(), QDir(InProgramData(QString())).canonicalPath());

    // The form is a widget and needs an application object before it is built.
    EnsureTestApplication();
    TScriptedInteraction ui;
    TMainForm form(&ui);
    form.SetProgramFolder(dataFolder);
    form.ViewReadMeAction()->trigger();
    // No messages means the ReadMe was found, and the one opened path must be the installed file.
    EXPECT_EQ(ui.Messages(), QStringList());
    ASSERT_EQ(ui.Opened().size(), 1);
    EXPECT_EQ(QFileInfo(ui.Opened()[0]).canonicalFilePath(), QFileInfo(InProgramData("ReadMe.txt")).canonicalFilePath());

    ui.ClearCalls();
    // Scripts the answer to the open-file dialog before the action shows it.
    ui.AnswerOpenFiles({QDir(dataFolder).filePath(QStringLiteral("figures/dog.stk"))});
    form.LoadFigureTypeAction()->trigger();
    ASSERT_FALSE(ui.Calls().empty());
    // The dialog must start in the installed figures folder; loading the scripted file then
    // selects "dog" in the figure box.
    EXPECT_EQ(QDir(ui.Calls()[0].Open.InitialFolder).canonicalPath(), QDir(InProgramData("figures")).canonicalPath());
    EXPECT_EQ(form.FigureComboBox()->currentText(), "dog");
    // All scripted answers must have been used.
    EXPECT_TRUE(ui.ScriptFinished());
}

// Where the editor looks for its data: beside the executable (a build tree) before the
// installed data folder; with neither, the executable's folder, where the ReadMe command then
// reports the file missing.
TEST(ProgramDataFolder, PrefersTheExecutableFolderThenTheInstalledDataFolder)
{
    const struct {
        const char* name;
        bool readMeBeside;
        bool readMeInstalled;
        bool expectInstalled;
    } cases[] = {
        {"build tree", true, true, false},
        {"installed", false, true, true},
        {"neither", false, false, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        // The installed data folder is found from bin through the relative path
        // InstalledDataFromExecutable gives; cleanPath resolves any "..".
        const QString data = QDir::cleanPath(QDir(bin).filePath(InstalledDataFromExecutable()));
        for (const QString& folder : {bin, data})
            ASSERT_TRUE(QDir().mkpath(folder));
        // A ReadMe is written in a folder only when its flag is set. With the flag unset, the
        // "!wanted ||" skips opening the file.
        for (const auto& [wanted, folder] : {std::pair{c.readMeBeside, bin}, std::pair{c.readMeInstalled, data}}) {
            QFile file(QDir(folder).filePath(QStringLiteral("ReadMe.txt")));
            ASSERT_TRUE(!wanted || file.open(QIODevice::WriteOnly));
        }
        // The folder beside the executable wins whenever it has a ReadMe. The data folder is
        // chosen only when it alone has one, and with neither, bin is returned.
        EXPECT_EQ(ProgramDataFolder(bin), c.expectInstalled ? data : bin) << c.name;
    }
}

}  // namespace
