#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;
class QMimeData;
class QWidget;
class TEditor;
class TExportOptionsForms;
class TGifOptionsForm;
class TInteraction;
class TProgressForm;
class TReadMeWindow;
class TRecentFiles;
class TSettings;

// The main window's File commands: new, open (from the dialog, Open Recent, the command line
// or a drop), "Save Animation" with its export windows, the loaders of backgrounds, figure types
// and sprites, and the ReadMe. Each runs through the window's command runner, which reports
// errors and shows the editor's state afterwards.
class TFileCommands {
public:
    using TRunner = std::function<void(const std::function<void()>&)>;

    // `window` parents the export windows made on first use.
    TFileCommands(TEditor& editor, TInteraction& interaction, QWidget& window, TRunner run);
    ~TFileCommands();

    // Remembered between runs: the recent projects and the export dialogs' values.
    void SetRecentFiles(TRecentFiles* files) { recentFiles = files; }
    void SetSettings(TSettings* value);
    // The export windows; made on first use when start-up has not handed them over.
    void SetExportForms(TProgressForm* progress, TGifOptionsForm* gifOptions);

    // The folder ReadMe.txt, the "figures" and the "animations" folder are looked for in; the
    // program's data folder unless set.
    QString ProgramFolder() const;
    void SetProgramFolder(const QString& folder) { programFolder = folder; }

    void New();
    void OpenAnimation();
    void OpenRecent(const QString& path);
    // Projects (.klt) are opened, figure types (.stk) and background pictures loaded; Cancel
    // at the save question drops the files not yet handled.
    void OpenFiles(const QStringList& paths);
    // The entries of File › "Open Recent", made each time it opens.
    void FillOpenRecentMenu(QMenu& menu);
    // `busy` shows the hourglass while the export runs.
    void SaveAnimation(QWidget& busy);
    void LoadBackground();
    void LoadFigureTypes();
    void LoadSprite();
    // The desktop's program for text files, or Kelto's own ReadMe window when there is none.
    void ViewReadMe();
    TReadMeWindow* ReadMeWindow() const { return readMeWindow; }

    // The local files of a drop that the window can open.
    static QStringList DroppedFiles(const QMimeData* data);

private:
    // False when the user called the open off at the save question.
    bool OpenProjectFile(const QString& path);

    TEditor& editor;
    TInteraction& interaction;
    QWidget& window;
    TRunner run;
    TRecentFiles* recentFiles = nullptr;
    TSettings* settings = nullptr;
    QString programFolder;
    // The export's windows, made on first use and kept, so the GIF options stay between exports.
    TProgressForm* progressForm = nullptr;
    TGifOptionsForm* gifOptionsForm = nullptr;
    std::unique_ptr<TExportOptionsForms> exportOptionsForms;  // video, animated PNG and WebP
    TReadMeWindow* readMeWindow = nullptr;                    // made when first needed
};
