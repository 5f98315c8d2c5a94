/*
 * Runs one parsed command. RunCommand dispatches to a Run function per command, which reads its
 * input, changes or renders it, and writes the result. File and model errors go through OnFile,
 * which turns them into a FileError naming the file concerned. Checks that need the file's
 * content, such as a frame number beyond the frame count or a convert version that does not suit
 * the file's kind, are thrown as UsageError after reading. Output files are written with
 * WriteFileAtomically once all work is done; text and warnings go to the Out and Err streams of
 * TCliOutput.
 */
#include "cli/Commands.h"

#include "cli/FileSummary.h"
#include "cli/FramesCommand.h"
#include "export/ApngExport.h"
#include "export/Export.h"
#include "export/ExportFormats.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"
#include "core/Compression.h"
#include "figure/FigureType.h"
#include "core/FileIO.h"
#include "core/FileRefusal.h"
#include "core/Geometry.h"
#include "core/KeltoError.h"
#include "core/Version.h"
#include "images/BmpCodec.h"
#include "images/ImageGeneral.h"
#include "project/InBetweens.h"
#include "project/FrameDrawing.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "sound/SoundMix.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

namespace {

// Runs a model operation on `path`, turning its errors into a FileError that names the file
// and, for a reader, what the file is not (`what`, "a Kelto project").
template <typename Action>
auto OnFile(const QString& path, Action&& action, const QString& what = QString()) -> decltype(action())
{
    // Only KeltoError and bad_alloc are translated. Anything else, such as a UsageError thrown
    // inside the action, passes through unchanged. The return type follows the action, so the same
    // wrapper serves value and void actions.
    try {
        return action();
    } catch (const KeltoError& e) {
        // With `what` given, RefusalReason combines it with the error into the message. Otherwise
        // the model's message is used as it stands.
        throw FileError(path, what.isEmpty() ? e.Message() : RefusalReason(what, e.Message()));
    } catch (const std::bad_alloc&) {
        throw FileError(path, QStringLiteral("there is not enough memory"));
    }
}

void Print(const TCliOutput& output, const QByteArray& text)
{
    // The bytes are written as they are: no newline is added, so the text must carry its own.
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), output.Out);
}

// Figure type files are told by their extension; a file named otherwise by its content: a
// figure type file starts (before or after inflating) with version byte 1 or 2, a project with
// 4, 3 or 2 after inflating. Inflated data starting with 2 is either; the figure type reader
// decides.
bool IsFigureTypeFile(const QString& path, const QByteArray& bytes)
{
    // The extension is checked first: a .klt file is always read as a project, whatever its bytes.
    if (HasExtension(path, ".stk"))
        return true;
    if (HasExtension(path, ".klt") || bytes.isEmpty())
        return false;
    // A first raw byte of StkVersion or SectionedStkVersion marks an uncompressed figure type.
    const uint8_t first = static_cast<uint8_t>(bytes[0]);
    if (first == StkVersion || first == SectionedStkVersion)
        return true;
    try {
        QByteArray content;
        // A stream that fails to inflate is not a figure type; the project reader then reports the
        // file's error.
        DecompressStream(bytes, 0, content);
        if (content.isEmpty())
            return false;
        const uint8_t version = static_cast<uint8_t>(content[0]);
        if (version == StkVersion)
            return true;
        if (version != SectionedStkVersion)
            return false;
        // Inflated data starting with SectionedStkVersion could also be a version-2 project, so a
        // full figure type load decides: success means a figure type, and a KeltoError means a
        // project.
        TFigureType type;
        type.LoadFromFileData(bytes);
        return true;
    } catch (const KeltoError&) {
        return false;
    }
}

// Reads a project as the editor opens it. A version-2 file stores no frame rate and gets the
// editor's starting rate.
TProjectFileContent ReadProject(const QString& path, const QByteArray& bytes)
{
    // Inflated once: the loader reads the data and its first byte tells the version.
    return OnFile(
        path, [&] { return ReadProjectFileData(InflateProjectFile(bytes), TProject::DefaultFrameRate); },
        QStringLiteral("a Kelto project"));
}

