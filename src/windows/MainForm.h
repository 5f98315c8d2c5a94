#pragma once

#include "builder/BuilderHost.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;
class QWheelEvent;
class TAboutBox;
class TAutosave;
class TRecoveryStore;
class TCanvasView;
class TEditor;
class TFigureType;
class TInteraction;
class TExportOptionsForms;
class TGifOptionsForm;
class TOptionsForm;
class TProgressForm;
class TRecentFiles;
class TSettings;
class TTimelineStrip;

// The main window of the animation editor, "Kelto 3 Beta". It lays out the controls, forwards
// their events to the editor (TEditor) and shows the editor's state after each of them.
class TMainForm : public QMainWindow, public TBuilderHost {
    Q_OBJECT
public:
    // Without an interaction the window asks its questions with Qt's dialogs. With settings the
    // window remembers its place, the recent projects and the folders its dialogs last used;
    // without, it remembers nothing between runs.
    explicit TMainForm(TInteraction* interaction = nullptr, QWidget* parent = nullptr, TSettings* settings = nullptr);
    ~TMainForm() override;

    TEditor& Editor() { return *editor; }
    TInteraction& Interaction() { return *interaction; }

    // The other windows, created by the program start in their order.
    void SetAboutBox(TAboutBox* box) { aboutBox = box; }
    // The export windows; created on first use when start-up has not handed them over.
    void SetExportForms(TProgressForm* progress, TGifOptionsForm* gifOptions);
    void SetOptionsForm(TOptionsForm* form);
    // Crash recovery: the window keeps a recovery file in `store` while the project has
    // unsaved changes and removes it when it closes. OfferRecovery asks about the files left
    // by runs that crashed.
    void SetRecovery(TRecoveryStore* store);
    void OfferRecovery();
    TAutosave* Autosave() const { return autosave; }
    // What outlives a run: the onion skin (written by the options dialog), the values of the
    // export dialogs and the last in-betweens choice; read now.
    void SetSettings(TSettings* value);
    // The figure builder: `show` shows it with whatever it holds ("Create Figure Type"),
    // `editType` shows it editing a copy of the given type ("Edit").
    void ConnectFigureBuilder(std::function<void()> show, std::function<void(const TFigureType&)> editType);

    // What the figure builder needs of the main window to hand a finished type over.
    TFigureTypeList& ProjectFigureTypes() override;
    void FigureTypeAdded(int slot) override;

    // The folder ReadMe.txt, the "figures" and the "animations" folder are looked for in; the
    // program's data folder (ProgramFolder.h) unless set.
    QString ProgramFolder() const;
    void SetProgramFolder(const QString& folder) { programFolder = folder; }

    // Shows the editor's state in the controls; called after every command.
    void UpdateControls();

    // Commands (menu items and buttons).
    void New1Click();
    void OpenAnimation1Click();
    // Files given on the command line or dropped on the window: projects (.klt) are opened,
    // figure types (.stk) and background pictures (.bmp, .jpg, .jpeg, .gif) loaded.
    void OpenFiles(const QStringList& paths);
    // One entry of File › "Open Recent".
    void OpenRecent(const QString& path);
    void Exit1Click();
    void Options1Click();
    void ViewReadMeFile1Click();
    void About1Click();
    void CreateFigureType1Click();
    void SaveAnimation1Click();
    void LoadBackground1Click();
    void LoadFigure1Click();
    void LoadSprite1Click();
    void EditTypeButtonClick();
    void PlayButtonClick();
    void StopButtonClick();
    void FrameClick(int frame);
    void FramePopup(int frame);
    void FormResize();
    // Space: starts or stops playback.
    void PlayOrStop();
    // Canvas zoom. `anchor` is a point of the canvas pane's viewport that keeps showing the
    // same canvas pixel; without one the pane's centre does.
    void ZoomIn();
    void ZoomOut();
    void ZoomActualSize();
    void ZoomToFit();
    void SetCanvasZoom(double zoom, std::optional<QPoint> anchor = std::nullopt);

