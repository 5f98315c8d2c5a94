/*
 * Turns the arguments after the program name into a TCliRequest and refuses, as a UsageError, any
 * command line that does not fit the usage. ParseCommandLine names the command with CommandNamed
 * and sorts each later argument into a positional file or an option. It looks options up in the
 * command's OptionsOf table and hands each one, with its value, to SetOption, which checks its
 * syntax and range. Once all arguments are read it checks the file count from FileCountOf and then
 * calls CheckFiles. CheckFiles makes the checks that need several options or the output's
 * extension, so it must run last.
 */
#include "cli/CommandLine.h"

#include "cli/FramesCommand.h"

#include "export/Export.h"
#include "export/ExportFormats.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"
#include "project/SoundClips.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// One accepted option. TakesValue decides whether ParseCommandLine takes a value from "=value" or
// from the next argument, or refuses an "=" for a bare flag.
struct TOptionSpec {
    const char* Name;
    bool TakesValue;
};

// The options each command accepts.
std::vector<TOptionSpec> OptionsOf(TCliCommand command)
{
    // Commands that return an empty list accept no option at all: any option given to upgrade is
    // reported as unknown. Help and Version never get here, because ParseCommandLine returns
    // before the lookup.
    switch (command) {
    case TCliCommand::Info:
        return {{"--json", false}};
    case TCliCommand::Export:
        // Export accepts the options of every format. Which of them suit the output's format is
        // checked later by CheckExportOptions, once the extension is known.
        return {{"--delay", true},       {"--shrink", true},     {"--no-merge", false}, {"--no-crop", false},
                {"--no-palette", false}, {"--no-repeats", false}, {"--quality", true},  {"--fps", true},
                {"--lossy", false},      {"--best", false},       {"--colors", true},   {"--no-dither", false},
                {"--scale", true},       {"--smooth", false},     {"--pixel", false}};
    case TCliCommand::Render:
        // Both --zoom and --scale are accepted here, but CheckFiles refuses them when given
        // together.
        return {{"--zoom", true}, {"--scale", true}, {"--smooth", false}, {"--pixel", false}};
    case TCliCommand::Tween:
        return {{"--ease", true}};
    case TCliCommand::Convert:
        return {{"--version", true}};
    case TCliCommand::Frames:
        return {{"--delete", true}, {"--duplicate", true}, {"--move", true},
                {"--to", true},     {"--reverse", true},   {"--concat", true}};
    case TCliCommand::Sound:
        return {{"--add", true}, {"--at", true}, {"--volume", true}, {"--remove", true}, {"--list", false}};
    case TCliCommand::Camera:
        // For camera, SetOption hands every option to SetCameraOption in command-line order, so
        // the changes keep the order they were given in.
        return {{"--frames", true}, {"--center", true}, {"--zoom", true}, {"--turn", true}, {"--reset", false}};
    case TCliCommand::Upgrade:
    case TCliCommand::Help:
    case TCliCommand::Version:
        break;
    }
    return {};
}

// The number of positional arguments each command takes.
int FileCountOf(TCliCommand command)
{
    // The count is compared exactly, not as a minimum. Help and Version return 0 but never reach
    // the count check.
    switch (command) {
    case TCliCommand::Info:
        return 1;
    case TCliCommand::Export:
        return 2;
    case TCliCommand::Render:
        return 3;
    case TCliCommand::Upgrade:
    case TCliCommand::Convert:
    case TCliCommand::Camera:
        return 2;
    case TCliCommand::Tween:
        return 4;
    case TCliCommand::Frames:
        return 2;
    case TCliCommand::Sound:
        // ParseCommandLine uses 1 instead when --list is given, since a listing writes no output
        // file.
        return 2;  // 1 with --list
    case TCliCommand::Help:
    case TCliCommand::Version:
        break;
    }
    return 0;
}