// Read errors name the path without the "a Kelto project" wording, which is kept for content the
// loader refuses.
TProjectFileContent ReadProject(const QString& path)
{
    return ReadProject(path, OnFile(path, [&] { return ReadWholeFile(path); }));
}

void RunInfo(const TCliRequest& request, const TCliOutput& output)
{
    const QString& path = request.Files[0];
    // The bytes are read once and used both to tell the file's kind and to load it.
    const QByteArray bytes = OnFile(path, [&] { return ReadWholeFile(path); });
    // The "path: " header is put before the text summaries only; JSON output is printed without
    // it.
    const QByteArray header = (path + QStringLiteral(": ")).toUtf8();
    if (IsFigureTypeFile(path, bytes)) {
        TFigureType type;
        const TFileLayout layout =
            OnFile(path, [&] { return type.LoadFromFileData(bytes); }, QStringLiteral("a Kelto figure type"));
        Print(output, request.Json ? FigureTypeSummaryJson(type, layout) : header + FigureTypeSummaryText(type, layout));
        return;
    }
    const TProjectFileContent loaded = ReadProject(path, bytes);
    Print(output, request.Json ? ProjectSummaryJson(*loaded.Project, loaded.Layout)
                               : header + ProjectSummaryText(*loaded.Project, loaded.Layout));
}

// ---- render ----

int FrameNumber(const QString& text)
{
    // toInt refuses text that is not a whole number or does not fit in an int. The upper bound is
    // checked by the caller against the project's frame count.
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok || number < 1)
        throw UsageError(QStringLiteral("FRAME is a frame number from 1 on, not \"%1\"").arg(text));
    return number;
}

// The zoom as the drawing code takes it, after checking that the picture can be made.
float CheckedZoom(const TProject& project, double zoom)
{
    // The error is built in a lambda so that both size checks below share the same message.
    const auto tooLarge = [&] {
        return UsageError(QStringLiteral("--zoom %1 makes the %2 x %3 canvas too large to render")
                              .arg(zoom)
                              .arg(project.AnimationWidth)
                              .arg(project.AnimationHeight));
    };
    // Since the canvas has at least one pixel on each side, a zoom above MaxSide can only make a
    // side too large. Checking it first also keeps values such as 1e300, which do not fit in a
    // float, away from the conversion below.
    if (zoom > TImageGeneral::MaxSide)
        throw tooLarge();
    // The sizes are worked out from the float zoom the drawing code will get, so the check matches
    // what is drawn.
    const float z = static_cast<float>(zoom);
    const double width = std::nearbyint(project.AnimationWidth * static_cast<double>(z));
    const double height = std::nearbyint(project.AnimationHeight * static_cast<double>(z));
    // For example, a 10 x 10 canvas at zoom 0.01 gives 0.1, which rounds to 0, so it is refused.
    if (width < 1 || height < 1)
        throw UsageError(QStringLiteral("--zoom %1 makes the %2 x %3 canvas vanish")
                             .arg(zoom)
                             .arg(project.AnimationWidth)
                             .arg(project.AnimationHeight));
    // Each side is checked against MaxSide, and the area against MaxPixels.
    if (width > TImageGeneral::MaxSide || height > TImageGeneral::MaxSide || width * height > TImageGeneral::MaxPixels)
        throw tooLarge();
    return z;
}

