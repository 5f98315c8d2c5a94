/*
 * Builds the main window's controls at fixed pixel places inside a new central widget. Along the
 * top are the frame box, the scrolled timeline strip and the sound row; on the left is a panel
 * with the play group and the figure controls; the scrolled canvas pane fills the rest. Only
 * captions, ranges, starting values and first tooltips are set here, and the window connects the
 * signals. SetToolTips needs the menus to exist, since it reads their shortcuts.
 */
#include "windows/MainPanels.h"

#include "editor/Editor.h"
#include "export/Export.h"
#include "windows/CanvasView.h"
#include "windows/MainMenus.h"
#include "windows/SoundRow.h"
#include "windows/TimelineStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The timeline strip, the sound row and the canvas pane share this left edge and are each 513
// wide, so each ends at 136 + 513 = 649, the right edge of the design.
constexpr int StripLeft = 136;
constexpr int PaneLeft = 136;
// The sound row sits between the timeline and the panes below it.
constexpr int SoundRowTop = 83;
// The panes start at 112, which is below the sound row at 83 with its 24 pixels (83 + 24 = 107);
// the left panel's 433 then ends at 112 + 433 = 545, the bottom of the design.
constexpr int PaneTop = 88 + 24;

// Draws the Play icon in code: a green triangle pointing right on a transparent 16 x 16 pixmap,
// with no outline because the pen is off.
QIcon PlayIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    const QPoint triangle[3] = {QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)};
    p.drawPolygon(triangle, 3);
    return QIcon(pixmap);
}

// Draws the Stop icon in code: a dark red 9 x 9 square at (4, 4) on a transparent 16 x 16 pixmap.
QIcon StopIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(QRect(4, 4, 9, 9), QColor(128, 0, 0));
    return QIcon(pixmap);
}

// Every button of the Current Figure group is 43 x 25. The group uses columns at 6 and 54, which
// leaves 5 pixels between the buttons, and rows 32 apart (24, 56, 88, 120).
QPushButton* FigureButton(const QString& caption, QWidget* parent, int left, int top)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, 43, 25);
    return button;
}

