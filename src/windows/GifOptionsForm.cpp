/*
 * Builds the GIF options dialog, moves its values between the controls, a TGifOptions value and
 * the settings, and starts the export from its OK button. The constructor places every control at
 * a fixed pixel position, then moves the direct children below the delay row down to make room for
 * the speed note. SetSettings shows the stored values through SetOptions, and BitBtn1Click stores
 * them again before it hands an ExportGif call to the TDialogExport member. ExecuteFor first sets
 * the delay from the project's FrameRate and then lets the exporter show the dialog, so a stored
 * delay is only shown until an export starts.
 */
#include "windows/GifOptionsForm.h"
#include "windows/ScaleField.h"

#include "windows/DesignFit.h"
#include "windows/ProgressForm.h"
#include "editor/Settings.h"
#include "project/Project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

namespace {

// The dialog's values are kept in the settings under "GifOptions/".
QString GifKey(const char* name) { return QStringLiteral("GifOptions/") + QLatin1String(name); }

}  // namespace

// Qt::Tool gives the dialog a tool window frame; the exporter is bound to this dialog and to the
// progress window from construction on.
TGifOptionsForm::TGifOptionsForm(TProgressForm& progress, QWidget* parent)
    : QDialog(parent, Qt::Tool), exporter(*this, progress)
{
    setWindowTitle(QStringLiteral("Gif Options"));
    // The design size without the speed note's row, which is added further down.
    setFixedSize(267, 281);

    auto* label1 = new QLabel(QStringLiteral("Frame Delay (1/100th second)"), this);
    label1->setGeometry(16, 16, 161, 16);
    spinEditDelay = new QSpinBox(this);
    spinEditDelay->setGeometry(184, 12, 73, 22);
    spinEditDelay->setRange(TGifOptions::MinDelay, TGifOptions::MaxDelay);
    // A first value only: SetSettings replaces it with the stored delay, and each export replaces
    // it with the project's playback speed.
    spinEditDelay->setValue(DefaultGifOptions(TProject::DefaultFrameRate).Delay);

    auto* label2 = new QLabel(QStringLiteral("Shrink frames by    1 /"), this);
    label2->setGeometry(16, 48, 161, 16);
    spinEditShrink = new QSpinBox(this);
    spinEditShrink->setGeometry(184, 44, 73, 22);
    spinEditShrink->setRange(TGifOptions::MinShrink, TGifOptions::MaxShrink);
    // A shrink of 1 keeps the frames at full size.
    spinEditShrink->setValue(1);

    groupBox1 = new QGroupBox(QStringLiteral("Optimization"), this);
    groupBox1->setGeometry(16, 76, 241, 65);
    checkBoxMerge = new QCheckBox(QStringLiteral("Merge"), groupBox1);
    checkBoxMerge->setGeometry(12, 28, 65, 17);
    checkBoxCrop = new QCheckBox(QStringLiteral("Crop"), groupBox1);
    checkBoxCrop->setGeometry(88, 28, 65, 17);
    checkBoxPalette = new QCheckBox(QStringLiteral("Palette"), groupBox1);
    checkBoxPalette->setGeometry(164, 28, 69, 17);
    // All three optimisations start switched on.
    for (QCheckBox* box : {checkBoxMerge, checkBoxCrop, checkBoxPalette})
        box->setChecked(true);

    auto* label3 = new QLabel(QStringLiteral("Colours"), this);
    label3->setGeometry(16, 156, 81, 16);
    comboBoxColours = new QComboBox(this);
    comboBoxColours->setGeometry(104, 152, 153, 22);
    comboBoxColours->addItems({QStringLiteral("Web palette"), QStringLiteral("Exact colours")});
    // Index 1 is what Options and SetOptions map to TGifColors::Exact.
    comboBoxColours->setCurrentIndex(1);
    comboBoxColours->setToolTip(QStringLiteral("Exact colours keep every colour of an animation of up to 256 "
                                               "colours, and give a richer one a single palette for all frames"));
    checkBoxDither = new QCheckBox(QStringLiteral("Dither"), this);
    checkBoxDither->setGeometry(104, 182, 153, 17);
    checkBoxDither->setChecked(true);
    checkBoxDither->setToolTip(QStringLiteral("Mix palette colours for the colours an animation of more than "
                                              "256 colours cannot keep"));
    // The dither box is enabled only while "Exact colours" is chosen. This connection is made
    // after the index is set to 1, so it takes effect only on later changes; the box starts
    // enabled because setEnabled defaults to true.
    connect(comboBoxColours, &QComboBox::currentIndexChanged, this,
            [this](int index) { checkBoxDither->setEnabled(index == 1); });
    spinEditDelay->setToolTip(QStringLiteral("how long each playback tick is shown, in hundredths of a second"));
    spinEditShrink->setToolTip(QStringLiteral("each frame is made this many times smaller"));
    checkBoxMerge->setToolTip(QStringLiteral("leave out the pixels that do not change from the frame before"));
    checkBoxCrop->setToolTip(QStringLiteral("cut the unchanged border off each frame"));
    checkBoxPalette->setToolTip(QStringLiteral("one colour table for all frames, with only the colours used"));

    auto* scaleLabel = new QLabel(QStringLiteral("Scale"), this);
    scaleLabel->setGeometry(16, 214, 81, 16);
    spinEditScale = NewScaleField(this);
    spinEditScale->setGeometry(104, 210, 153, 22);

    bitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    bitBtn1->setGeometry(96, 242, 75, 25);
    // A line under the delay tells where it starts: everything below it moves down to make room.
    for (QWidget* below : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (below->y() > 40)
            below->move(below->x(), below->y() + SpeedNoteHeight);
    // 281 + 18 gives a fixed height of 299.
    setFixedSize(267, 281 + SpeedNoteHeight);
    speedNote = new QLabel(this);
    // y 38 lies in the gap that the move opened between the delay row and the shrink row, which
    // now starts at 66.
    speedNote->setGeometry(16, 38, 241, 16);
    speedNote->setWordWrap(true);
    // As the default button, OK is pressed by Enter from anywhere in the dialog.
    bitBtn1->setDefault(true);
    bitBtn1->setToolTip(QStringLiteral("write the GIF (Enter)"));
    connect(bitBtn1, &QPushButton::clicked, this, &TGifOptionsForm::BitBtn1Click);
    FitDesignToText(this);
}

// Reads each control as it stands now. Any combo index other than 1 gives Web colours. Fields of
// TGifOptions not set here keep the values a default-constructed TGifOptions has.
TGifOptions TGifOptionsForm::Options() const
{
    TGifOptions options;
    options.Delay = spinEditDelay->value();
    options.Shrink = spinEditShrink->value();
    options.Merge = checkBoxMerge->isChecked();
    options.Crop = checkBoxCrop->isChecked();
    options.Palette = checkBoxPalette->isChecked();
    options.Colors = comboBoxColours->currentIndex() == 1 ? TGifColors::Exact : TGifColors::Web;
    options.Dither = checkBoxDither->isChecked();
    options.Look.Scale = spinEditScale->value();
    return options;
}

// QSpinBox::setValue clamps values outside the spin box's range. Changing the combo index also
// fires the signal that enables or disables the dither box.
void TGifOptionsForm::SetOptions(const TGifOptions& options)
{
    spinEditDelay->setValue(options.Delay);
    spinEditShrink->setValue(options.Shrink);
    checkBoxMerge->setChecked(options.Merge);
    checkBoxCrop->setChecked(options.Crop);
    checkBoxPalette->setChecked(options.Palette);
    comboBoxColours->setCurrentIndex(options.Colors == TGifColors::Exact ? 1 : 0);
    checkBoxDither->setChecked(options.Dither);
    spinEditScale->setValue(options.Look.Scale);
}

// A null pointer is stored as well, so later OK clicks store nothing. Each value is read with the
// default from DefaultGifOptions. The colour choice is kept as the boolean "ExactColours", and the
// scale is restored by RestoreScale and not through SetOptions.
void TGifOptionsForm::SetSettings(TSettings* value)
{
    settings = value;
    if (!settings)
        return;
    const TGifOptions defaults = DefaultGifOptions(TProject::DefaultFrameRate);
    TGifOptions options;
    options.Delay = settings->Int(GifKey("Delay"), defaults.Delay, TGifOptions::MinDelay, TGifOptions::MaxDelay);
    options.Shrink =
        settings->Int(GifKey("Shrink"), defaults.Shrink, TGifOptions::MinShrink, TGifOptions::MaxShrink);
    options.Merge = settings->Bool(GifKey("Merge"), defaults.Merge);
    options.Crop = settings->Bool(GifKey("Crop"), defaults.Crop);
    options.Palette = settings->Bool(GifKey("Palette"), defaults.Palette);
    options.Colors = settings->Bool(GifKey("ExactColours"), defaults.Colors == TGifColors::Exact)
        ? TGifColors::Exact
        : TGifColors::Web;
    options.Dither = settings->Bool(GifKey("Dither"), defaults.Dither);
    SetOptions(options);
    RestoreScale(*spinEditScale, *settings, GifKey("Scale"));
}

void TGifOptionsForm::StartAtPlaybackSpeed(int intervalMs)
{
    // The GIF plays as the preview does; the other options stay as last chosen.
    spinEditDelay->setValue(GifDelayForInterval(intervalMs));
    speedNote->setText(QStringLiteral("starts at the playback speed, %1 ms a frame (at least 2: browsers slow "
                                      "shorter delays)")
                           .arg(intervalMs));
}

// The delay is reset before the exporter shows the dialog, so the dialog opens with the project's
// speed while every other control keeps its last value.
std::optional<TExportResult> TGifOptionsForm::ExecuteFor(const TProject& project, const QString& path)
{
    StartAtPlaybackSpeed(project.FrameRate);
    return exporter.ExecuteFor(project, path);
}

// The values are stored before the export runs, so they are kept whatever the export then does.
void TGifOptionsForm::BitBtn1Click()
{
    // Text typed into a spin edit counts, brought into its range.
    spinEditDelay->interpretText();
    spinEditShrink->interpretText();
    spinEditScale->interpretText();
    if (settings) {
        const TGifOptions options = Options();
        settings->Set(GifKey("Delay"), options.Delay);
        settings->Set(GifKey("Shrink"), options.Shrink);
        settings->Set(GifKey("Merge"), options.Merge);
        settings->Set(GifKey("Crop"), options.Crop);
        settings->Set(GifKey("Palette"), options.Palette);
        settings->Set(GifKey("ExactColours"), options.Colors == TGifColors::Exact);
        settings->Set(GifKey("Dither"), options.Dither);
        StoreScale(*spinEditScale, *settings, GifKey("Scale"));
    }
    // The dialog is marked Accepted while it is still shown and the export runs; accept() closes
    // it only after Run has returned.
    setResult(QDialog::Accepted);
    exporter.Run([this](const TProject& project, const QString& path, const TExportProgress& onFrame) {
        // Options() is read again here, when the exporter calls this function, so it sees the
        // values just parsed.
        return ExportGif(project, path, Options(), onFrame);
    });
    accept();
}
