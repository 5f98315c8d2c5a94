#pragma once

#include "editor/Interaction.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QSpinBox;
class TSettings;

// The last choice of the in-betweens dialog as kept between runs; values out of range read as
// the defaults.
TInteraction::TInBetweenChoice ReadInBetweenChoice(const TSettings& settings);
void WriteInBetweenChoice(TSettings& settings, const TInteraction::TInBetweenChoice& choice);

// The small dialog of "Insert In-betweens...": how many frames to make and how they ease.
class TInBetweensForm : public QDialog {
    Q_OBJECT
public:
    explicit TInBetweensForm(const TInteraction::TInBetweenChoice& initial, QWidget* parent = nullptr);

    TInteraction::TInBetweenChoice Choice() const;

    QSpinBox* CountSpinEdit() const { return countSpinEdit; }
    QComboBox* EasingComboBox() const { return easingComboBox; }
    QDialogButtonBox* Buttons() const { return buttons; }

private:
    QSpinBox* countSpinEdit = nullptr;
    QComboBox* easingComboBox = nullptr;
    QDialogButtonBox* buttons = nullptr;
};
