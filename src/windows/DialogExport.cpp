/*
 * ExecuteFor keeps the project and path in members, runs the dialog modally, then clears the
 * project and rethrows any error that Run caught. Run is reached from inside that modal loop,
 * exports through the progress window, and keeps either the result or the exception.
 */
#include "windows/DialogExport.h"

#include "export/ExportFormats.h"
#include "project/Project.h"
#include "windows/ProgressForm.h"

#include <QDialog>

#include <utility>

std::optional<TExportResult> TDialogExport::ExecuteFor(const TProject& exported, const QString& path)
{
    project = &exported;
    fileName = path;
    result.reset();
    error = nullptr;
    // Only video carries the project's sound; the other formats' dialogs say so.
    const QString title = dialog.windowTitle();
    const std::optional<TExportFormat> format = ExportFormatOfPath(path);
    // An unknown extension gives an empty format, which also differs from MP4 and WebM, so the
    // title still warns.
    if (HasHeardSound(exported) && format != TExportFormat::Mp4 && format != TExportFormat::WebM)
        dialog.setWindowTitle(title + QStringLiteral(" (no sound: only MP4 and WebM carry it)"));
    dialog.exec();
    dialog.setWindowTitle(title);
    project = nullptr;
    if (error)
        std::rethrow_exception(std::exchange(error, nullptr));
    return result;
}

void TDialogExport::Run(const TExport& exportTo)
{
    if (!project)
        return;
    try {
        result = progress.Run([&](const TExportProgress& onFrame) { return exportTo(*project, fileName, onFrame); });
    } catch (...) {
        error = std::current_exception();
    }
}
