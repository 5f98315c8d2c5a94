#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

// What one run of the real kelto-cli executable gave.
struct CliResult {
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

inline CliResult RunCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(KELTO_CLI_PATH), arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
    CliResult result;
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Out = process.readAllStandardOutput();
    result.Err = process.readAllStandardError();
    return result;
}

// A usage error: exit 2, one line naming the program, then the usage text.
inline void ExpectUsageError(const CliResult& result)
{
    EXPECT_EQ(result.ExitCode, 2);
    EXPECT_TRUE(result.Err.startsWith("kelto-cli: ")) << result.Err.constData();
    EXPECT_TRUE(result.Err.contains("\nusage:\n")) << result.Err.constData();
}
