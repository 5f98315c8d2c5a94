#pragma once

#include <QString>

class QWidget;
class TSettings;

// A top-level window's place kept between runs: the rectangle of its client area in its normal
// (not maximized) state and whether it was maximized. Unlike Qt's saved geometry this holds no
// guess at the window frame, so a window placed without a window manager (no frame at all)
// comes back exactly where it was instead of a frame's height lower at every start.
namespace WindowPlace {

// Stored under `key` + "/Rect" and `key` + "/Maximized".
void Save(const QWidget& window, TSettings& settings, const QString& key);
// Gives a window that is not shown yet its stored place. A missing or implausible place (a
// size outside the window's limits, nothing of it on any screen) leaves the window as it is.
void Restore(QWidget& window, const TSettings& settings, const QString& key);

}  // namespace WindowPlace
