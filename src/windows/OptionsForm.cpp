/*
 * Builds the non-modal options dialog and moves values between it and the editor. FormActivate
 * copies the animation's size, the bitmaps and smoothing flags, and the onion skin into the
 * fields; OK copies them back. The fields are refilled whenever the dialog is shown or activated,
 * so anything typed but not confirmed is lost. The onion skin is also read from and written to the
 * settings under two keys, with the count of previous frames kept within 0 to MaxPreviousFrames.
 */
#include "windows/OptionsForm.h"

#include "windows/DesignFit.h"
#include "editor/Editor.h"
#include "editor/Interaction.h"
#include "editor/Settings.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

TOptionsForm::TOptionsForm(TEditor& editor, QWidget* parent) : QDialog(parent), editor(editor)
{
    setWindowTitle(QStringLiteral("OptionsForm"));
    // Not modal: the main window stays usable while the dialog is open, which is why the fields
    // are refilled on each activation.
    setModal(false);
    setFixedSize(210, 298);

    auto* group = new QGroupBox(QStringLiteral("Animation Dimensions"), this);
    group->setGeometry(24, 8, 161, 113);
    auto* widthLabel = new QLabel(QStringLiteral("Width"), group);
    widthLabel->setGeometry(24, 38, 45, 16);
    spinEditWidth = new QSpinBox(group);
    spinEditWidth->setGeometry(72, 32, 57, 22);
    spinEditWidth->setRange(TEditor::MinDimension, TEditor::MaxDimension);
    auto* heightLabel = new QLabel(QStringLiteral("Height"), group);
    heightLabel->setGeometry(24, 77, 45, 16);
    spinEditHeight = new QSpinBox(group);
    spinEditHeight->setGeometry(72, 72, 57, 22);
    spinEditHeight->setRange(TEditor::MinDimension, TEditor::MaxDimension);

    repBitmapCheckBox = new QCheckBox(QStringLiteral("Save repeated frames as bitmaps"), this);
    repBitmapCheckBox->setGeometry(16, 136, 185, 17);
    smoothCheckBox = new QCheckBox(QStringLiteral("Smooth lines"), this);
    smoothCheckBox->setGeometry(16, 158, 185, 17);
    smoothCheckBox->setToolTip(
        QStringLiteral("figures drawn anti-aliased and sharp at any size; off keeps the classic pixel look"));
    // The onion skin controls go below Smooth lines, which ends at 175: the label at 186, the spin
    // box at 204 and the check box at 234, all above OK at 262.
    CreateOnionSkinControls(186);

    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setGeometry(24, 262, 73, 25);
    // OK is the default button, so Enter in a field confirms the dialog.
    okButton->setDefault(true);
    cancelButton =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    cancelButton->setGeometry(112, 262, 73, 25);
    spinEditWidth->setToolTip(QStringLiteral("width of the animation in pixels"));
    spinEditHeight->setToolTip(QStringLiteral("height of the animation in pixels"));
    repBitmapCheckBox->setToolTip(
        QStringLiteral("a frame shown several times is saved as that many numbered bitmaps"));
    okButton->setToolTip(QStringLiteral("apply the size and the option (Enter)"));
    cancelButton->setToolTip(QStringLiteral("close without changing anything (Esc)"));
    connect(okButton, &QPushButton::clicked, this, &TOptionsForm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &TOptionsForm::BitBtn2Click);
    FormActivate();
    FitDesignToText(this);
}

// ---- onion skin ----

namespace {

const QString OnionPreviousKey = QStringLiteral("OnionSkin/PreviousFrames");
const QString OnionNextKey = QStringLiteral("OnionSkin/ShowNextFrame");

}  // namespace

TOnionSkin ReadOnionSkin(const TSettings& settings)
{
    // A default-built TOnionSkin gives the fallback for each key, and the count is read only
    // within 0 to MaxPreviousFrames.
    const TOnionSkin defaults;
    TOnionSkin result;
    result.PreviousFrames =
        settings.Int(OnionPreviousKey, defaults.PreviousFrames, 0, TOnionSkin::MaxPreviousFrames);
    result.ShowNextFrame = settings.Bool(OnionNextKey, defaults.ShowNextFrame);
    return result;
}

void WriteOnionSkin(TSettings& settings, const TOnionSkin& onionSkin)
{
    // Uses the same two keys that ReadOnionSkin reads.
    settings.Set(OnionPreviousKey, onionSkin.PreviousFrames);
    settings.Set(OnionNextKey, onionSkin.ShowNextFrame);
}

void TOptionsForm::CreateOnionSkinControls(int top)
{
    auto* label = new QLabel(QStringLiteral("Onion skin: previous frames"), this);
    label->setGeometry(16, top, 185, 16);
    onionSpinEdit = new QSpinBox(this);
    onionSpinEdit->setGeometry(16, top + 18, 57, 22);
    onionSpinEdit->setRange(0, TOnionSkin::MaxPreviousFrames);
    label->setBuddy(onionSpinEdit);
    nextFrameCheckBox = new QCheckBox(QStringLiteral("Show next frame"), this);
    nextFrameCheckBox->setGeometry(16, top + 48, 185, 17);
    onionSpinEdit->setToolTip(QStringLiteral("how many frames before the edited one show through in grey"));
    nextFrameCheckBox->setToolTip(QStringLiteral("the frame after the edited one shows through too"));
}

// ---- the dialog ----

void TOptionsForm::FormActivate()
{
    spinEditWidth->setValue(editor.Project().AnimationWidth);
    spinEditHeight->setValue(editor.Project().AnimationHeight);
    repBitmapCheckBox->setChecked(editor.Project().SaveRepeatedFramesAsBitmaps);
    smoothCheckBox->setChecked(editor.Project().SmoothLines);
    onionSpinEdit->setValue(editor.OnionSkin().PreviousFrames);
    nextFrameCheckBox->setChecked(editor.OnionSkin().ShowNextFrame);
}

void TOptionsForm::BitBtn1Click()
{
    RunReportingErrors(editor.Interaction(), [this] {
        // The size and the bitmaps flag go to the editor first, then smoothing, then the onion
        // skin, all inside RunReportingErrors with the editor's interaction.
        editor.ApplyOptions(spinEditWidth->value(), spinEditHeight->value(), repBitmapCheckBox->isChecked());
        editor.SetSmoothLines(smoothCheckBox->isChecked());
        const TOnionSkin onionSkin{onionSpinEdit->value(), nextFrameCheckBox->isChecked()};
        // The onion skin is set only when it differs from the editor's, so OK with nothing changed
        // leaves it untouched; the settings are written either way.
        if (onionSkin != editor.OnionSkin())
            editor.SetOnionSkin(onionSkin);
        if (settings)
            WriteOnionSkin(*settings, onionSkin);
    });
    // Hiding and Applied come after the work, so the main window shows the state the editor
    // already holds.
    hide();
    emit Applied();
}

// Cancel only hides the dialog; the next show or activation refills the fields from the editor,
// which drops whatever was typed.
void TOptionsForm::BitBtn2Click() { hide(); }

bool TOptionsForm::event(QEvent* event)
{
    // WindowActivate arrives each time the user comes back to the dialog, for example after
    // changing the project in the main window, so old values are replaced.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TOptionsForm::showEvent(QShowEvent* event)
{
    // The fields are refilled before the base class shows the dialog, so it does not appear with
    // old values.
    FormActivate();
    QDialog::showEvent(event);
}
