#include "windows/DialogExport.h"

#include "windows/ProgressForm.h"

#include <QDialog>

#include <utility>

std::optional<TExportResult> TDialogExport::ExecuteFor(const TProject& exported, const QString& path)
{
    project = &exported;
    fileName = path;
    result.reset();
    error = nullptr;
    dialog.exec();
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