// Each tool button of the play group sits at x 13 and is 57 x 22, with its text beside the icon;
// auto-raise draws it flat until the pointer is over it.
QToolButton* PlayGroupButton(const QString& caption, const QIcon& icon, QWidget* parent, int top)
{
    auto* button = new QToolButton(parent);
    button->setGeometry(13, top, 57, 22);
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TMainPanels::TMainPanels(QMainWindow& window, TEditor& editor)
{
    Central = new QWidget(&window);
    // After setCentralWidget the window owns the central widget, and every control below is its
    // child or grandchild, so none of them is deleted here.
    window.setCentralWidget(Central);
    CreateFrameBox(Central, editor);

    ControlPanel = new QFrame(Central);
    ControlPanel->setFrameShape(QFrame::Panel);
    ControlPanel->setFrameShadow(QFrame::Raised);
    ControlPanel->setGeometry(8, PaneTop, 121, 433);
    CreatePlayGroup(ControlPanel);
    CreateFigureControls(ControlPanel);

    CanvasBox = new QScrollArea(Central);
    CanvasBox->setGeometry(PaneLeft, PaneTop, 513, 433);
    // Not resizable: the pane keeps its own size, and the box scrolls when the pane is larger than
    // its view.
    CanvasBox->setWidgetResizable(false);
    // The pane has no parent until setWidget below gives it to the scroll area.
    CanvasPane = new QWidget;
    Canvas = new TCanvasView(editor, CanvasPane);
    Canvas->move(2, 2);
    // The canvas takes the keyboard focus when clicked and has it at start-up (the window's
    // showEvent), so the frame keys work at once rather than going to the first text field.
    Canvas->setFocusPolicy(Qt::ClickFocus);
    CanvasBox->setWidget(CanvasPane);
}

void TMainPanels::CreateFrameBox(QWidget* central, TEditor& editor)
{
    FramePanel = new QFrame(central);
    FramePanel->setFrameShape(QFrame::Panel);
    FramePanel->setFrameShadow(QFrame::Raised);
    FramePanel->setGeometry(8, 0, 121, 81);
    FrameLabel = new QLabel(QStringLiteral("Frame"), FramePanel);
    FrameLabel->setGeometry(10, 16, 100, 16);
    auto* repeatLabel = new QLabel(QStringLiteral("Repeat :"), FramePanel);
    repeatLabel->setGeometry(10, 48, 45, 16);
    RepeatSpinEdit = new QSpinBox(FramePanel);
    RepeatSpinEdit->setGeometry(56, 44, 49, 22);
    // The repeat count is limited to the editor's own bounds.
    RepeatSpinEdit->setRange(TEditor::MinRepeat, TEditor::MaxRepeat);
    RepeatSpinEdit->setValue(1);

    TimelineBox = new QScrollArea(central);
    TimelineBox->setGeometry(StripLeft, 0, 513, 81);
    // The box shows only a horizontal bar. The strip is 77 high inside the box's 81, so only
    // frames that go past the width need scrolling.
    TimelineBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TimelineBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TimelineBox->setWidgetResizable(false);
    // The strip also has no parent until setWidget gives it to the box; 509 x 77 is its starting
    // size.
    Timeline = new TTimelineStrip(editor);
    Timeline->resize(509, 77);
    Bevel = new QFrame(Timeline);
    Bevel->setFrameShape(QFrame::Panel);
    Bevel->setFrameShadow(QFrame::Raised);
    Bevel->setLineWidth(2);
    // The bevel is a raised border drawn over the strip. It lets mouse events through, so clicks
    // and drags reach the strip underneath.
    Bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
    TimelineBox->setWidget(Timeline);
    // The sound row is a child of the central widget, not of the timeline box; it sits just under
    // the box with the same left edge and width.
    SoundRow = new TSoundRow(editor, central);
    SoundRow->setGeometry(StripLeft, SoundRowTop, 513, TSoundRow::RowHeight);
}

void TMainPanels::CreatePlayGroup(QWidget* panel)
{
    PlayGroup = new QGroupBox(panel);
    PlayGroup->setGeometry(8, 8, 105, 113);
    // These tooltips have no key yet; SetToolTips replaces them once the menus exist.
    PlayButton = PlayGroupButton(QStringLiteral("Play"), PlayIcon(), PlayGroup, 16);
    PlayButton->setToolTip(QStringLiteral("play animation"));
    StopButton = PlayGroupButton(QStringLiteral("Stop"), StopIcon(), PlayGroup, 48);
    StopButton->setToolTip(QStringLiteral("stop animation"));
    RepeatCheckBox = new QCheckBox(QStringLiteral("Repeat"), PlayGroup);
    RepeatCheckBox->setGeometry(13, 80, 60, 17);
    RepeatCheckBox->setChecked(true);
    RateScrollBar = new QScrollBar(Qt::Vertical, PlayGroup);
    RateScrollBar->setGeometry(80, 16, 17, 89);
    // The bar's value is the tick in milliseconds, from 1 to 100.
    RateScrollBar->setRange(1, 100);
    RateScrollBar->setValue(50);
    // The frames a second of the tick the bar sets, under the Repeat box.
    RateLabel = new QLabel(PlayGroup);
    RateLabel->setGeometry(13, 97, 62, 13);
    // Fills the label and the tooltip for the starting 50 ms tick, so neither is blank before the
    // bar first moves.
    ShowFrameRate(RateScrollBar->value());
}

void TMainPanels::ShowFrameRate(int tickMs)
{
    // The label and the tooltip get the same frames-a-second text; for a 50 ms tick the tooltip
    // ends with "(50 ms a frame)".
    const QString fps = FramesPerSecondText(tickMs);
    RateLabel->setText(fps + QStringLiteral(" fps"));
    RateScrollBar->setToolTip(QStringLiteral("frame rate: %1 frames a second (%2 ms a frame)").arg(fps).arg(tickMs));
}

void TMainPanels::CreateFigureControls(QWidget* panel)
{
    BackComboBox = new QComboBox(panel);
    BackComboBox->setGeometry(8, 136, 105, 22);
    // The background box keeps this tooltip, because SetToolTips gives it no other.
    BackComboBox->setToolTip(QStringLiteral("current background"));
    FigureComboBox = new QComboBox(panel);
    FigureComboBox->setGeometry(8, 176, 105, 22);
    FigureComboBox->setToolTip(QStringLiteral("add figure type"));

    CurrentFigureGroup = new QGroupBox(QStringLiteral("Current Figure"), panel);
    CurrentFigureGroup->setGeometry(8, 208, 105, 161);
    DeleteFigureButton = FigureButton(QStringLiteral("Delete"), CurrentFigureGroup, 6, 24);
    EditTypeButton = FigureButton(QStringLiteral("Edit"), CurrentFigureGroup, 54, 24);
    CenterButton = FigureButton(QStringLiteral("Center"), CurrentFigureGroup, 6, 56);
    FlipButton = FigureButton(QStringLiteral("Flip"), CurrentFigureGroup, 54, 56);
    ColorButton = FigureButton(QStringLiteral("Colour"), CurrentFigureGroup, 6, 88);
    FrontButton = FigureButton(QStringLiteral("Front"), CurrentFigureGroup, 6, 120);
    BackButton = FigureButton(QStringLiteral("Back"), CurrentFigureGroup, 54, 120);
    ScaleSpinEdit = new QSpinBox(CurrentFigureGroup);
    ScaleSpinEdit->setGeometry(54, 90, 45, 22);
    ScaleSpinEdit->setRange(TEditor::MinScale, TEditor::MaxScale);
    ScaleSpinEdit->setValue(100);
    ScaleSpinEdit->setToolTip(QStringLiteral("Scale"));

    NextFrameButton = new QPushButton(QStringLiteral("Next Frame"), panel);
    NextFrameButton->setGeometry(24, 384, 75, 33);
}

// The hints of the design come first, unchanged.
void TMainPanels::SetToolTips(const TMainMenus& menus)
{
    // Adds the action's shortcut in the platform's own notation, so the hint matches the menu:
    // "play animation" with the PlayStop key becomes "play animation (<that key>)".
    const auto withKey = [](const QString& text, const QAction* action) {
        return QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText));
    };
    // Play and Stop show the same key, because one PlayStop action does both.
    PlayButton->setToolTip(withKey(QStringLiteral("play animation"), menus.PlayStop));
    StopButton->setToolTip(withKey(QStringLiteral("stop animation"), menus.PlayStop));
    RepeatCheckBox->setToolTip(QStringLiteral("play the animation over and over"));
    RepeatSpinEdit->setToolTip(QStringLiteral("how many times this frame is shown in a row"));
    FigureComboBox->setToolTip(QStringLiteral("add figure type (Enter adds another of the chosen type)"));
    DeleteFigureButton->setToolTip(QStringLiteral("delete the current figure"));
    EditTypeButton->setToolTip(QStringLiteral("edit the current figure's type in the figure builder"));
    CenterButton->setToolTip(QStringLiteral("move the current figure to the centre of the canvas"));
    FlipButton->setToolTip(QStringLiteral("flip the current figure"));
    ColorButton->setToolTip(QStringLiteral("choose the current figure's colour"));
    FrontButton->setToolTip(QStringLiteral("bring the current figure to the front"));
    BackButton->setToolTip(QStringLiteral("send the current figure to the back"));
    ScaleSpinEdit->setToolTip(QStringLiteral("Scale: the current figure's size in percent"));
    NextFrameButton->setToolTip(withKey(QStringLiteral("add this frame to the animation and start the next"),
                                        menus.NextFrame));
    FrameLabel->setToolTip(QStringLiteral("the frame being edited: Left and Right step through the frames, "
                                          "Home and End go to the first and last"));
}
