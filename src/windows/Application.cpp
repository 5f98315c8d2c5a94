#include "windows/Application.h"

#include <QApplication>

void ConfigureApplication()
{
    // The name places the settings. No display name is set: the window system would append it
    // to every window's title, and the titles are exactly the windows' captions.
    QApplication::setApplicationName(QStringLiteral("Kelto"));
    // Ties the windows to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelto.Kelto"));
    // The figure builder is a window of its own; closing the main window ends the program
    // even while it is shown.
    QApplication::setQuitOnLastWindowClosed(false);
}
