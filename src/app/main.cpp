#include "editor/AboutBox.h"
#include "editor/MainForm.h"
#include "editor/OptionsForm.h"

#include <QApplication>

// Starts the editor: the windows are created once, in this order, and the program ends when
// the main window closes.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelto"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kelto 3 Beta"));

    TMainForm mainForm;
    TAboutBox aboutBox(mainForm.Interaction(), &mainForm);
    mainForm.SetAboutBox(&aboutBox);
    TOptionsForm optionsForm(mainForm.Editor(), &mainForm);
    mainForm.SetOptionsForm(&optionsForm);

    mainForm.show();
    return QApplication::exec();
}
