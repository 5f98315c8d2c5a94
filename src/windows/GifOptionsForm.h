#pragma once

#include "windows/DialogExport.h"
#include "export/Export.h"

#include <QDialog>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TProgressForm;
class TProject;
class TSettings;

// The "Gif Options" dialog: frame delay, shrink factor, the three optimisations of the GIF
// export and its colours. It is created once and keeps its values from one export to the next,
// and with settings from one run to the next. Its OK button
// runs the export (ProcessGif) while the dialog is still shown, with the progress window on
// top, and closes the dialog when the export has ended; closing it any other way exports
// nothing.
class TGifOptionsForm : public QDialog {
    Q_OBJECT
public:
    explicit TGifOptionsForm(TProgressForm& progress, QWidget* parent = nullptr);

    QSpinBox* SpinEditDelay() const { return spinEditDelay; }
    QSpinBox* SpinEditShrink() const { return spinEditShrink; }
    QCheckBox* CheckBoxMerge() const { return checkBoxMerge; }
    QCheckBox* CheckBoxCrop() const { return checkBoxCrop; }
    QCheckBox* CheckBoxPalette() const { return checkBoxPalette; }
    // "Web palette" (index 0) or "Exact colours" (index 1, the default).
    QComboBox* ComboBoxColours() const { return comboBoxColours; }
    // Error diffusion for exact colours; enabled only while "Exact colours" is chosen.
    QCheckBox* CheckBoxDither() const { return checkBoxDither; }
    QDoubleSpinBox* SpinEditScale() const { return spinEditScale; }
    QPushButton* BitBtn1() const { return bitBtn1; }

    // The options as the controls show them.
    TGifOptions Options() const;
    void SetOptions(const TGifOptions& options);

    // Where OK keeps the values; the values kept there are shown now (those out of range as
    // the defaults). None keeps them for this run only.
    void SetSettings(TSettings* value);

    // Shows the dialog modally for exporting `project` to `path` (the full file name). Returns
    // what the export did, or nothing when the dialog was closed without OK. An error of the
    // export is thrown here, after the dialog has closed.
    std::optional<TExportResult> ExecuteFor(const TProject& project, const QString& path);

    void BitBtn1Click();  // OK
    // The delay becomes the playback tick `intervalMs` in hundredths of a second (at least 2),
    // and the dialog says so. ExecuteFor does this with the project's tick.
    void StartAtPlaybackSpeed(int intervalMs);
    QLabel* SpeedNote() const { return speedNote; }

private:
    TSettings* settings = nullptr;
    TDialogExport exporter;
    QSpinBox* spinEditDelay = nullptr;
    QSpinBox* spinEditShrink = nullptr;
    QGroupBox* groupBox1 = nullptr;
    QCheckBox* checkBoxMerge = nullptr;
    QCheckBox* checkBoxCrop = nullptr;
    QCheckBox* checkBoxPalette = nullptr;
    QComboBox* comboBoxColours = nullptr;
    QCheckBox* checkBoxDither = nullptr;
    QDoubleSpinBox* spinEditScale = nullptr;
    QPushButton* bitBtn1 = nullptr;
    QLabel* speedNote = nullptr;
    static constexpr int SpeedNoteHeight = 18;
};