    // Controls, for the later commands and for tests.
    QAction* NewAction() const { return newAction; }
    QAction* OpenAnimationAction() const { return openAnimationAction; }
    QAction* SaveAnimationAction() const { return saveAnimationAction; }
    QAction* LoadBackgroundAction() const { return loadBackgroundAction; }
    QAction* LoadFigureTypeAction() const { return loadFigureTypeAction; }
    QAction* CreateFigureTypeAction() const { return createFigureTypeAction; }
    QAction* LoadSpriteAction() const { return loadSpriteAction; }
    QAction* ExitAction() const { return exitAction; }
    QMenu* OpenRecentMenu() const { return openRecentMenu; }
    QAction* OptionsAction() const { return optionsAction; }
    QAction* ViewReadMeAction() const { return viewReadMeAction; }
    QAction* AboutAction() const { return aboutAction; }
    QAction* UndoAction() const { return undoAction; }
    QAction* RedoAction() const { return redoAction; }
    QAction* InsertAction() const { return insertAction; }
    QAction* DeleteFrameAction() const { return deleteFrameAction; }
    QAction* InsertInBetweensAction() const { return insertInBetweensAction; }
    QMenu* FramePopupMenu() const { return popupMenu1; }
    QAction* ZoomInAction() const { return zoomInAction; }
    QAction* ZoomOutAction() const { return zoomOutAction; }
    QAction* ZoomActualSizeAction() const { return zoomActualSizeAction; }
    QAction* ZoomToFitAction() const { return zoomToFitAction; }
    QAction* PreviousFrameAction() const { return previousFrameAction; }
    QAction* FollowingFrameAction() const { return followingFrameAction; }
    QAction* FirstFrameAction() const { return firstFrameAction; }
    QAction* LastFrameAction() const { return lastFrameAction; }
    QAction* PlayStopAction() const { return playStopAction; }
    QAction* NextFrameAction() const { return nextFrameAction; }
    TCanvasView* EditImage() const { return editImage; }
    QLabel* FrameLabel() const { return frameLabel; }
    QSpinBox* RepeatSpinEdit() const { return repeatSpinEdit; }
    QSpinBox* ScaleSpinEdit() const { return scaleSpinEdit; }
    QComboBox* FigureComboBox() const { return figureComboBox; }
    QComboBox* BackComboBox() const { return backComboBox; }
    QPushButton* NextFrameButton() const { return nextFrameButton; }
    QPushButton* DeleteFigureButton() const { return deleteFigureButton; }
    QPushButton* EditTypeButton() const { return editTypeButton; }
    QPushButton* CenterButton() const { return centerButton; }
    QPushButton* FlipButton() const { return flipButton; }
    QPushButton* ColorButton() const { return colorButton; }
    QPushButton* FrontButton() const { return frontButton; }
    QPushButton* BackButton() const { return backButton; }
    QToolButton* PlayButton() const { return playButton; }
    QToolButton* StopButton() const { return stopButton; }
    QCheckBox* RepeatCheckBox() const { return repeatCheckBox; }
    QScrollBar* RateScrollBar() const { return rateScrollBar; }
    QTimer* Timer1() const { return timer1; }
    QScrollArea* ScrollBox1() const { return scrollBox1; }
    QScrollArea* ScrollBox2() const { return scrollBox2; }
    QFrame* Bevel1() const { return bevel1; }
    TTimelineStrip* TimelineStrip() const { return timelineStrip; }

signals:
    // The window has closed (after the save question); the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateEditMenu();
    void UpdateEditMenu(bool playing);
    bool IsUndoOrRedoKey(const QKeyEvent* key) const;
    void CreateViewMenus();
    void FillOpenRecentMenu();
    void OpenProjectFile(const QString& path);
    void SetToolTips();
    // The room the canvas pane offers the canvas at a fitted zoom.
    QSize CanvasRoom() const;
    // True when `key` (without modifiers) is one of the frame keys and the focus widget needs
    // it itself: a text field, or the figure type list for Enter.
    bool FocusKeepsKey(const QKeyEvent* key) const;
    // The wheel over the timeline strip scrolls it; with Ctrl over the canvas it zooms.
    bool WheelOverTimeline(QWidget* widget, const QWheelEvent* wheel);
    bool WheelZoom(QWidget* widget, const QWheelEvent* wheel);
    void CreateControls();
    void ConnectControls();
    // Runs a command; an error it raises is shown in a message box and the window goes on.
    void RunCommand(const std::function<void()>& command);
    void UpdateTimeline();
    void UpdateComboBox(QComboBox* box, const QStringList& names, int selected);
    void ScaleSpinEditChange(int value);

