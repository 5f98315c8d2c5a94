/*
 * Carries out the editor's file commands and file drops. Most commands go through the `run`
 * callback given at construction, which receives each command as a function; TLoaders does the
 * loading, and editor.OpenProject opens projects. The first save creates the progress, GIF options
 * and export options forms, unless SetExportForms supplied the first two, and settings from
 * SetSettings are passed to whichever of these forms exist. Files are sorted by suffix into klt
 * projects, stk figure types and background pictures; any other file is refused with a message.
 */
#include "windows/FileCommands.h"

#include "editor/Editor.h"
#include "editor/Interaction.h"
#include "editor/Loaders.h"
#include "editor/ProgramFolder.h"
#include "editor/RecentFiles.h"
#include "windows/ExportOptionsForms.h"
#include "windows/GifOptionsForm.h"
#include "windows/ProgressForm.h"
#include "windows/ReadMeWindow.h"
#include "windows/SaveAnimationCommand.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace {

// Kelto's own readers take BMP, JPEG and GIF; any other picture Qt can read (PNG, ...) goes to
// Qt's readers.
bool IsBackgroundFile(const QString& path)
{
    // The suffix is lowercased, so "SKY.JPG" counts as jpg; a file without a suffix is never a
    // background.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
        suffix == QLatin1String("gif"))
        return true;
    // Any other suffix is compared with Qt's list of readable format names; for example, a .png
    // file counts when Qt lists png.
    return QImageReader::supportedImageFormats().contains(suffix.toLatin1());
}

}  // namespace

TFileCommands::TFileCommands(TEditor& editor, TInteraction& interaction, QWidget& window, TRunner run)
    : editor(editor), interaction(interaction), window(window), run(std::move(run))
{
}

TFileCommands::~TFileCommands() = default;

void TFileCommands::SetSettings(TSettings* value)
{
    // SetSettings and SetExportForms both pass the settings on, so the forms end up with the
    // current settings whichever call comes first.
    settings = value;
    if (gifOptionsForm)
        gifOptionsForm->SetSettings(settings);
    if (exportOptionsForms)
        exportOptionsForms->SetSettings(settings);
}

void TFileCommands::SetExportForms(TProgressForm* progress, TGifOptionsForm* gifOptions)
{
    progressForm = progress;
    gifOptionsForm = gifOptions;
    if (gifOptionsForm)
        gifOptionsForm->SetSettings(settings);
}

QString TFileCommands::ProgramFolder() const
{
    // An empty programFolder means the data folder derived from the application's folder.
    return programFolder.isEmpty() ? ProgramDataFolder(QCoreApplication::applicationDirPath()) : programFolder;
}

QStringList TFileCommands::DroppedFiles(const QMimeData* data)
{
    QStringList paths;
    // With null data or no URLs, the list is empty.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // A URL that is not a local file gives an empty path and is skipped.
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!path.isEmpty() && (suffix == QLatin1String("klt") || suffix == QLatin1String("stk") || IsBackgroundFile(path)))
            paths << path;
    }
    return paths;
}

void TFileCommands::New()
{
    run([this] { editor.NewProject(); });
}

void TFileCommands::OpenAnimation()
{
    run([this] {
        TInteraction::TOpenRequest request;
        request.Filter = TEditor::KeltoFilter;
        request.DefaultExtension = QStringLiteral("klt");
        // The dialog starts in the "animations" folder under the program folder.
        request.InitialFolder = QDir(ProgramFolder()).filePath(QStringLiteral("animations"));
        const std::optional<QString> path = interaction.OpenFile(request);
        if (!path)
            return;
        OpenProjectFile(*path);
    });
}