// Help has three spellings. An empty name, which is what an empty argument list gives, is reported
// as "no command given" rather than as an unknown command.
TCliCommand CommandNamed(const QString& name)
{
    if (name == QLatin1String("info"))
        return TCliCommand::Info;
    if (name == QLatin1String("export"))
        return TCliCommand::Export;
    if (name == QLatin1String("render"))
        return TCliCommand::Render;
    if (name == QLatin1String("upgrade"))
        return TCliCommand::Upgrade;
    if (name == QLatin1String("convert"))
        return TCliCommand::Convert;
    if (name == QLatin1String("tween"))
        return TCliCommand::Tween;
    if (name == QLatin1String("frames"))
        return TCliCommand::Frames;
    if (name == QLatin1String("sound"))
        return TCliCommand::Sound;
    if (name == QLatin1String("camera"))
        return TCliCommand::Camera;
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h"))
        return TCliCommand::Help;
    if (name == QLatin1String("--version"))
        return TCliCommand::Version;
    // Every name not matched above ends here, including a stray option put before the command.
    throw UsageError(name.isEmpty() ? QStringLiteral("no command given")
                                    : QStringLiteral("unknown command \"%1\"").arg(name));
}

// The value is parsed as a 64-bit number, so a value beyond int, such as "3000000000" with high =
// INT_MAX, fails the range test instead of wrapping around. Text that is not a whole number
// ("1.5", "", "7x") fails toLongLong. Both bounds are inclusive, which makes the cast at the end
// lossless.
int IntegerValue(const QString& option, const QString& value, int low, int high)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    if (!ok || number < low || number > high)
        throw UsageError(QStringLiteral("%1 takes a whole number from %2 to %3, not \"%4\"")
                             .arg(option)
                             .arg(low)
                             .arg(high)
                             .arg(value));
    return static_cast<int>(number);
}

TEasing EaseValue(const QString& value)
{
    const std::optional<TEasing> easing = EasingNamed(value);
    if (!easing)
        throw UsageError(
            QStringLiteral("--ease takes one of %1, not \"%2\"").arg(EasingNames().join(QStringLiteral(", ")), value));
    return *easing;
}

double ZoomValue(const QString& value)
{
    bool ok = false;
    const double zoom = value.toDouble(&ok);
    if (!ok || !std::isfinite(zoom) || zoom <= 0)
        throw UsageError(QStringLiteral("--zoom takes a positive number, not \"%1\"").arg(value));
    return zoom;
}

double ScaleValue(const QString& value)
{
    bool ok = false;
    const double scale = value.toDouble(&ok);
    // The range test is written as a negated conjunction so that NaN, for which every comparison
    // is false, is refused as well.
    if (!ok || !(scale >= TExportLook::MinScale && scale <= TExportLook::MaxScale))
        throw UsageError(QStringLiteral("--scale takes a number from %1 to %2, not \"%3\"")
                             .arg(TExportLook::MinScale)
                             .arg(TExportLook::MaxScale)
                             .arg(value));
    return scale;
}

// Giving the same choice twice is accepted. Only a contradiction is refused: "--smooth --smooth"
// passes, "--smooth --pixel" throws.
void SetSmooth(TCliRequest& request, bool smooth)
{
    if (request.Smooth.has_value() && *request.Smooth != smooth)
        throw UsageError(QStringLiteral("--smooth and --pixel cannot be given together"));
    request.Smooth = smooth;
}

// The result goes into an optional, so an absent --colors stays distinct from an explicit choice;
// CheckExportOptions tests has_value to refuse --colors for non-GIF targets.
bool ColorsValue(const QString& value)
{
    if (value != QLatin1String("exact") && value != QLatin1String("web"))
        throw UsageError(QStringLiteral("--colors takes exact or web, not \"%1\"").arg(value));
    return value == QLatin1String("exact");
}