// Frame `index` as the export shows it in the look, through its camera: drawn on one canvas
// that is not cleared between frames, so whatever an earlier frame left outside a smaller
// background picture shows. A white background paints the whole canvas, so drawing can start
// at the last such frame.
QImage RenderAsExported(const TProject& project, int index, const TFrameLook& look)
{
    // Walks back to the nearest frame at or before `index` with background index 0, or to frame 0.
    // For example, for index 5, where frames 3 to 5 have other backgrounds and frame 2 has 0,
    // drawing starts at 2. When frame `index` itself has background 0, nothing is drawn
    // beforehand.
    int first = index;
    while (first > 0 && project.Frames[static_cast<size_t>(first)].BackgroundIndex != 0)
        --first;
    const QSize size = ScaledCanvasSize(project, look.Scale);
    QImage canvas = NewCanvas(size.width(), size.height());
    // A null canvas is passed back to the caller, which reports it as a lack of memory.
    if (canvas.isNull())
        return canvas;
    QPainter painter(&canvas);
    for (int i = first; i < index; ++i)
        DrawFrame(painter, project, project.Frames[static_cast<size_t>(i)], look);
    // The painter is ended before the canvas is handed to DrawSeenFrame, so the earlier frames are
    // fully painted when it is read.
    painter.end();
    TCameraView view;
    return DrawSeenFrame(canvas, project, project.Frames[static_cast<size_t>(index)], look, view);
}

QByteArray PngData(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    // Qt's save into the in-memory buffer reports failure as false, which is turned into a
    // KeltoError.
    if (!image.save(&buffer, "PNG"))
        throw KeltoError(QStringLiteral("the picture could not be encoded as PNG"));
    return data;
}

void RunRender(const TCliRequest& request, const TCliOutput&)
{
    const QString& path = request.Files[0];
    const QString& out = request.Files[2];
    // The frame number is checked before the project is read, so malformed text fails without
    // touching the file.
    const int number = FrameNumber(request.Files[1]);
    const TProjectFileContent loaded = ReadProject(path);
    const TProject& project = *loaded.Project;
    // The upper bound can only be checked once the file is read. The frame is 1-based here and
    // 0-based in RenderAsExported, hence the number - 1 below.
    if (number > project.FrameCount())
        throw UsageError(QStringLiteral("%1 has %2 stored frames; there is no frame %3")
                             .arg(path)
                             .arg(project.FrameCount())
                             .arg(number));
    // --scale is preferred over --zoom, and the default is 1. CheckFiles already refuses the two
    // together.
    const float zoom = CheckedZoom(project, request.Scale.value_or(request.Zoom.value_or(1.0)));
    // --smooth or --pixel overrides the project's own SmoothLines for this run only.
    const TFrameLook look{request.Smooth.value_or(project.SmoothLines), zoom};

    // Rendering runs inside OnFile for the output, so a memory failure while rendering is reported
    // against the file being written.
    OnFile(out, [&] {
        const QImage image = RenderAsExported(project, number - 1, look);
        if (image.isNull())
            throw KeltoError(QStringLiteral("there is not enough memory for the picture"));
        // Any name not ending in .bmp is written as PNG; CheckFiles allowed only these two
        // extensions.
        WriteFileAtomically(out, HasExtension(out, ".bmp") ? WriteBmp(image) : PngData(image));
    });
}

// ---- upgrade ----

void RunUpgrade(const TCliRequest& request, const TCliOutput&)
{
    const QString& out = request.Files[1];
    // The project is fully read before anything is written, so the output may be the input file.
    const TProjectFileContent loaded = ReadProject(request.Files[0]);
    // The bytes the editor's save writes, under exactly the name given.
    OnFile(out, [&] { WriteFileAtomically(out, ProjectFileBytes(*loaded.Project)); });
}

// ---- convert ----