bool TFileCommands::OpenProjectFile(const QString& path)
{
    // The wait cursor is restored whether OpenProject returns or throws, and an exception is
    // passed on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool opened = false;
    try {
        opened = editor.OpenProject(path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    return opened;
}

void TFileCommands::FillOpenRecentMenu(QMenu& menu)
{
    // The menu is rebuilt from scratch, and each entry's slot captures its own path.
    menu.clear();
    const QStringList files = recentFiles ? recentFiles->Files() : QStringList();
    for (const QString& path : files) {
        QAction* entry = menu.addAction(QDir::toNativeSeparators(path));
        QObject::connect(entry, &QAction::triggered, &window, [this, path] { OpenRecent(path); });
    }
    if (files.isEmpty())
        menu.addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TFileCommands::OpenRecent(const QString& path)
{
    // A file that has gone is removed from the recent list and reported, and nothing is run.
    if (!QFileInfo::exists(path)) {
        if (recentFiles)
            recentFiles->Remove(path);
        interaction.ShowMessage(
            QStringLiteral("cannot open %1: the file is no longer there; it is removed from Open Recent").arg(path));
        return;
    }
    run([this, path] { OpenProjectFile(path); });
}

void TFileCommands::OpenFiles(const QStringList& paths)
{
    // Figure type files are collected and loaded in one call after the loop.
    QStringList figureTypes;
    for (const QString& path : paths) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("klt")) {
            bool calledOff = false;
            run([this, path, &calledOff] { calledOff = !OpenProjectFile(path); });
            // Cancel at the save question abandons the whole drop: the rest would land on the
            // project the user chose to keep as it is.
            if (calledOff)
                return;
        } else if (suffix == QLatin1String("stk")) {
            figureTypes << path;
        } else if (IsBackgroundFile(path)) {
            run([this, path] { TLoaders(editor).LoadBackgroundFile(path); });
        } else {
            interaction.ShowMessage(
                QStringLiteral("cannot open %1: not a project, figure type or background picture").arg(path));
        }
    }
    // Loaded in the order given; the loader handles the first entry of its list last.
    if (!figureTypes.isEmpty()) {
        // For example, [a, b, c] becomes [c, a, b], so the loader handles a, then b, then c.
        figureTypes.move(figureTypes.size() - 1, 0);
        run([this, figureTypes] { TLoaders(editor).LoadFigureTypeFiles(figureTypes); });
    }
}

void TFileCommands::SaveAnimation(QWidget& busy)
{
    // Forms not yet supplied are made here on the first save, with the main window as their
    // parent.
    if (!progressForm)
        progressForm = new TProgressForm(&window);
    if (!gifOptionsForm) {
        gifOptionsForm = new TGifOptionsForm(*progressForm, &window);
        gifOptionsForm->SetSettings(settings);
    }
    if (!exportOptionsForms) {
        exportOptionsForms = std::make_unique<TExportOptionsForms>(*progressForm, &window);
        exportOptionsForms->SetSettings(settings);
    }
    // The hourglass over the canvas while the save runs; restored however it ends.
    busy.setCursor(Qt::WaitCursor);
    run([this] { ::SaveAnimation(editor, *gifOptionsForm, *exportOptionsForms, *progressForm); });
    busy.unsetCursor();
}

void TFileCommands::LoadBackground()
{
    run([this] { TLoaders(editor).LoadBackground(); });
}

void TFileCommands::LoadFigureTypes()
{
    run([this] { TLoaders(editor).LoadFigureTypes(QDir(ProgramFolder()).filePath(QStringLiteral("figures"))); });
}

void TFileCommands::LoadSprite()
{
    run([this] { TLoaders(editor).LoadSprite(); });
}

void TFileCommands::ViewReadMe()
{
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("ReadMe.txt"));
    // The ReadMe is looked for in the program folder.
    if (!QFileInfo::exists(path)) {
        interaction.ShowMessage(QStringLiteral("ReadMe file not found in executable folder"));
        return;
    }
    // If the desktop opened the file, nothing more is done.
    if (interaction.OpenExternally(path))
        return;
    // No program on this desktop opens text files: Kelto shows the ReadMe itself.
    if (!readMeWindow)
        readMeWindow = new TReadMeWindow(&window);
    if (!readMeWindow->LoadFile(path)) {
        interaction.ShowMessage(QStringLiteral("cannot read %1").arg(path));
        return;
    }
    // Raising and activating bring an already open window to the front.
    readMeWindow->show();
    readMeWindow->raise();
    readMeWindow->activateWindow();
}