// ParseCommandLine has already checked the name against the command's OptionsOf table, so each
// branch here only has to check the value. When an option is repeated, the last value given wins.
void SetOption(TCliRequest& request, const QString& name, const QString& value)
{
    // Camera is tested first because its --zoom means a per cent between 25 and 1600, while the
    // --zoom of render is a positive factor read by ZoomValue.
    if (request.Command == TCliCommand::Camera)
        SetCameraOption(request.Camera, name, value);
    else if (name == QLatin1String("--json"))
        request.Json = true;
    else if (name == QLatin1String("--delay"))
        request.Delay = IntegerValue(name, value, TGifOptions::MinDelay, TGifOptions::MaxDelay);
    else if (name == QLatin1String("--shrink"))
        request.Shrink = IntegerValue(name, value, TGifOptions::MinShrink, TGifOptions::MaxShrink);
    else if (name == QLatin1String("--no-merge"))
        request.NoMerge = true;
    else if (name == QLatin1String("--no-crop"))
        request.NoCrop = true;
    else if (name == QLatin1String("--no-palette"))
        request.NoPalette = true;
    else if (name == QLatin1String("--no-repeats"))
        request.NoRepeats = true;
    else if (name == QLatin1String("--quality"))
        request.Quality = IntegerValue(name, value, TVideoOptions::MinQuality, TVideoOptions::MaxQuality);
    else if (name == QLatin1String("--fps"))
        request.Fps = IntegerValue(name, value, 1, TVideoOptions::MaxFps);
    else if (name == QLatin1String("--lossy"))
        request.Lossy = true;
    else if (name == QLatin1String("--best"))
        request.Best = true;
    else if (name == QLatin1String("--colors"))
        request.ExactColors = ColorsValue(value);
    else if (name == QLatin1String("--no-dither"))
        request.NoDither = true;
    else if (name == QLatin1String("--zoom"))
        request.Zoom = ZoomValue(value);
    else if (name == QLatin1String("--scale"))
        request.Scale = ScaleValue(value);
    else if (name == QLatin1String("--smooth"))
        SetSmooth(request, true);
    else if (name == QLatin1String("--pixel"))
        SetSmooth(request, false);
    else if (name == QLatin1String("--ease"))
        request.Ease = EaseValue(value);
    else if (name == QLatin1String("--version"))
        request.Version = IntegerValue(name, value, 1, 255);
    else if (name == QLatin1String("--add"))
        request.AddSound = value;
    else if (name == QLatin1String("--at"))
        request.At = IntegerValue(name, value, 1, std::numeric_limits<int>::max());
    else if (name == QLatin1String("--volume"))
        request.Volume = IntegerValue(name, value, 0, MaxSoundVolume);
    else if (name == QLatin1String("--remove"))
        request.Remove = IntegerValue(name, value, 1, MaxSoundClips);
    else if (name == QLatin1String("--list"))
        request.List = true;
    else
        SetFramesOption(request, name, value);
}

// One of --add (with --at), --remove and --list; --at and --volume belong to --add.
void CheckSoundOptions(const TCliRequest& request)
{
    // Exactly one action must be given: "--add x.wav --list" counts 2 and is refused, as is giving
    // none. An empty --add value ("--add=") leaves AddSound empty and counts as no --add.
    const int actions = int(!request.AddSound.isEmpty()) + int(request.Remove.has_value()) + int(request.List);
    if (actions != 1)
        throw UsageError(QStringLiteral("sound takes one of --add FILE, --remove N and --list"));
    if (request.AddSound.isEmpty() && (request.At || request.Volume))
        throw UsageError(QStringLiteral("--at and --volume belong to --add"));
    if (!request.AddSound.isEmpty() && !request.At)
        throw UsageError(QStringLiteral("--add needs --at FRAME, the frame (numbered from 1) where the sound starts"));
    // With --list, Files holds one entry only. The List test short-circuits before Files[1] is
    // read.
    if (!request.List && !HasExtension(request.Files[1], ".klt"))
        throw UsageError(QStringLiteral("the project with the sound must be written to a .klt file: %1")
                             .arg(request.Files[1]));
}

// Which export options apply to which formats; the output's extension decides the format.
struct TExportOptionUse {
    // Given reports whether the option appeared on the command line; Formats lists the formats it
    // applies to.
    const char* Name;
    bool (*Given)(const TCliRequest&);
    std::vector<TExportFormat> Formats;
};

