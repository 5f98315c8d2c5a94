#pragma once

#include "editor/Interaction.h"

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QSpinBox;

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