    std::unique_ptr<TInteraction> ownInteraction;
    std::unique_ptr<TInteraction> folderMemory;
    TInteraction* interaction = nullptr;
    TSettings* settings = nullptr;
    std::unique_ptr<TRecentFiles> recentFiles;
    std::unique_ptr<TEditor> editor;
    TAboutBox* aboutBox = nullptr;
    TOptionsForm* optionsForm = nullptr;
    TRecoveryStore* recovery = nullptr;
    TAutosave* autosave = nullptr;
    // The export's windows, made on first use and kept, so the GIF options stay between exports.
    TProgressForm* progressForm = nullptr;
    TGifOptionsForm* gifOptionsForm = nullptr;
    std::unique_ptr<TExportOptionsForms> exportOptionsForms;  // video, animated PNG and WebP
    std::function<void()> showBuilder;
    std::function<void(const TFigureType&)> editBuilderType;
    QString programFolder;
    // Set while the window itself writes the scale edit, so that its change event is not
    // taken for the user's.
    bool suppressScaleChange = false;
    int wheelRemainder = 0;
    int zoomWheelRemainder = 0;
    // Set by "Fit to Window": the zoom follows the pane's size until another zoom is chosen.
    bool zoomFollowsWindow = false;
    // The factor the design was scaled by so that every caption fits the font (1 normally).
    double designScale = 1.0;
    bool shownBefore = false;

    QAction* newAction = nullptr;
    QAction* openAnimationAction = nullptr;
    QAction* saveAnimationAction = nullptr;
    QAction* loadBackgroundAction = nullptr;
    QAction* loadFigureTypeAction = nullptr;
    QAction* createFigureTypeAction = nullptr;
    QAction* loadSpriteAction = nullptr;
    QAction* exitAction = nullptr;
    QMenu* openRecentMenu = nullptr;
    QAction* optionsAction = nullptr;
    QAction* viewReadMeAction = nullptr;
    QAction* aboutAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QMenu* popupMenu1 = nullptr;
    QAction* insertAction = nullptr;
    QAction* deleteFrameAction = nullptr;
    QAction* insertInBetweensAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* zoomActualSizeAction = nullptr;
    QAction* zoomToFitAction = nullptr;
    QAction* previousFrameAction = nullptr;
    QAction* followingFrameAction = nullptr;
    QAction* firstFrameAction = nullptr;
    QAction* lastFrameAction = nullptr;
    QAction* playStopAction = nullptr;
    QAction* nextFrameAction = nullptr;

    QWidget* central = nullptr;
    QFrame* panel1 = nullptr;
    QLabel* frameLabel = nullptr;
    QSpinBox* repeatSpinEdit = nullptr;
    QScrollArea* scrollBox1 = nullptr;
    TTimelineStrip* timelineStrip = nullptr;
    QFrame* bevel1 = nullptr;
    QFrame* panel2 = nullptr;
    QGroupBox* playGroup = nullptr;
    QToolButton* playButton = nullptr;
    QToolButton* stopButton = nullptr;
    QCheckBox* repeatCheckBox = nullptr;
    QScrollBar* rateScrollBar = nullptr;
    QComboBox* backComboBox = nullptr;
    QComboBox* figureComboBox = nullptr;
    QGroupBox* currentFigureGroup = nullptr;
    QPushButton* deleteFigureButton = nullptr;
    QPushButton* editTypeButton = nullptr;
    QPushButton* centerButton = nullptr;
    QPushButton* flipButton = nullptr;
    QPushButton* colorButton = nullptr;
    QPushButton* frontButton = nullptr;
    QPushButton* backButton = nullptr;
    QSpinBox* scaleSpinEdit = nullptr;
    QPushButton* nextFrameButton = nullptr;
    QScrollArea* scrollBox2 = nullptr;
    QWidget* canvasPane = nullptr;
    TCanvasView* editImage = nullptr;
    QTimer* timer1 = nullptr;
};