// The table is built once, on the first call.
const std::vector<TExportOptionUse>& ExportOptionUses()
{
    using F = TExportFormat;
    // --scale, --smooth and --pixel have no entry because they apply to every format.
    static const std::vector<TExportOptionUse> uses{
        {"--delay", [](const TCliRequest& r) { return r.Delay.has_value(); }, {F::Gif}},
        {"--shrink", [](const TCliRequest& r) { return r.Shrink.has_value(); }, {F::Gif}},
        {"--no-merge", [](const TCliRequest& r) { return r.NoMerge; }, {F::Gif}},
        {"--no-crop", [](const TCliRequest& r) { return r.NoCrop; }, {F::Gif}},
        {"--no-palette", [](const TCliRequest& r) { return r.NoPalette; }, {F::Gif}},
        {"--no-repeats", [](const TCliRequest& r) { return r.NoRepeats; }, {F::Bitmaps}},
        {"--quality", [](const TCliRequest& r) { return r.Quality.has_value(); }, {F::Mp4, F::WebM, F::WebP}},
        {"--fps", [](const TCliRequest& r) { return r.Fps.has_value(); }, {F::Mp4, F::WebM}},
        {"--lossy", [](const TCliRequest& r) { return r.Lossy; }, {F::WebP}},
        {"--best", [](const TCliRequest& r) { return r.Best; }, {F::Apng}},
        {"--colors", [](const TCliRequest& r) { return r.ExactColors.has_value(); }, {F::Gif}},
        {"--no-dither", [](const TCliRequest& r) { return r.NoDither; }, {F::Gif}},
    };
    return uses;
}

// Prefixes each format's extension with a dot and joins them with commas, for the error messages.
QString FormatNames(const std::vector<TExportFormat>& formats)
{
    QStringList names;
    for (const TExportFormat format : formats)
        names << QStringLiteral(".") + ExportFormatInfo(format).Extension;
    return names.join(QStringLiteral(", "));
}

void CheckExportOptions(const TCliRequest& request)
{
    // Files[1] exists here, because ParseCommandLine checks the file count before calling
    // CheckFiles.
    const QString& out = request.Files[1];
    const std::optional<TExportFormat> format = ExportFormatOfPath(out);
    // An unknown extension is refused with the full list of formats, built from ExportFormats.
    if (!format) {
        std::vector<TExportFormat> all;
        for (const TExportFormatInfo& info : ExportFormats())
            all.push_back(info.Format);
        throw UsageError(QStringLiteral("the export target must end in %1: %2").arg(FormatNames(all), out));
    }
    for (const TExportOptionUse& use : ExportOptionUses()) {
        // The first option given for the wrong format stops the run. For example, --delay with
        // OUT.mp4 gives "--delay applies to .gif, not to OUT.mp4", with the extensions as
        // FormatNames writes them.
        if (use.Given(request) && std::find(use.Formats.begin(), use.Formats.end(), *format) == use.Formats.end())
            throw UsageError(QStringLiteral("%1 applies to %2, not to %3")
                                 .arg(QLatin1String(use.Name), FormatNames(use.Formats), out));
    }
    // The table allows --quality for WebP, but only a lossy WebP uses it, so it also needs
    // --lossy.
    if (request.Quality && *format == TExportFormat::WebP && !request.Lossy)
        throw UsageError(QStringLiteral("--quality applies to a lossy WebP: add --lossy"));
}

// ParseCommandLine calls this only after the exact file count has been checked, so each fixed
// index into Files below points at a given argument.
void CheckFiles(const TCliRequest& request)
{
    if (request.Command == TCliCommand::Export)
        CheckExportOptions(request);
    if (request.Command == TCliCommand::Render) {
        const QString& out = request.Files[2];
        if (!HasExtension(out, ".png") && !HasExtension(out, ".bmp"))
            throw UsageError(QStringLiteral("the rendered frame must be written to a .png or .bmp file: %1").arg(out));
        // Both options set the same scale, so giving both is refused rather than letting one win
        // quietly.
        if (request.Zoom && request.Scale)
            throw UsageError(QStringLiteral("--zoom and --scale say the same: give one of them"));
    }
    if (request.Command == TCliCommand::Upgrade && !HasExtension(request.Files[1], ".klt"))
        throw UsageError(QStringLiteral("the upgraded project must be written to a .klt file: %1").arg(request.Files[1]));
    if (request.Command == TCliCommand::Convert) {
        // Zero means --version was not given, since IntegerValue never returns less than 1 for it.
        // Whether the version suits the input's kind is checked in RunConvert, after the file is
        // read.
        if (request.Version == 0)
            throw UsageError(QStringLiteral("convert needs the version to write: --version 3 for a project, "
                                            "--version 1 for a figure type"));
        if (!HasExtension(request.Files[1], ".klt") && !HasExtension(request.Files[1], ".stk"))
            throw UsageError(QStringLiteral("the converted file must be written to a .klt or .stk file: %1")
                                 .arg(request.Files[1]));
    }
    if (request.Command == TCliCommand::Frames)
        CheckFramesRequest(request);
    if (request.Command == TCliCommand::Sound)
        CheckSoundOptions(request);
    if (request.Command == TCliCommand::Camera) {
        CheckCameraRequest(request.Camera);
        if (!HasExtension(request.Files[1], ".klt"))
            throw UsageError(QStringLiteral("the project with cameras must be written to a .klt file: %1")
                                 .arg(request.Files[1]));
    }
    if (request.Command == TCliCommand::Tween && !HasExtension(request.Files[3], ".klt"))
        throw UsageError(QStringLiteral("the project with in-betweens must be written to a .klt file: %1")
                             .arg(request.Files[3]));
}

}  // namespace

