#include "editor/MainForm.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kelto 3 Beta"));
    resize(640, 560);
}
