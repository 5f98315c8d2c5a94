#pragma once

#include "cli/CommandLine.h"

#include <QString>

#include <cstdio>
#include <stdexcept>

// A file the tool could not read or write, with the reason. The tool prints "FILE: reason" on
// one line and exits with status 1.
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason)
        : std::runtime_error(reason.toStdString()), File(path), Reason(reason) {}
    QString File;
    QString Reason;
};

// Where the commands report: standard output for results, a progress line on standard error
// when that is a terminal.
struct TCliOutput {
    std::FILE* Out = stdout;
    std::FILE* Err = stderr;
    bool ShowProgress = false;
};

// Runs one parsed command. Throws FileError for files that cannot be read or written and
// UsageError for arguments that do not fit the file (a frame number beyond the last frame, a
// zoom that makes the picture too large).
void RunCommand(const TCliRequest& request, const TCliOutput& output);