// Writes the file in the version before sections. What a save would have put in sections is
// dropped, and named on standard error so that the loss is never silent.
void RunConvert(const TCliRequest& request, const TCliOutput& output)
{
    // The file is read as raw bytes first, because its kind, and with it the required extension
    // and version, depends on the content.
    const QString& path = request.Files[0];
    const QString& out = request.Files[1];
    const QByteArray bytes = OnFile(path, [&] { return ReadWholeFile(path); });
    const bool figureType = IsFigureTypeFile(path, bytes);
    const char* extension = figureType ? ".stk" : ".klt";
    const int version = figureType ? StkVersion : ProjectVersion;
    // The kind of the input decides the target: a figure type needs a .stk output and StkVersion,
    // a project needs .klt and ProjectVersion. For example, a figure type with --version 3 is
    // refused here.
    if (!HasExtension(out, extension))
        throw UsageError(QStringLiteral("%1 is a %2, so the converted file must be a %3 file: %4")
                             .arg(path, figureType ? QStringLiteral("figure type") : QStringLiteral("project"),
                                  QString::fromLatin1(extension), out));
    if (request.Version != version)
        throw UsageError(QStringLiteral("%1 is a %2, which converts to --version %3, not %4")
                             .arg(path, figureType ? QStringLiteral("figure type") : QStringLiteral("project"))
                             .arg(version)
                             .arg(request.Version));

    // The list of dropped sections is taken while the unknown sections are still on the object,
    // since SectionsToWrite is given them. They are cleared only afterwards.
    TSections dropped;
    QByteArray converted;
    if (figureType) {
        TFigureType type;
        OnFile(path, [&] { type.LoadFromFileData(bytes); }, QStringLiteral("a Kelto figure type"));
        dropped = SectionsToWrite(type, FigureTypeSections(), type.UnknownSections);
        type.UnknownSections.clear();
        // The empty section table passed to ToFileData makes it write the file without any
        // sections.
        OnFile(out, [&] { converted = type.ToFileData(TSectionTable<TFigureType>{}); });
    } else {
        TProjectFileContent loaded = ReadProject(path, bytes);
        dropped = ProjectSectionsToWrite(*loaded.Project);
        loaded.Project->UnknownSections.clear();
        OnFile(out, [&] { converted = ProjectFileBytes(*loaded.Project, TProjectSectionTable{}); });
    }
    // The file is written only after the conversion has fully succeeded, so a failure leaves no
    // partial output.
    OnFile(out, [&] { WriteFileAtomically(out, converted); });
    // The report is printed after a successful write, and only when something was dropped.
    if (!dropped.empty())
        std::fprintf(output.Err, "kelto-cli: %s: dropped the sections version %d cannot hold: %s\n",
                     path.toUtf8().constData(), version, SectionList(dropped).toUtf8().constData());
}

// ---- tween ----

int InBetweenCount(const QString& text)
{
    bool ok = false;
    const int count = text.toInt(&ok);
    // The count is checked before the project is read, so a bad COUNT fails without opening the
    // file.
    if (!ok || count < MinInBetweens || count > MaxInBetweens)
        throw UsageError(QStringLiteral("COUNT is a number of in-betweens from %1 to %2, not \"%3\"")
                             .arg(MinInBetweens)
                             .arg(MaxInBetweens)
                             .arg(text));
    return count;
}

void RunTween(const TCliRequest& request, const TCliOutput&)
{
    const QString& path = request.Files[0];
    const int number = FrameNumber(request.Files[1]);
    const int count = InBetweenCount(request.Files[2]);
    const QString& out = request.Files[3];
    const TProjectFileContent loaded = ReadProject(path);
    TProject& project = *loaded.Project;
    // The last frame has no frame after it to pose towards. With 5 stored frames, FRAME 5 is
    // refused, while FRAME 4 inserts between frames 4 and 5.
    if (number >= project.FrameCount())
        throw UsageError(QStringLiteral("%1 has %2 stored frames; frame %3 has no frame after it")
                             .arg(path)
                             .arg(project.FrameCount())
                             .arg(number));
    // Errors from the insertion are reported against the input file, since they concern its
    // content.
    OnFile(path, [&] { InsertInBetweens(project, number - 1, count, request.Ease.value_or(TEasing::Linear)); });
    OnFile(out, [&] { WriteFileAtomically(out, ProjectFileBytes(project)); });
}

// ---- sound ----

