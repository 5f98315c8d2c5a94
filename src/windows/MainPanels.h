#pragma once

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QToolButton;
class QWidget;
class TCanvasView;
class TEditor;
class TSoundRow;
class TTimelineStrip;
struct TMainMenus;

// The controls of the main window at the places of its design: the frame box and the timeline
// strip along the top, the play, background, figure type and current-figure controls on the
// left, the canvas pane filling the rest. The window connects and updates them.
struct TMainPanels {
    // Client size of the window's design: controls end at 649 x 545 (the design's 521 and the
    // sound row's 24).
    static constexpr int DesignClientWidth = 656;
    static constexpr int DesignClientHeight = 551;

    // Makes the controls in a new central widget of `window`.
    TMainPanels(QMainWindow& window, TEditor& editor);
    // Every button and field says what it does and, where it has one, its key.
    void SetToolTips(const TMainMenus& menus);
    // The speed bar's tooltip and label: the frames a second of a tick of `tickMs`.
    void ShowFrameRate(int tickMs);

    QWidget* Central = nullptr;
    // The frame box.
    QFrame* FramePanel = nullptr;
    QLabel* FrameLabel = nullptr;
    QSpinBox* RepeatSpinEdit = nullptr;
    // The timeline.
    QScrollArea* TimelineBox = nullptr;
    TTimelineStrip* Timeline = nullptr;
    QFrame* Bevel = nullptr;
    // The sound row under the timeline, scrolled with it.
    TSoundRow* SoundRow = nullptr;
    // The left panel.
    QFrame* ControlPanel = nullptr;
    QGroupBox* PlayGroup = nullptr;
    QToolButton* PlayButton = nullptr;
    QToolButton* StopButton = nullptr;
    QCheckBox* RepeatCheckBox = nullptr;
    QScrollBar* RateScrollBar = nullptr;
    QLabel* RateLabel = nullptr;
    QComboBox* BackComboBox = nullptr;
    QComboBox* FigureComboBox = nullptr;
    QGroupBox* CurrentFigureGroup = nullptr;
    QPushButton* DeleteFigureButton = nullptr;
    QPushButton* EditTypeButton = nullptr;
    QPushButton* CenterButton = nullptr;
    QPushButton* FlipButton = nullptr;
    QPushButton* ColorButton = nullptr;
    QPushButton* FrontButton = nullptr;
    QPushButton* BackButton = nullptr;
    QSpinBox* ScaleSpinEdit = nullptr;
    QPushButton* NextFrameButton = nullptr;
    // The canvas pane.
    QScrollArea* CanvasBox = nullptr;
    QWidget* CanvasPane = nullptr;
    TCanvasView* Canvas = nullptr;

private:
    void CreateFrameBox(QWidget* central, TEditor& editor);
    void CreatePlayGroup(QWidget* panel);
    void CreateFigureControls(QWidget* panel);
};
