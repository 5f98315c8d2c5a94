#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class TEditor;

// The options dialog: the animation's size and "Save repeated frames as bitmaps". It does
// not block the main window; each time it becomes active it shows the current values again.
class TOptionsForm : public QDialog {
    Q_OBJECT
public:
    TOptionsForm(TEditor& editor, QWidget* parent = nullptr);

    QSpinBox* SpinEditWidth() const { return spinEditWidth; }
    QSpinBox* SpinEditHeight() const { return spinEditHeight; }
    QCheckBox* RepBitmapCheckBox() const { return repBitmapCheckBox; }
    QPushButton* OkButton() const { return okButton; }
    QPushButton* CancelButton() const { return cancelButton; }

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
    TEditor& editor;
    QSpinBox* spinEditWidth = nullptr;
    QSpinBox* spinEditHeight = nullptr;
    QCheckBox* repBitmapCheckBox = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
