#pragma once

#include "export/Export.h"

#include <QDialog>

#include <functional>

class QProgressBar;
class QPushButton;

// The "Saving Animation" window: a progress bar and a Cancel button, shown while the GIF or
// the bitmap export runs. The export's progress function moves the bar and lets pending
// window events run after each frame, which is where a click on Cancel (or the close box)
// takes effect. While it is shown it blocks the other windows, so nothing can change the
// project in the middle of an export.
class TProgressForm : public QDialog {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1() const { return progressBar1; }
    QPushButton* BitBtn1() const { return bitBtn1; }

    // Set by hiding the window (Cancel, the close box, or the end of an export); cleared by Start.
    bool ExportCancelled() const { return exportCancelled; }

    // Runs an export with this window shown: not cancelled and the bar at 0 at the start,
    // hidden again at the end, whether the export returns or throws.
    TExportResult Run(const std::function<TExportResult(const TExportProgress&)>& exportWork);

    void BitBtn1Click() { hide(); }  // Cancel

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // The progress function of an export: the bar goes to frame x 100 div frameCount, pending
    // events run, and the answer is whether the export may go on.
    TExportProgress Progress();

    QProgressBar* progressBar1 = nullptr;
    QPushButton* bitBtn1 = nullptr;
    bool exportCancelled = false;
};