void RunSound(const TCliRequest& request, const TCliOutput& output)
{
    const QString& path = request.Files[0];
    const TProjectFileContent loaded = ReadProject(path);
    TProject& project = *loaded.Project;
    // A listing prints and writes nothing; Files then has no second entry.
    if (request.List) {
        Print(output, SoundClipLines(project));
        return;
    }
    const QString& out = request.Files[1];
    if (request.Remove) {
        // --remove is at least 1 from parsing; only the upper bound, the number of clips, can be
        // checked here. Clip N is at index N - 1.
        if (*request.Remove > int(project.Sounds.size()))
            throw UsageError(QStringLiteral("%1 has %2; there is no sound %3")
                                 .arg(path, project.Sounds.size() == 1 ? QStringLiteral("1 sound")
                                                                      : QStringLiteral("%1 sounds").arg(project.Sounds.size()))
                                 .arg(*request.Remove));
        project.Sounds.erase(project.Sounds.begin() + (*request.Remove - 1));
    } else {
        // CheckSoundOptions guarantees that --at is present when adding. A start frame beyond the
        // count is refused; the clip gets the 0-based At - 1.
        if (*request.At > project.FrameCount())
            throw UsageError(QStringLiteral("%1 has %2 stored frames; a sound cannot start at frame %3")
                                 .arg(path)
                                 .arg(project.FrameCount())
                                 .arg(*request.At));
        const QString& file = request.AddSound;
        // Import errors name the sound file, not the project. The volume defaults to 100 per cent.
        TSoundClip clip = OnFile(file, [&] { return ImportSoundFile(file, *request.At - 1, request.Volume.value_or(100)); });
        // The clip is appended only after CheckCanAddSound accepts it, so a refusal leaves the
        // project's sound list as it was.
        OnFile(file, [&] { CheckCanAddSound(project.Sounds, clip); });
        project.Sounds.push_back(std::move(clip));
    }
    OnFile(out, [&] { WriteFileAtomically(out, ProjectFileBytes(project)); });
}

// ---- camera ----

void RunCamera(const TCliRequest& request, const TCliOutput&)
{
    const QString& path = request.Files[0];
    const QString& out = request.Files[1];
    const TProjectFileContent loaded = ReadProject(path);
    // ApplyCameraRequest throws before any change when the frames or a centre do not fit, so
    // nothing is written in that case.
    ApplyCameraRequest(*loaded.Project, request.Camera, path);
    OnFile(out, [&] { WriteFileAtomically(out, ProjectFileBytes(*loaded.Project)); });
}

// ---- export ----

TExportProgress ProgressReporter(const TCliOutput& output)
{
    // An empty reporter turns progress output off.
    if (!output.ShowProgress)
        return {};
    // Steps rather than frames: a GIF renders each frame twice.
    return [err = output.Err](int step, int stepCount) {
        // The carriage return rewrites the same line each step. The 64-bit product keeps step *
        // 100 from overflowing: step 49 of 200 shows 25%.
        std::fprintf(err, "\rexporting %3d%%", static_cast<int>(int64_t(step + 1) * 100 / stepCount));
        // The line is ended after the final step, so later messages start on a line of their own.
        if (step + 1 == stepCount)
            std::fputc('\n', err);
        std::fflush(err);
        return true;
    };
}

TExportLook ExportLookOf(const TCliRequest& request)
{
    // Smooth is passed on as an optional: when neither --smooth nor --pixel was given, the
    // project's own setting stays in force.
    return TExportLook{request.Scale.value_or(1.0), request.Smooth};
}

// Without options a GIF plays at the preview's speed in exact colours.
TGifOptions GifOptions(const TCliRequest& request, const TProject& project)
{
    // The defaults come from the project's frame rate; only the options given replace them.
    TGifOptions options = DefaultGifOptions(project.FrameRate);
    options.Look = ExportLookOf(request);
    options.Delay = request.Delay.value_or(options.Delay);
    options.Shrink = request.Shrink.value_or(options.Shrink);
    options.Merge = !request.NoMerge;
    options.Crop = !request.NoCrop;
    options.Palette = !request.NoPalette;
    // Exact colours are used unless --colors web was given.
    options.Colors = request.ExactColors.value_or(true) ? TGifColors::Exact : TGifColors::Web;
    options.Dither = !request.NoDither;
    return options;
}

TVideoOptions VideoOptions(const TCliRequest& request)
{
    TVideoOptions options;
    options.Look = ExportLookOf(request);
    options.Quality = request.Quality.value_or(options.Quality);
    options.Fps = request.Fps.value_or(options.Fps);
    return options;
}

