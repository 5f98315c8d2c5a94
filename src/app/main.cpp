#include "windows/FigureBuilderForm.h"
#include "windows/AboutBox.h"
#include "windows/Application.h"
#include "windows/GifOptionsForm.h"
#include "windows/MainForm.h"
#include "windows/OptionsForm.h"
#include "windows/ProgressForm.h"
#include "core/Version.h"
#include "editor/Settings.h"
#include "project/RecoveryStore.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>
#include <cstring>

// Starts the editor: the windows are created once, in this order, and the program ends when
// the main window closes. The name prompt belongs to the figure builder and comes with it.
int main(int argc, char** argv)
{
    // Told before any window system is needed.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelto %s\n", KeltoVersion.toUtf8().constData());
        return 0;
    }
    QApplication app(argc, argv);
    ConfigureApplication();

    // Unsaved work is kept here while the editor runs, one file for each running editor.
    TRecoveryStore recovery(
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("recovery")));
    TSettings settings;
    TMainForm mainForm(nullptr, nullptr, &settings);
    mainForm.SetRecovery(&recovery);
    mainForm.SetSettings(&settings);
    TAboutBox aboutBox(mainForm.Interaction(), &mainForm);
    mainForm.SetAboutBox(&aboutBox);
    TProgressForm progressForm(&mainForm);
    TGifOptionsForm gifOptionsForm(progressForm, &mainForm);
    mainForm.SetExportForms(&progressForm, &gifOptionsForm);
    TOptionsForm optionsForm(mainForm.Editor(), &mainForm);
    mainForm.SetOptionsForm(&optionsForm);
    TFigureBuilderForm figureBuilder(mainForm.Interaction());
    figureBuilder.SetHost(&mainForm);
    mainForm.ConnectFigureBuilder([&figureBuilder] { figureBuilder.ShowBuilder(); },
                                  [&figureBuilder](const TFigureType& type) { figureBuilder.EditFigureType(type); });
    QObject::connect(&mainForm, &TMainForm::Closed, &figureBuilder, &QWidget::hide);
    QObject::connect(&mainForm, &TMainForm::Closed, &app, &QApplication::quit, Qt::QueuedConnection);

    mainForm.show();
    // Work left by a run that crashed is offered once the window is up.
    QTimer::singleShot(0, &mainForm, [&mainForm] { mainForm.OfferRecovery(); });
    // "kelto FILE ...": projects, figure types and background pictures, once the window is up.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty())
        QTimer::singleShot(0, &mainForm, [&mainForm, files] { mainForm.OpenFiles(files); });
    return QApplication::exec();
}
