/*
 * Reads and writes the in-betweens dialog's last choice in the settings and builds that dialog. A
 * single table of easings and captions fills the combo box. Each item carries its easing as int
 * data, so Choice reads the easing from the item's data and not from its position.
 */
#include "windows/InBetweensForm.h"

#include "editor/Settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

struct TEasingCaption {
    TEasing Easing;
    const char* Caption;
};

// The table's order is the combo box's order.
constexpr TEasingCaption EasingCaptions[] = {
    {TEasing::Linear, "Linear"},
    {TEasing::In, "Ease in"},
    {TEasing::Out, "Ease out"},
    {TEasing::InOut, "Ease in and out"},
};

const QString CountKey = QStringLiteral("InBetweens/Count");
const QString EasingKey = QStringLiteral("InBetweens/Easing");

}  // namespace

// The easing is read as an int that is bounded by Linear and InOut, so every int from the one to
// the other is cast to a TEasing.
TInteraction::TInBetweenChoice ReadInBetweenChoice(const TSettings& settings)
{
    const TInteraction::TInBetweenChoice defaults;
    TInteraction::TInBetweenChoice choice;
    choice.Count = settings.Int(CountKey, defaults.Count, MinInBetweens, MaxInBetweens);
    choice.Easing = static_cast<TEasing>(settings.Int(EasingKey, static_cast<int>(defaults.Easing),
                                                      static_cast<int>(TEasing::Linear), static_cast<int>(TEasing::InOut)));
    return choice;
}

void WriteInBetweenChoice(TSettings& settings, const TInteraction::TInBetweenChoice& choice)
{
    settings.Set(CountKey, choice.Count);
    settings.Set(EasingKey, static_cast<int>(choice.Easing));
}

TInBetweensForm::TInBetweensForm(const TInteraction::TInBetweenChoice& initial, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Insert In-betweens"));
    countSpinEdit = new QSpinBox(this);
    countSpinEdit->setRange(MinInBetweens, MaxInBetweens);
    // QSpinBox::setValue clamps a count outside MinInBetweens..MaxInBetweens into that range.
    countSpinEdit->setValue(initial.Count);
    easingComboBox = new QComboBox(this);
    for (const TEasingCaption& entry : EasingCaptions) {
        easingComboBox->addItem(QString::fromLatin1(entry.Caption), static_cast<int>(entry.Easing));
        // When initial.Easing matches no entry, the combo box keeps its first item, "Linear",
        // which QComboBox selects on the first addItem.
        if (entry.Easing == initial.Easing)
            easingComboBox->setCurrentIndex(easingComboBox->count() - 1);
    }
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("Number of in-betweens:"), countSpinEdit);
    layout->addRow(QStringLiteral("Easing:"), easingComboBox);
    layout->addRow(buttons);
    // SetFixedSize locks the dialog at the layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Only reads the controls. MainForm writes the choice to the settings once the insert has run.
TInteraction::TInBetweenChoice TInBetweensForm::Choice() const
{
    TInteraction::TInBetweenChoice choice;
    choice.Count = countSpinEdit->value();
    choice.Easing = static_cast<TEasing>(easingComboBox->currentData().toInt());
    return choice;
}
