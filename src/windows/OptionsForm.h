#pragma once

#include "project/OnionSkin.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class TEditor;
class TSettings;

// The onion skin as kept between runs; values out of range read as the defaults.
TOnionSkin ReadOnionSkin(const TSettings& settings);
void WriteOnionSkin(TSettings& settings, const TOnionSkin& onionSkin);

// The options dialog: the animation's size, "Save repeated frames as bitmaps" and the onion
// skin, which is kept between runs when the dialog has settings. It does
// not block the main window; each time it becomes active it shows the current values again.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    TOptionsForm(TEditor& editor, QWidget* parent = nullptr);

    QSpinBox* SpinEditWidth() const { return spinEditWidth; }
    QSpinBox* SpinEditHeight() const { return spinEditHeight; }
    QCheckBox* RepBitmapCheckBox() const { return repBitmapCheckBox; }
    QCheckBox* SmoothCheckBox() const { return smoothCheckBox; }
    QPushButton* OkButton() const { return okButton; }
    QPushButton* CancelButton() const { return cancelButton; }
    QSpinBox* OnionSpinEdit() const { return onionSpinEdit; }
    QCheckBox* NextFrameCheckBox() const { return nextFrameCheckBox; }

    // Where OK keeps the onion skin; none keeps it for this run only.
    void SetSettings(TSettings* value) { settings = value; }

    // Shows the editor's current values, replacing anything typed but not confirmed.
    void FormActivate();
    void BitBtn1Click();  // OK
    void BitBtn2Click();  // Cancel

signals:
    // The editor's state changed through OK; the main window shows it.
    void Applied();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateOnionSkinControls(int top);

    TEditor& editor;
    TSettings* settings = nullptr;
    QSpinBox* onionSpinEdit = nullptr;
    QCheckBox* nextFrameCheckBox = nullptr;
    QSpinBox* spinEditWidth = nullptr;
    QSpinBox* spinEditHeight = nullptr;
    QCheckBox* repBitmapCheckBox = nullptr;
    QCheckBox* smoothCheckBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