// A plain case-insensitive suffix test: "OUT.GIF" matches ".gif".
bool HasExtension(const QString& path, const char* extension)
{
    return path.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
}

QString UsageText()
{
    return QStringLiteral(
        "usage:\n"
        "  kelto-cli info [--json] FILE.klt|FILE.stk\n"
        "  kelto-cli export PROJECT.klt OUT.gif [--delay N] [--shrink N] [--no-merge] [--no-crop] [--no-palette]\n"
        "                                       [--colors exact|web] [--no-dither]\n"
        "  kelto-cli export PROJECT.klt OUT.bmp [--no-repeats]\n"
        "  kelto-cli export PROJECT.klt OUT.mp4|OUT.webm [--quality N] [--fps N]\n"
        "  kelto-cli export PROJECT.klt OUT.png [--best]\n"
        "  kelto-cli export PROJECT.klt OUT.webp [--lossy [--quality N]]\n"
        "      every export also takes [--scale F] [--smooth|--pixel]\n"
        "  kelto-cli render PROJECT.klt FRAME OUT.png|OUT.bmp [--scale F] [--smooth|--pixel]\n"
        "  kelto-cli upgrade IN.klt OUT.klt\n"
        "  kelto-cli convert IN.klt OUT.klt --version 3\n"
        "  kelto-cli convert IN.stk OUT.stk --version 1\n"
        "  kelto-cli tween IN.klt FRAME COUNT OUT.klt [--ease linear|in|out|in-out]\n"
        "  kelto-cli frames IN.klt OUT.klt --delete A-B | --duplicate A-B | --move A-B --to C | --reverse A-B\n"
        "                                  | --concat OTHER.klt\n"
        "  kelto-cli sound IN.klt OUT.klt --add FILE --at FRAME [--volume P]\n"
        "  kelto-cli sound IN.klt OUT.klt --remove N\n"
        "  kelto-cli sound IN.klt --list\n"
        "  kelto-cli camera IN.klt OUT.klt --frames A-B (--center X,Y | --zoom Z | --turn D | --reset)...\n"
        "  kelto-cli help\n"
        "  kelto-cli --version\n"
        "\n"
        "  info     summary of a project or figure type file; --json prints one JSON object\n"
        "  export   animated GIF (delay 1..1000000 hundredths of a second per repeat, default the\n"
        "           playback speed: the project's tick in hundredths, at least 2;\n"
        "           shrink 1..9, default 1; merge, crop and palette optimisations on unless turned off;\n"
        "           colours: exact (default), every colour kept when there are at most 256, else one palette\n"
        "           for all frames, dithered unless --no-dither; or web, the 216-colour web palette)\n"
        "           or numbered BMP files OUT0.bmp, OUT1.bmp, ... with \"rep\" copies of repeated frames\n"
        "           or, at the editor's playback speed: H.264 video (.mp4) or VP9 video (.webm) with\n"
        "           quality 0..100 (default 65) at the playback rate (at most 60 frames per second,\n"
        "           or --fps N when lower; a higher N is refused); an animated PNG (lossless; --best:\n"
        "           smaller, slower);\n"
        "           an animated WebP (lossless unless --lossy, with quality 0..100, default 90)\n"
        "           --scale F: frames of the canvas size times F (0.25..8, default 1), drawn at that size;\n"
        "           --smooth or --pixel: smooth lines or the pixel look for this run, whatever the project says\n"
        "  render   one stored frame, numbered from 1, at scale F (default 1; --zoom Z is the same)\n"
        "  upgrade  reads any project the editor opens (version 4, 3 or 2) and writes a current one\n"
        "  convert  writes a project as version 3 or a figure type as version 1, for programs that read\n"
        "           only those: the sections of newer versions are dropped and named on standard error\n"
        "  tween    inserts COUNT (1..100) in-betweens after stored frame FRAME (numbered from 1), posed\n"
        "           between it and the next frame with the easing (default linear); IN may be OUT\n"
        "  frames   one change to the stored frames A to B (numbered from 1; A alone is A-A): delete them,\n"
        "           duplicate them (the copies right after B), move them before frame C (one more than the\n"
        "           frames: to the end), reverse their order; or append the frames of OTHER.klt with the figure\n"
        "           types and backgrounds they use; IN may be OUT\n"
        "  sound    adds a sound file (WAV, MP3, Ogg Vorbis, Opus, FLAC, AAC/M4A) starting at stored frame\n"
        "           FRAME (numbered from 1) at volume P (0..200 %, default 100), removes clip N (numbered\n"
        "           from 1 as listed), or lists the clips; IN may be OUT. MP4 and WebM exports carry the sound\n"
        "  camera   sets the camera of stored frames A to B (numbered from 1; A alone for one frame), the\n"
        "           changes made in the order given: centre at canvas point X,Y; zoom Z per cent (25..1600,\n"
        "           100 the whole canvas); turn D degrees clockwise (-360..360); reset to the whole canvas.\n"
        "           A camera move is made by setting the two ends and running tween; IN may be OUT\n"
        "\n"
        "Exit status: 0 success, 1 a file could not be read or written, 2 a usage error.\n");
}

