// kelto-cli: inspects, renders, exports and upgrades Kelto files without a window system.

#include "cli/CommandLine.h"
#include "cli/Commands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int ExitFileError = 1;
constexpr int ExitUsageError = 2;

// Messages go on one line, whatever the text they quote contains.
QByteArray OneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.toUtf8();
}

void PrintError(const QString& text)
{
    std::fprintf(stderr, "kelto-cli: %s\n", OneLine(text).constData());
}

}  // namespace

int main(int argc, char* argv[])
{
    // The drawing is QPainter on QImage, which needs no platform plugin and no display, so
    // a core application is enough (and loads nothing that could talk to a window system).
    // Qt does not see the tool's arguments, so none of them is taken for a Qt option.
    int qtArgc = 1;
    QCoreApplication app(qtArgc, argv);

    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    try {
        const TCliRequest request = ParseCommandLine(arguments);
        TCliOutput output;
        output.ShowProgress = isatty(fileno(stderr)) != 0;
        RunCommand(request, output);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            PrintError(QStringLiteral("standard output: cannot write"));
            return ExitFileError;
        }
        return 0;
    } catch (const UsageError& e) {
        PrintError(e.Message());
        std::fputs(UsageText().toUtf8().constData(), stderr);
        return ExitUsageError;
    } catch (const FileError& e) {
        PrintError(e.File + QStringLiteral(": ") + e.Reason);
        return ExitFileError;
    }
}
