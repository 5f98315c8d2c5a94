#pragma once

#include "cli/CameraCommand.h"
#include "project/InBetweens.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A command line that does not fit the tool's usage. The tool prints the message and the usage
// text and exits with status 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    const QString& Message() const { return text; }

private:
    QString text;
};

enum class TCliCommand { Help, Version, Info, Export, Render, Upgrade, Convert, Tween, Frames, Sound, Camera };

// Stored frames A-B of a command line, numbered from 1 (A <= B).
struct TCliFrameRange {
    int First = 1;
    int Last = 1;
};

// One parsed command line. Options are checked for the command they belong to; their values
// are checked for syntax and range here, against the files later.
struct TCliRequest {
    TCliCommand Command = TCliCommand::Help;
    QStringList Files;  // the positional arguments after the command, in order

    bool Json = false;                   // info --json
    std::optional<int> Delay;            // export to GIF
    std::optional<int> Shrink;           // export to GIF
    bool NoMerge = false;                // export to GIF
    bool NoCrop = false;                 // export to GIF
    bool NoPalette = false;              // export to GIF
    std::optional<bool> ExactColors;     // export to GIF: --colors exact (true) or web (false)
    bool NoDither = false;               // export to GIF
    bool NoRepeats = false;              // export to BMP
    std::optional<int> Quality;          // export to MP4, WebM, or lossy WebP
    std::optional<int> Fps;              // export to MP4, WebM
    bool Lossy = false;                  // export to WebP
    bool Best = false;                   // export to animated PNG
    std::optional<double> Zoom;          // render
    std::optional<double> Scale;         // export, render
    std::optional<bool> Smooth;          // export, render: --smooth (true) or --pixel (false)
    std::optional<TEasing> Ease;         // tween
    int Version = 0;                     // convert: the version to write (required)
    std::optional<TCliFrameRange> DeleteRange;     // frames
    std::optional<TCliFrameRange> DuplicateRange;  // frames
    std::optional<TCliFrameRange> MoveRange;       // frames, with MoveTo
    std::optional<int> MoveTo;                     // frames: before this frame, numbered from 1
    std::optional<TCliFrameRange> ReverseRange;    // frames
    std::optional<QString> Concat;                 // frames: the other project
    QString AddSound;                    // sound --add FILE
    std::optional<int> At;               // sound --add: the start frame, numbered from 1
    std::optional<int> Volume;           // sound --add: percent, 0..200
    std::optional<int> Remove;           // sound --remove: the clip, numbered from 1
    bool List = false;                   // sound --list
    TCameraRequest Camera;               // camera: the frames and the changes in order
};

// The usage text printed with every usage error and by "kelto-cli help".
QString UsageText();

// Parses the arguments after the program name. Throws UsageError.
TCliRequest ParseCommandLine(const QStringList& arguments);

// Whether `path` ends in the extension (".gif", ".bmp", ...), in any letter case.
bool HasExtension(const QString& path, const char* extension);
