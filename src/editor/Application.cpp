#include "editor/Application.h"

#include <QApplication>

void ConfigureApplication()
{
    // The name places the settings. No display name is set: the window system would append it
    // to every window's title, and the titles are exactly the windows' captions.
    QApplication::setApplicationName(QStringLiteral("Kelto"));
    // The figure builder is a window of its own; closing the main window ends the program
    // even while it is shown.
    QApplication::setQuitOnLastWindowClosed(false);
}
