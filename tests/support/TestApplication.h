#pragma once

// Window and drawing tests need one application object for the whole test program; it runs on
// Qt's offscreen platform unless another is set. Tests of the editor without widgets get a
// QGuiApplication (they cannot link Qt Widgets), window tests a QApplication.
#if defined(QT_WIDGETS_LIB)
#include <QApplication>
using TTestApplication = QApplication;
#else
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#endif

inline void EnsureTestApplication()
{
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "kelto-tests";
    static char* argv[] = {name, nullptr};
    static TTestApplication* application = new TTestApplication(argc, argv);
    (void)application;
}
