#pragma once

#include <QApplication>

// Window and drawing tests need one QApplication for the whole test program; it runs on Qt's
// offscreen platform unless another is set.
inline void EnsureTestApplication()
{
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kelto-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}
