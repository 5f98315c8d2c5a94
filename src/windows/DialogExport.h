#pragma once

#include "export/Export.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

class QDialog;
class TProgressForm;
class TProject;

// The export an options dialog runs from its OK button. ExecuteFor shows the dialog modally
// for one export; while it is shown, Run exports with the "Saving Animation" window on top.
// An error of the export is kept and thrown once the dialog has closed, since an exception
// must not cross Qt's event loop.
class TDialogExport {
public:
    using TExport = std::function<TExportResult(const TProject& project, const QString& path, const TExportProgress& onFrame)>;

    TDialogExport(QDialog& dialog, TProgressForm& progress) : dialog(dialog), progress(progress) {}

    // Returns what the export did, or nothing when the dialog was closed without running it.
    std::optional<TExportResult> ExecuteFor(const TProject& project, const QString& path);

    // Runs `exportTo` for the project and path ExecuteFor was given; nothing when the dialog
    // is not shown by ExecuteFor.
    void Run(const TExport& exportTo);

private:
    QDialog& dialog;
    TProgressForm& progress;
    const TProject* project = nullptr;
    QString fileName;
    std::optional<TExportResult> result;
    std::exception_ptr error;
};
