/*
 * Stores a window's client-area rectangle and maximized flag in settings as text, and reads them
 * back. Save writes "x,y,width,height" under one key and a flag under another. Restore parses the
 * text and applies the place only when the size lies within the window's limits and the rectangle
 * overlaps some screen.
 */
#include "windows/WindowPlace.h"

#include "editor/Settings.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {

QString RectKey(const QString& key) { return key + QStringLiteral("/Rect"); }
QString MaximizedKey(const QString& key) { return key + QStringLiteral("/Maximized"); }

// "x,y,width,height", or an invalid rectangle for anything else.
QRect ParseRect(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    // Anything other than exactly four comma-separated integers gives the default invalid
    // rectangle, which the size check rejects.
    if (parts.size() != 4)
        return {};
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

bool OnSomeScreen(const QRect& rect)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->virtualGeometry().intersects(rect))
            return true;
    return false;
}

}  // namespace

namespace WindowPlace {

void Save(const QWidget& window, TSettings& settings, const QString& key)
{
    // normalGeometry holds the unmaximized rectangle while the window is maximized. When it is not
    // valid, the current geometry is used instead.
    const QRect rect = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    settings.Set(RectKey(key), QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
    settings.Set(MaximizedKey(key), window.isMaximized());
}

void Restore(QWidget& window, const TSettings& settings, const QString& key)
{
    const QRect rect = ParseRect(settings.String(RectKey(key)));
    const QSize min = window.minimumSize();
    const QSize max = window.maximumSize();
    // An invalid rectangle, including a zero or negative size, fails here before any screen is
    // consulted.
    const bool sizeFits = rect.isValid() && rect.width() >= min.width() && rect.height() >= min.height() &&
                          rect.width() <= max.width() && rect.height() <= max.height();
    if (!sizeFits || !OnSomeScreen(rect))
        return;
    window.setGeometry(rect);
    // The stored rectangle is set before the maximized flag is added to the window's existing
    // state flags. A missing flag reads as false.
    if (settings.Bool(MaximizedKey(key), false))
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

}  // namespace WindowPlace
