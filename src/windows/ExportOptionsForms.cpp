/*
 * Builds the export options dialogs on one shared base. The base constructor installs an empty
 * form layout, each subclass adds its own rows and then calls AddButtons, which appends the Scale
 * row and the OK and Cancel buttons. OkClick commits typed spin-box text, stores the values when
 * settings are set, runs the subclass's Export through the TDialogExport member inside the modal
 * loop of ExecuteFor, and then closes the dialog. SetSettings restores kept values through the
 * subclass's Restore. TExportOptionsForms owns one dialog per supported format and picks one by
 * format.
 */
#include "windows/ExportOptionsForms.h"

#include "windows/ProgressForm.h"
#include "windows/ScaleField.h"
#include "editor/Settings.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include <initializer_list>
#include <stdexcept>

// --- the shared part -------------------------------------------------------------------------

TExportOptionsForm::TExportOptionsForm(const QString& title, const QString& settingsGroup, TProgressForm& progress,
                                       QWidget* parent)
    : QDialog(parent, Qt::Tool), settingsGroup(settingsGroup), exporter(*this, progress)
{
    setWindowTitle(title);
    // Creating the layout with the dialog as parent installs it, and every later static cast of
    // layout() to QFormLayout relies on this.
    new QFormLayout(this);
}

void TExportOptionsForm::AddButtons()
{
    // The Scale row lands below the subclass's rows because each subclass constructor adds its
    // rows before calling AddButtons.
    spinEditScale = NewScaleField(this);
    static_cast<QFormLayout*>(layout())->addRow(QStringLiteral("Scale"), spinEditScale);
    okButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    static_cast<QFormLayout*>(layout())->addRow(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(okButton, &QPushButton::clicked, this, &TExportOptionsForm::OkClick);
    // Cancel rejects without reaching Run, so TDialogExport's result stays empty and ExecuteFor
    // returns nothing.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<TExportResult> TExportOptionsForm::ExecuteFor(const TProject& project, const QString& path)
{
    return exporter.ExecuteFor(project, path);
}

void TExportOptionsForm::SetSettings(TSettings* value)
{
    settings = value;
    // With null settings the shown values stay as they are, and OkClick stores nothing.
    if (!settings)
        return;
    // Restore is pure virtual in the base, so restoring must happen after a subclass is fully
    // built, not in the base constructor; the Scale value is restored here for every dialog.
    Restore(*settings);
    RestoreScale(*spinEditScale, *settings, Key("Scale"));
}

TExportLook TExportOptionsForm::Look() const { return TExportLook{spinEditScale->value(), {}}; }

QString TExportOptionsForm::Key(const char* name) const
{
    // For example, group "Mp4Options" and name "Quality" give "Mp4Options/Quality".
    return settingsGroup + QLatin1Char('/') + QLatin1String(name);
}

void TExportOptionsForm::OkClick()
{
    // Text typed into a spin box counts, brought into its range.
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>())
        box->interpretText();
    // Values are stored before the export starts, so they are kept even when the export then
    // throws.
    if (settings) {
        Store(*settings);
        StoreScale(*spinEditScale, *settings, Key("Scale"));
    }
    // Run returns only after the export has returned; the lambda routes the project and path held
    // by TDialogExport to this dialog's virtual Export.
    exporter.Run([this](const TProject& project, const QString& path, const TExportProgress& onFrame) {
        return Export(project, path, onFrame);
    });
    // accept ends the exec in ExecuteFor only now, with the result or caught error already
    // recorded; when Run found no project it still closes.
    accept();
}

// --- video -------------------------------------------------------------------------------------

TVideoOptionsForm::TVideoOptionsForm(TVideoCodec codec, TProgressForm& progress, QWidget* parent)
    : TExportOptionsForm(codec == TVideoCodec::H264 ? QStringLiteral("MP4 Options") : QStringLiteral("WebM Options"),
                         codec == TVideoCodec::H264 ? QStringLiteral("Mp4Options") : QStringLiteral("WebMOptions"),
                         progress, parent),
      codec(codec)
{
    auto* form = static_cast<QFormLayout*>(layout());
    spinEditQuality = new QSpinBox(this);
    // The field and Restore use the same TVideoOptions bounds, so a restored value always fits the
    // field.
    spinEditQuality->setRange(TVideoOptions::MinQuality, TVideoOptions::MaxQuality);
    spinEditQuality->setToolTip(QStringLiteral("Higher values keep lines crisper and make larger files"));
    form->addRow(QStringLiteral("Quality (0 - 100)"), spinEditQuality);
    spinEditFps = new QSpinBox(this);
    // The minimum 0 is shown as "As played" instead of a number, and Options passes that 0 on as
    // the frame rate.
    spinEditFps->setRange(0, TVideoOptions::MaxFps);
    spinEditFps->setSpecialValueText(QStringLiteral("As played"));
    spinEditFps->setToolTip(QStringLiteral("A lower rate than playback's makes a smaller file"));
    form->addRow(QStringLiteral("Frames per second"), spinEditFps);
    AddButtons();
    // These defaults stay shown until SetSettings restores kept values.
    SetOptions(TVideoOptions{});
}

TVideoOptions TVideoOptionsForm::Options() const
{
    TVideoOptions options;
    options.Quality = spinEditQuality->value();
    options.Fps = spinEditFps->value();
    return options;
}

void TVideoOptionsForm::SetOptions(const TVideoOptions& options)
{
    spinEditQuality->setValue(options.Quality);
    spinEditFps->setValue(options.Fps);
}

void TVideoOptionsForm::Restore(const TSettings& settings)
{
    const TVideoOptions defaults;
    TVideoOptions options;
    // Int gets the default and the range; per the header, a kept value out of range comes back as
    // the default.
    options.Quality = settings.Int(Key("Quality"), defaults.Quality, TVideoOptions::MinQuality, TVideoOptions::MaxQuality);
    options.Fps = settings.Int(Key("Fps"), defaults.Fps, 0, TVideoOptions::MaxFps);
    SetOptions(options);
}

void TVideoOptionsForm::Store(TSettings& settings) const
{
    const TVideoOptions options = Options();
    settings.Set(Key("Quality"), options.Quality);
    settings.Set(Key("Fps"), options.Fps);
}

TExportResult TVideoOptionsForm::Export(const TProject& project, const QString& path, const TExportProgress& onFrame)
{
    // Options reads only the controls of this dialog; the look comes separately from the base's
    // Scale field.
    TVideoOptions options = Options();
    options.Look = Look();
    return ExportVideo(project, path, codec, options, onFrame);
}

// --- animated PNG ------------------------------------------------------------------------------

TApngOptionsForm::TApngOptionsForm(TProgressForm& progress, QWidget* parent)
    : TExportOptionsForm(QStringLiteral("Animated PNG Options"), QStringLiteral("ApngOptions"), progress, parent)
{
    checkBoxBest = new QCheckBox(QStringLiteral("Best compression (slower)"), this);
    static_cast<QFormLayout*>(layout())->addRow(checkBoxBest);
    AddButtons();
    SetOptions(TApngOptions{});
}

TApngOptions TApngOptionsForm::Options() const { return TApngOptions{checkBoxBest->isChecked(), {}}; }

void TApngOptionsForm::SetOptions(const TApngOptions& options) { checkBoxBest->setChecked(options.BestCompression); }

void TApngOptionsForm::Restore(const TSettings& settings)
{
    // Only BestCompression comes from the settings; the look is left empty here because Export
    // fills it.
    SetOptions(TApngOptions{settings.Bool(Key("Best"), TApngOptions{}.BestCompression), {}});
}

void TApngOptionsForm::Store(TSettings& settings) const { settings.Set(Key("Best"), Options().BestCompression); }

TExportResult TApngOptionsForm::Export(const TProject& project, const QString& path, const TExportProgress& onFrame)
{
    TApngOptions options = Options();
    options.Look = Look();
    return ExportApng(project, path, options, onFrame);
}

// --- animated WebP -----------------------------------------------------------------------------

TWebPOptionsForm::TWebPOptionsForm(TProgressForm& progress, QWidget* parent)
    : TExportOptionsForm(QStringLiteral("Animated WebP Options"), QStringLiteral("WebPOptions"), progress, parent)
{
    auto* form = static_cast<QFormLayout*>(layout());
    checkBoxLossy = new QCheckBox(QStringLiteral("Lossy (smaller, not pixel-exact)"), this);
    form->addRow(checkBoxLossy);
    spinEditQuality = new QSpinBox(this);
    spinEditQuality->setRange(TWebPOptions::MinQuality, TWebPOptions::MaxQuality);
    form->addRow(QStringLiteral("Quality (0 - 100)"), spinEditQuality);
    // Checking lossy enables the quality field and unchecking disables it.
    connect(checkBoxLossy, &QCheckBox::toggled, spinEditQuality, &QWidget::setEnabled);
    AddButtons();
    SetOptions(TWebPOptions{});
}

TWebPOptions TWebPOptionsForm::Options() const
{
    TWebPOptions options;
    options.Lossy = checkBoxLossy->isChecked();
    options.Quality = spinEditQuality->value();
    return options;
}

void TWebPOptionsForm::SetOptions(const TWebPOptions& options)
{
    checkBoxLossy->setChecked(options.Lossy);
    spinEditQuality->setValue(options.Quality);
    // QCheckBox emits toggled only when setChecked changes the state, so the enabled state is set
    // here as well.
    spinEditQuality->setEnabled(options.Lossy);
}

void TWebPOptionsForm::Restore(const TSettings& settings)
{
    const TWebPOptions defaults;
    TWebPOptions options;
    options.Lossy = settings.Bool(Key("Lossy"), defaults.Lossy);
    options.Quality = settings.Int(Key("Quality"), defaults.Quality, TWebPOptions::MinQuality, TWebPOptions::MaxQuality);
    SetOptions(options);
}

void TWebPOptionsForm::Store(TSettings& settings) const
{
    const TWebPOptions options = Options();
    settings.Set(Key("Lossy"), options.Lossy);
    settings.Set(Key("Quality"), options.Quality);
}

TExportResult TWebPOptionsForm::Export(const TProject& project, const QString& path, const TExportProgress& onFrame)
{
    TWebPOptions options = Options();
    options.Look = Look();
    return ExportWebP(project, path, options, onFrame);
}

// --- the set -----------------------------------------------------------------------------------

TExportOptionsForms::TExportOptionsForms(TProgressForm& progress, QWidget* parent)
    : mp4(std::make_unique<TVideoOptionsForm>(TVideoCodec::H264, progress, parent)),
      webm(std::make_unique<TVideoOptionsForm>(TVideoCodec::Vp9, progress, parent)),
      apng(std::make_unique<TApngOptionsForm>(progress, parent)),
      webp(std::make_unique<TWebPOptionsForm>(progress, parent))
{
}

TExportOptionsForms::~TExportOptionsForms() = default;

void TExportOptionsForms::SetSettings(TSettings* settings)
{
    // Every dialog shares one settings object; their groups keep the keys apart, for example
    // "Mp4Options/Fps" and "WebMOptions/Fps".
    for (TExportOptionsForm* form : std::initializer_list<TExportOptionsForm*>{mp4.get(), webm.get(), apng.get(), webp.get()})
        form->SetSettings(settings);
}

TExportOptionsForm& TExportOptionsForms::For(TExportFormat format)
{
    // GIF and Bitmaps leave the switch and reach the throw, as does any value outside the listed
    // cases.
    switch (format) {
    case TExportFormat::Mp4:
        return *mp4;
    case TExportFormat::WebM:
        return *webm;
    case TExportFormat::Apng:
        return *apng;
    case TExportFormat::WebP:
        return *webp;
    case TExportFormat::Gif:
    case TExportFormat::Bitmaps:
        break;
    }
    throw std::invalid_argument("the GIF and bitmap exports have dialogs of their own");
}
