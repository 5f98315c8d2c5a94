#pragma once

#include "builder/BuilderHost.h"
#include "windows/MainMenus.h"
#include "windows/MainPanels.h"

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
class TFileCommands;
class TSoundControls;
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
class TReadMeWindow;
class TRecentFiles;
class TSettings;
class TTimelineCommands;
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
    void SetProgramFolder(const QString& folder);

    // Shows the editor's state in the controls; called after every command.
    void UpdateControls();

    // Commands (menu items and buttons).
    void New1Click();
    void OpenAnimation1Click();
    // Files given on the command line or dropped on the window: projects (.klt) are opened,
    // figure types (.stk) and background pictures (BMP, JPEG, GIF, PNG, ...) loaded.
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
    // Scrolls the canvas pane by the shift of the canvas within its control.
    void KeepCanvasInPlace(QPoint originShift);

    // Controls, for the later commands and for tests.
    QAction* NewAction() const { return menus->New; }
    QAction* OpenAnimationAction() const { return menus->OpenAnimation; }
    QAction* SaveAction() const { return menus->Save; }
    QAction* SaveAsAction() const { return menus->SaveAs; }
    QAction* SaveAnimationAction() const { return menus->SaveAnimation; }
    QAction* LoadBackgroundAction() const { return menus->LoadBackground; }
    QAction* LoadFigureTypeAction() const { return menus->LoadFigureType; }
    QAction* CreateFigureTypeAction() const { return menus->CreateFigureType; }
    QAction* LoadSpriteAction() const { return menus->LoadSprite; }
    QAction* ExitAction() const { return menus->Exit; }
    QMenu* OpenRecentMenu() const { return menus->OpenRecent; }
    QAction* OptionsAction() const { return menus->Options; }
    QAction* ViewReadMeAction() const { return menus->ViewReadMe; }
    QAction* AboutAction() const { return menus->About; }
    QAction* UndoAction() const { return menus->Undo; }
    QAction* RedoAction() const { return menus->Redo; }
    QAction* InsertAction() const { return menus->Insert; }
    QAction* DeleteFrameAction() const { return menus->DeleteFrame; }
    QAction* InsertInBetweensAction() const { return menus->InsertInBetweens; }
    QMenu* FramePopupMenu() const { return menus->FramePopup; }
    QAction* ZoomInAction() const { return menus->ZoomIn; }
    QAction* ZoomOutAction() const { return menus->ZoomOut; }
    QAction* ZoomActualSizeAction() const { return menus->ZoomActualSize; }
    QAction* ZoomToFitAction() const { return menus->ZoomToFit; }
    QAction* PreviousFrameAction() const { return menus->PreviousFrame; }
    QAction* FollowingFrameAction() const { return menus->FollowingFrame; }
    QAction* FirstFrameAction() const { return menus->FirstFrame; }
    QAction* LastFrameAction() const { return menus->LastFrame; }
    QAction* PlayStopAction() const { return menus->PlayStop; }
    QAction* NextFrameAction() const { return menus->NextFrame; }
    TCanvasView* EditImage() const { return panels->Canvas; }
    QLabel* FrameLabel() const { return panels->FrameLabel; }
    QSpinBox* RepeatSpinEdit() const { return panels->RepeatSpinEdit; }
    QSpinBox* ScaleSpinEdit() const { return panels->ScaleSpinEdit; }
    QComboBox* FigureComboBox() const { return panels->FigureComboBox; }
    QComboBox* BackComboBox() const { return panels->BackComboBox; }
    QPushButton* NextFrameButton() const { return panels->NextFrameButton; }
    QPushButton* DeleteFigureButton() const { return panels->DeleteFigureButton; }
    QPushButton* EditTypeButton() const { return panels->EditTypeButton; }
    QPushButton* CenterButton() const { return panels->CenterButton; }
    QPushButton* FlipButton() const { return panels->FlipButton; }
    QPushButton* ColorButton() const { return panels->ColorButton; }
    QPushButton* FrontButton() const { return panels->FrontButton; }
    QPushButton* BackButton() const { return panels->BackButton; }
    QToolButton* PlayButton() const { return panels->PlayButton; }
    QToolButton* StopButton() const { return panels->StopButton; }
    QCheckBox* RepeatCheckBox() const { return panels->RepeatCheckBox; }
    QScrollBar* RateScrollBar() const { return panels->RateScrollBar; }
    QLabel* RateLabel() const { return panels->RateLabel; }
    QTimer* Timer1() const { return timer1; }
    QScrollArea* ScrollBox1() const { return panels->TimelineBox; }
    QScrollArea* ScrollBox2() const { return panels->CanvasBox; }
    QFrame* Bevel1() const { return panels->Bevel; }
    TTimelineStrip* TimelineStrip() const { return panels->Timeline; }
    // The commands on the selected frames and on the figure across frames.
    TTimelineCommands& TimelineCommands() const { return *timelineCommands; }
    // Kelto's own ReadMe window, once "View ReadMe File" needed it.
    TReadMeWindow* ReadMeWindow() const;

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
    void ConnectMenus();
    void ConnectFrameKeys();
    void ConnectPanels();
    void ConnectTimelineCommands();
    void ConnectFigureControls();
    void ConnectPlayControls();
    // The room the canvas pane offers the canvas at a fitted zoom.
    QSize CanvasRoom() const;
    // True when `key` (without modifiers) is one of the frame keys and the focus widget needs
    // it itself: a text field, or the figure type list for Enter.
    bool FocusKeepsKey(const QKeyEvent* key) const;
    // The wheel over the timeline strip scrolls it; with Ctrl over the canvas it zooms; anywhere
    // else in the window it changes the current figure.
    bool WheelOverTimeline(QWidget* widget, const QWheelEvent* wheel);
    bool WheelZoom(QWidget* widget, const QWheelEvent* wheel);
    void WheelFigure(const QWheelEvent* wheel);
    // Runs a command; an error it raises is shown in a message box and the window goes on.
    void RunCommand(const std::function<void()>& command);
    void UpdateTimeline();
    void UpdateCanvas();
    void ShowProjectName();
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
    std::function<void()> showBuilder;
    std::function<void(const TFigureType&)> editBuilderType;
    // The rooms: menus, controls, file commands.
    std::unique_ptr<TMainMenus> menus;
    std::unique_ptr<TMainPanels> panels;
    std::unique_ptr<TFileCommands> fileCommands;
    std::unique_ptr<TSoundControls> soundControls;
    std::unique_ptr<TTimelineCommands> timelineCommands;
    QTimer* timer1 = nullptr;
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
};
