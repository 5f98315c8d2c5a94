#pragma once

class QDoubleSpinBox;
class QString;
class QWidget;
class TSettings;

// The "Scale" field of the export dialogs: the output is the canvas size times this factor
// (0.25 to 8), with figures drawn at that size. Settings keep it as a percentage.
QDoubleSpinBox* NewScaleField(QWidget* parent);
void RestoreScale(QDoubleSpinBox& field, const TSettings& settings, const QString& key);
void StoreScale(const QDoubleSpinBox& field, TSettings& settings, const QString& key);
