/*
 * Shows a modal progress window around an export and turns the hiding of that window into a cancel
 * flag, which the export's progress callback returns.
 */
#include "windows/ProgressForm.h"

#include "windows/DesignFit.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

TProgressForm::TProgressForm(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Saving Animation"));
    setFixedSize(338, 71);
    setWindowModality(Qt::ApplicationModal);

    progressBar1 = new QProgressBar(this);
    progressBar1->setGeometry(8, 8, 321, 17);
    progressBar1->setRange(0, 100);
    progressBar1->setValue(0);

    bitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    bitBtn1->setGeometry(132, 36, 75, 25);
    bitBtn1->setToolTip(QStringLiteral("stop saving; nothing is written"));
    connect(bitBtn1, &QPushButton::clicked, this, &TProgressForm::BitBtn1Click);
    FitDesignToText(this);
}

TExportResult TProgressForm::Run(const std::function<TExportResult(const TExportProgress&)>& exportWork)
{
    exportCancelled = false;
    progressBar1->setValue(0);
    show();
    // Lets the window paint before the export takes over the thread.
    QCoreApplication::processEvents();
    try {
        const TExportResult result = exportWork(Progress());
        hide();
        return result;
    } catch (...) {
        hide();
        throw;
    }
}

TExportProgress TProgressForm::Progress()
{
    return [this](int frame, int frameCount) {
        // Frame 3 of 12 gives 3 * 100 / 12 = 25. The product is taken in 64 bits, and a frame
        // count of 0 gives 0.
        progressBar1->setValue(frameCount > 0 ? static_cast<int>(qint64(frame) * 100 / frameCount) : 0);
        QCoreApplication::processEvents();
        // Returns false once the window has been hidden, which tells the export to stop.
        return !exportCancelled;
    };
}

void TProgressForm::hideEvent(QHideEvent* event)
{
    // Minimising is not a cancel; only hiding the window is.
    if (!event->spontaneous()) {
        // Run's own hide at the end also sets the flag, and Run clears it again at the next start.
        progressBar1->setValue(0);
        exportCancelled = true;
    }
    QDialog::hideEvent(event);
}
