/*
 * Runs the "Save Animation" command. ChooseSaveTarget yields a name and an optional format, and
 * the choice goes to one of four places: the project save, the GIF options form, the bitmap export
 * under the progress window, or the options form of the other writers.
 */
#include "windows/SaveAnimationCommand.h"

#include "editor/Editor.h"
#include "windows/ExportOptionsForms.h"
#include "windows/GifOptionsForm.h"
#include "windows/ProgressForm.h"
#include "project/Project.h"

TExportResult SaveAnimationAsBitmaps(const TProject& project, const QString& base, TProgressForm& progress)
{
    TBitmapOptions options;
    options.SaveRepeatedFrames = project.SaveRepeatedFramesAsBitmaps;
    return progress.Run(
        [&](const TExportProgress& onFrame) { return ExportBitmaps(project, base, options, onFrame); });
}

void SaveAnimation(TEditor& editor, TGifOptionsForm& gifOptions, TExportOptionsForms& otherOptions,
                   TProgressForm& progress)
{
    const std::optional<TSaveTarget> target = ChooseSaveTarget(editor.Project(), editor.Interaction());
    if (!target)
        return;
    // When no format is chosen, the project itself is saved under the chosen name.
    if (!target->Format) {
        editor.SaveProject(target->Name);
        return;
    }
    // A name of "walk" with GIF gives "walk.gif". Bitmaps get the bare name instead, because each
    // frame adds its own number.
    const QString path = target->Name + QLatin1Char('.') + ExportFormatInfo(*target->Format).Extension;
    switch (*target->Format) {
    case TExportFormat::Gif:
        gifOptions.ExecuteFor(editor.Project(), path);
        break;
    case TExportFormat::Bitmaps:
        SaveAnimationAsBitmaps(editor.Project(), target->Name, progress);
        break;
    case TExportFormat::Mp4:
    case TExportFormat::WebM:
    case TExportFormat::Apng:
    case TExportFormat::WebP:
        otherOptions.For(*target->Format).ExecuteFor(editor.Project(), path);
        break;
    }
}
