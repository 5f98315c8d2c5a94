/*
 * Creates the export scale spin box and moves its value to and from settings as a whole
 * percentage.
 */
#include "windows/ScaleField.h"

#include "editor/Settings.h"
#include "export/ExportLook.h"

#include <QDoubleSpinBox>

#include <cmath>

QDoubleSpinBox* NewScaleField(QWidget* parent)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setRange(TExportLook::MinScale, TExportLook::MaxScale);
    field->setDecimals(2);
    field->setSingleStep(0.25);
    field->setSuffix(QStringLiteral(" x"));
    field->setValue(1.0);
    field->setToolTip(QStringLiteral("the output is the canvas size times this; figures are drawn sharp at that size"));
    return field;
}

void RestoreScale(QDoubleSpinBox& field, const TSettings& settings, const QString& key)
{
    // Settings get the scale's range in percent: a MinScale of 0.25 becomes 25. When no value is
    // stored, the result is 100, a scale of 1.
    const int percent = settings.Int(key, 100, static_cast<int>(TExportLook::MinScale * 100),
                                     static_cast<int>(TExportLook::MaxScale * 100));
    field.setValue(percent / 100.0);
}

void StoreScale(const QDoubleSpinBox& field, TSettings& settings, const QString& key)
{
    // The value is rounded, not truncated. 1.15 times 100 can come out just under 115 in floating
    // point and would otherwise store 114.
    settings.Set(key, static_cast<int>(std::lround(field.value() * 100)));
}
