#pragma once

#include "windows/DialogExport.h"
#include "export/ApngExport.h"
#include "export/Export.h"
#include "export/ExportFormats.h"
#include "export/VideoExport.h"
#include "export/WebPExport.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QCheckBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class TProgressForm;
class TProject;
class TSettings;

// The options dialogs of the video, animated PNG and WebP exports. Each is created once and
// keeps its values from one export to the next, and with settings from one run to the next. OK runs the export with the "Saving
// Animation" window on top and closes the dialog when the export has ended; Cancel or the
// close box export nothing.
class TExportOptionsForm : public QDialog {
    Q_OBJECT
public:
    QPushButton* OkButton() const { return okButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    QDoubleSpinBox* SpinEditScale() const { return spinEditScale; }

    // Shows the dialog modally for exporting `project` to `path` (the full file name). Returns
    // what the export did, or nothing when the dialog was closed without OK. An error of the
    // export is thrown here, after the dialog has closed.
    std::optional<TExportResult> ExecuteFor(const TProject& project, const QString& path);

    // Where OK keeps the values; the values kept there are shown now (those out of range as
    // the defaults). None keeps them for this run only.
    void SetSettings(TSettings* value);

    void OkClick();

protected:
    // `settingsGroup` names the dialog's values in the settings.
    TExportOptionsForm(const QString& title, const QString& settingsGroup, TProgressForm& progress, QWidget* parent);
    // Adds OK and Cancel below the controls the subclass has laid out.
    void AddButtons();
    virtual TExportResult Export(const TProject& project, const QString& path, const TExportProgress& onFrame) = 0;
    // Shows the values kept in `settings`, and keeps the values shown.
    virtual void Restore(const TSettings& settings) = 0;
    virtual void Store(TSettings& settings) const = 0;
    // The settings key of one value of this dialog.
    QString Key(const char* name) const;
    // The look the "Scale" field asks for.
    TExportLook Look() const;

private:
    QString settingsGroup;
    TSettings* settings = nullptr;
    TDialogExport exporter;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QDoubleSpinBox* spinEditScale = nullptr;
};

// "MP4 Options" and "WebM Options": quality and frame rate.
class TVideoOptionsForm : public TExportOptionsForm {
    Q_OBJECT
public:
    TVideoOptionsForm(TVideoCodec codec, TProgressForm& progress, QWidget* parent = nullptr);

    QSpinBox* SpinEditQuality() const { return spinEditQuality; }
    QSpinBox* SpinEditFps() const { return spinEditFps; }  // 0 shows "As played"

    TVideoOptions Options() const;
    void SetOptions(const TVideoOptions& options);

protected:
    TExportResult Export(const TProject& project, const QString& path, const TExportProgress& onFrame) override;
    void Restore(const TSettings& settings) override;
    void Store(TSettings& settings) const override;

private:
    TVideoCodec codec;
    QSpinBox* spinEditQuality = nullptr;
    QSpinBox* spinEditFps = nullptr;
};

// "Animated PNG Options": compression effort.
class TApngOptionsForm : public TExportOptionsForm {
    Q_OBJECT
public:
    explicit TApngOptionsForm(TProgressForm& progress, QWidget* parent = nullptr);

    QCheckBox* CheckBoxBest() const { return checkBoxBest; }

    TApngOptions Options() const;
    void SetOptions(const TApngOptions& options);

protected:
    TExportResult Export(const TProject& project, const QString& path, const TExportProgress& onFrame) override;
    void Restore(const TSettings& settings) override;
    void Store(TSettings& settings) const override;

private:
    QCheckBox* checkBoxBest = nullptr;
};

// "Animated WebP Options": lossless, or lossy at a quality.
class TWebPOptionsForm : public TExportOptionsForm {
    Q_OBJECT
public:
    explicit TWebPOptionsForm(TProgressForm& progress, QWidget* parent = nullptr);

    QCheckBox* CheckBoxLossy() const { return checkBoxLossy; }
    QSpinBox* SpinEditQuality() const { return spinEditQuality; }  // enabled while lossy is checked

    TWebPOptions Options() const;
    void SetOptions(const TWebPOptions& options);

protected:
    TExportResult Export(const TProject& project, const QString& path, const TExportProgress& onFrame) override;
    void Restore(const TSettings& settings) override;
    void Store(TSettings& settings) const override;

private:
    QCheckBox* checkBoxLossy = nullptr;
    QSpinBox* spinEditQuality = nullptr;
};

// One dialog of each kind above, created together and kept for the life of the main window.
class TExportOptionsForms {
public:
    explicit TExportOptionsForms(TProgressForm& progress, QWidget* parent = nullptr);
    ~TExportOptionsForms();

    TVideoOptionsForm& Mp4() { return *mp4; }
    TVideoOptionsForm& WebM() { return *webm; }
    TApngOptionsForm& Apng() { return *apng; }
    TWebPOptionsForm& WebP() { return *webp; }

    // The dialog of a format that has one here (not GIF, not bitmaps).
    TExportOptionsForm& For(TExportFormat format);

    // Hands the settings to every dialog (see TExportOptionsForm::SetSettings).
    void SetSettings(TSettings* settings);

private:
    std::unique_ptr<TVideoOptionsForm> mp4;
    std::unique_ptr<TVideoOptionsForm> webm;
    std::unique_ptr<TApngOptionsForm> apng;
    std::unique_ptr<TWebPOptionsForm> webp;
};