TWebPOptions WebPOptions(const TCliRequest& request)
{
    TWebPOptions options;
    options.Look = ExportLookOf(request);
    options.Lossy = request.Lossy;
    options.Quality = request.Quality.value_or(options.Quality);
    return options;
}

void RunExport(const TCliRequest& request, const TCliOutput& output)
{
    const QString& path = request.Files[0];
    const QString& out = request.Files[1];
    const TProjectFileContent loaded = ReadProject(path);
    const TProject& project = *loaded.Project;
    // A project without frames is reported against the input file.
    if (project.FrameCount() == 0)
        throw FileError(path, NoFramesMessage);
    // A video has no more frames than the animation shows: a higher rate is refused, not
    // quietly lowered.
    if (request.Fps && int64_t(*request.Fps) * project.FrameRate > 1000)
        throw UsageError(QStringLiteral("--fps %1 is above the animation's playback rate of %2 frames a second "
                                        "(%3 ms a frame)")
                             .arg(*request.Fps)
                             .arg(FramesPerSecondText(project.FrameRate))
                             .arg(project.FrameRate));
    const TExportProgress progress = ProgressReporter(output);
    // CheckExportOptions has already refused an unknown extension, so the optional holds a format
    // here.
    const TExportFormat format = *ExportFormatOfPath(out);
    // A project with unmuted sound only gets a warning for formats other than MP4 and WebM; the
    // export still goes ahead.
    if (format != TExportFormat::Mp4 && format != TExportFormat::WebM &&
        std::any_of(project.Sounds.begin(), project.Sounds.end(), [](const TSoundClip& c) { return !c.Muted; }))
        std::fprintf(output.Err, "kelto-cli: %s: this format carries no sound; MP4 and WebM do\n",
                     out.toUtf8().constData());
    // Every export runs inside OnFile for the output, so its errors name the file being written.
    OnFile(out, [&] {
        switch (*ExportFormatOfPath(out)) {
        case TExportFormat::Gif:
            ExportGif(project, out, GifOptions(request, project), progress);
            break;
        case TExportFormat::Bitmaps: {
            TBitmapOptions options;
            options.SaveRepeatedFrames = !request.NoRepeats;
            options.Look = ExportLookOf(request);
            // The bitmaps get the path without its extension; the usage text names the files
            // OUT0.bmp, OUT1.bmp and so on.
            ExportBitmaps(project, RemoveExtention(out), options, progress);
            break;
        }
        case TExportFormat::Mp4:
            ExportVideo(project, out, TVideoCodec::H264, VideoOptions(request), progress);
            break;
        case TExportFormat::WebM:
            ExportVideo(project, out, TVideoCodec::Vp9, VideoOptions(request), progress);
            break;
        case TExportFormat::Apng:
            ExportApng(project, out, TApngOptions{request.Best, ExportLookOf(request)}, progress);
            break;
        case TExportFormat::WebP:
            ExportWebP(project, out, WebPOptions(request), progress);
            break;
        }
    });
}

}  // namespace

// Each command is handed the same request and output. Help and Version print to the output stream
// without reading any file.
void RunCommand(const TCliRequest& request, const TCliOutput& output)
{
    switch (request.Command) {
    case TCliCommand::Info:
        RunInfo(request, output);
        break;
    case TCliCommand::Render:
        RunRender(request, output);
        break;
    case TCliCommand::Upgrade:
        RunUpgrade(request, output);
        break;
    case TCliCommand::Convert:
        RunConvert(request, output);
        break;
    case TCliCommand::Export:
        RunExport(request, output);
        break;
    case TCliCommand::Tween:
        RunTween(request, output);
        break;
    case TCliCommand::Frames:
        RunFrames(request, output);
        break;
    case TCliCommand::Sound:
        RunSound(request, output);
        break;
    case TCliCommand::Camera:
        RunCamera(request, output);
        break;
    case TCliCommand::Help:
        Print(output, UsageText().toUtf8());
        break;
    case TCliCommand::Version:
        Print(output, (QStringLiteral("kelto-cli ") + KeltoVersion + QLatin1Char('\n')).toUtf8());
        break;
    }
}