// Options and positional arguments may be mixed in any order. Positional arguments keep their
// relative order in Files.
TCliRequest ParseCommandLine(const QStringList& arguments)
{
    TCliRequest request;
    // value(0) gives an empty string when no argument was given, which CommandNamed turns into "no
    // command given".
    request.Command = CommandNamed(arguments.value(0));
    // Help and version ignore whatever follows them.
    if (request.Command == TCliCommand::Help || request.Command == TCliCommand::Version)
        return request;

    const std::vector<TOptionSpec> specs = OptionsOf(request.Command);
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Anything not starting with '-' is a file, as is a lone "-". After "--" every argument is
        // a file, so a file name starting with '-' can be given there. A single-dash word such as
        // "-x" goes on to the lookup and is refused as unknown.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            request.Files.append(argument);
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // "--name value" or "--name=value".
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        // Only the first '=' splits the argument, so the value may itself hold '=':
        // "--add=a=b.wav" gives the name "--add" and the value "a=b.wav".
        const QString name = equals < 0 ? argument : argument.left(equals);
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const TOptionSpec& s) { return name == QLatin1String(s.Name); });
        if (spec == specs.end())
            throw UsageError(QStringLiteral("unknown option \"%1\" for %2").arg(name, arguments[0]));
        QString value;
        // A value taken from the next argument is not checked for a leading '-', so "--turn -90"
        // gives the value "-90".
        if (spec->TakesValue) {
            if (equals >= 0)
                value = argument.mid(equals + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                throw UsageError(QStringLiteral("%1 needs a value").arg(name));
        } else if (equals >= 0) {
            // A flag given a value, as in "--json=1", is refused rather than read as set.
            throw UsageError(QStringLiteral("%1 takes no value").arg(name));
        }
        SetOption(request, name, value);
    }

    // Sound with --list expects one file. Every other command expects the count from FileCountOf.
    const int expected = request.Command == TCliCommand::Sound && request.List ? 1 : FileCountOf(request.Command);
    if (request.Files.size() != expected)
        throw UsageError(QStringLiteral("%1 takes %2 %3 besides its options, %4 given")
                             .arg(arguments[0])
                             .arg(expected)
                             .arg(expected == 1 ? QStringLiteral("argument") : QStringLiteral("arguments"))
                             .arg(request.Files.size()));
    // CheckFiles indexes Files at fixed positions, which is why it runs only after the count
    // matches.
    CheckFiles(request);
    return request;
}
