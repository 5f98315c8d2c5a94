/*
 * Builds the main window at fixed design coordinates and ties its menus, buttons, timeline
 * thumbnails and canvas to one TEditor, which holds the project state. Commands are wrapped by
 * RunCommand, which reports errors through the interaction and then calls UpdateControls.
 * UpdateControls copies the editor's state back into the widgets, with signals blocked or a flag
 * set so the refresh triggers no command. An application-wide event filter sends undo/redo keys,
 * wheel steps and Enter in the figure combo box to the editor. Settings, the options form, the
 * recovery store and the figure builder are attached later through setters.
 */
#include "editor/MainForm.h"

#include "editor/AboutBox.h"
#include "editor/Autosave.h"
#include "editor/CanvasView.h"
#include "editor/Editor.h"
#include "editor/ExportOptionsForms.h"
#include "editor/GifOptionsForm.h"
#include "editor/Loaders.h"
#include "editor/OptionsForm.h"
#include "editor/ProgramFolder.h"
#include "editor/ProgressForm.h"
#include "editor/QtInteraction.h"
#include "editor/SaveAnimation.h"
#include "figure/FigureTypeList.h"
#include "project/RecoveryStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Client size of the window's design: controls end at 649 x 521.
constexpr int DesignClientWidth = 656;
constexpr int DesignClientHeight = 527;
// StripLeft and PaneLeft are the fixed left edges of the timeline strip and the canvas pane;
// FormResize stretches only their right sides.
constexpr int StripLeft = 136;
constexpr int PaneLeft = 136;
// The canvas pane starts below the row that holds the 81-pixel-high timeline.
constexpr int PaneTop = 88;

// Draws a green triangle on a transparent 16 x 16 pixmap at run time.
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

QIcon StopIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.fillRect(QRect(4, 4, 9, 9), QColor(128, 0, 0));
    return QIcon(pixmap);
}

// Every figure button is 43 x 25; callers give only its position inside the group box.
QPushButton* FigureButton(const QString& caption, QWidget* parent, int left, int top)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, 43, 25);
    return button;
}

}  // namespace

TMainForm::TMainForm(TInteraction* externalInteraction, QWidget* parent) : QMainWindow(parent)
{
    // A supplied interaction is used without being owned; otherwise the window creates a
    // TQtInteraction and owns it through ownInteraction.
    if (externalInteraction) {
        interaction = externalInteraction;
    } else {
        ownInteraction = std::make_unique<TQtInteraction>(this);
        interaction = ownInteraction.get();
    }
    // The editor is built after interaction is set, because it is constructed from that
    // interaction.
    editor = std::make_unique<TEditor>(*interaction);

    setWindowTitle(QStringLiteral("Kelto 3 Beta"));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    CreateMenus();
    CreateControls();
    ConnectControls();
    // The design's client size plus the menu bar's height, so the central area gets the design
    // size.
    resize(DesignClientWidth, DesignClientHeight + menuBar()->sizeHint().height());
    // Filtering all application events lets eventFilter see keys and wheel events sent to any
    // child widget; the destructor removes the filter again.
    qApp->installEventFilter(this);
    // The first refresh copies the editor's initial state into the controls.
    UpdateControls();
}

TMainForm::~TMainForm()
{
    // The filter is removed first, so qApp does not call eventFilter on a window being destroyed.
    qApp->removeEventFilter(this);
}

void TMainForm::CreateMenus()
{
    QStyle* s = style();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    newAction = file->addAction(s->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New"));
    newAction->setShortcut(QKeySequence::New);
    openAnimationAction = file->addAction(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Open Animation"));
    openAnimationAction->setShortcut(QKeySequence::Open);
    saveAnimationAction = file->addAction(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save Animation"));
    saveAnimationAction->setShortcut(QKeySequence::Save);
    file->addSeparator();
    loadBackgroundAction = file->addAction(s->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Load Background"));
    file->addSeparator();
    loadFigureTypeAction = file->addAction(s->standardIcon(QStyle::SP_FileDialogStart), QStringLiteral("Load Figure Type"));
    createFigureTypeAction =
        file->addAction(s->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Create Figure Type"));
    file->addSeparator();
    loadSpriteAction = file->addAction(QStringLiteral("Load Sprite"));
    file->addSeparator();
    exitAction = file->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Exit"));
    exitAction->setShortcut(QKeySequence::Quit);

    CreateEditMenu();

    optionsAction = menuBar()->addAction(QStringLiteral("&Options"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    viewReadMeAction = help->addAction(QStringLiteral("View ReadMe File"));
    aboutAction = help->addAction(s->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("About"));

    // The figure builder's command starts disabled; it is enabled when the builder is connected.
    createFigureTypeAction->setEnabled(false);

    // The thumbnails' context menu. FramePopup sets the state of its In-betweens entry before each
    // popup.
    popupMenu1 = new QMenu(this);
    insertAction = popupMenu1->addAction(QStringLiteral("Insert"));
    deleteFrameAction = popupMenu1->addAction(QStringLiteral("Delete"));
    insertInBetweensAction = popupMenu1->addAction(QStringLiteral("Insert In-betweens..."));
}

void TMainForm::CreateEditMenu()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    undoAction = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-undo")), QStringLiteral("Undo"));
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-redo")), QStringLiteral("Redo"));
    // Redo has two shortcuts, Ctrl+Shift+Z and Ctrl+Y, and IsUndoOrRedoKey also checks this list.
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    // Undo and redo run through RunCommand, so the menu texts and the canvas refresh afterwards.
    connect(undoAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->Undo(); }); });
    connect(redoAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->Redo(); }); });
}

bool TMainForm::IsUndoOrRedoKey(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
    // Both the standard Undo/Redo sequences and the explicit redo shortcuts count, so Ctrl+Y is
    // caught even where it is not the platform's standard Redo.
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return true;
    const QList<QKeySequence> redoKeys = redoAction->shortcuts();
    return std::find(redoKeys.begin(), redoKeys.end(), pressed) != redoKeys.end();
}

void TMainForm::UpdateEditMenu(bool playing)
{
    // Each command names the step it acts on ("Undo Move Figure").
    const QString undoName = editor->UndoName();
    const QString redoName = editor->RedoName();
    undoAction->setText(undoName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undoName);
    redoAction->setText(redoName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redoName);
    // Both commands stay disabled during playback, like the other editing controls.
    undoAction->setEnabled(editor->CanUndo() && !playing);
    redoAction->setEnabled(editor->CanRedo() && !playing);
}

void TMainForm::CreateControls()
{
    central = new QWidget(this);
    setCentralWidget(central);

    panel1 = new QFrame(central);
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Raised);
    // Fixed pixel geometry from the design; only the two scroll areas follow the window's size.
    panel1->setGeometry(8, 0, 121, 81);
    frameLabel = new QLabel(QStringLiteral("Frame"), panel1);
    frameLabel->setGeometry(10, 16, 100, 16);
    auto* repeatLabel = new QLabel(QStringLiteral("Repeat :"), panel1);
    repeatLabel->setGeometry(10, 48, 45, 16);
    repeatSpinEdit = new QSpinBox(panel1);
    repeatSpinEdit->setGeometry(56, 44, 49, 22);
    repeatSpinEdit->setRange(TEditor::MinRepeat, TEditor::MaxRepeat);
    repeatSpinEdit->setValue(1);

    scrollBox1 = new QScrollArea(central);
    scrollBox1->setGeometry(StripLeft, 0, 513, 81);
    scrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The area is not widget-resizable because UpdateTimeline sizes the strip itself to its
    // rightmost thumbnail, which gives the horizontal bar its range.
    scrollBox1->setWidgetResizable(false);
    timelineStrip = new QWidget;
    timelineStrip->resize(509, 77);
    bevel1 = new QFrame(timelineStrip);
    bevel1->setFrameShape(QFrame::Panel);
    bevel1->setFrameShadow(QFrame::Raised);
    bevel1->setLineWidth(2);
    // The bevel lets mouse events through to the thumbnails, and UpdateTimeline lowers it beneath
    // them.
    bevel1->setAttribute(Qt::WA_TransparentForMouseEvents);
    scrollBox1->setWidget(timelineStrip);

    panel2 = new QFrame(central);
    panel2->setFrameShape(QFrame::Panel);
    panel2->setFrameShadow(QFrame::Raised);
    panel2->setGeometry(8, 88, 121, 433);

    playGroup = new QGroupBox(panel2);
    playGroup->setGeometry(8, 8, 105, 113);
    playButton = new QToolButton(playGroup);
    playButton->setGeometry(13, 16, 57, 22);
    playButton->setText(QStringLiteral("Play"));
    playButton->setIcon(PlayIcon());
    playButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    playButton->setAutoRaise(true);
    playButton->setToolTip(QStringLiteral("play animation"));
    stopButton = new QToolButton(playGroup);
    stopButton->setGeometry(13, 48, 57, 22);
    stopButton->setText(QStringLiteral("Stop"));
    stopButton->setIcon(StopIcon());
    stopButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    stopButton->setAutoRaise(true);
    stopButton->setToolTip(QStringLiteral("stop animation"));
    repeatCheckBox = new QCheckBox(QStringLiteral("Repeat"), playGroup);
    repeatCheckBox->setGeometry(13, 80, 60, 17);
    // The box is checked before ConnectControls, so this initial state never reaches the editor
    // through toggled.
    repeatCheckBox->setChecked(true);
    rateScrollBar = new QScrollBar(Qt::Vertical, playGroup);
    rateScrollBar->setGeometry(80, 16, 17, 89);
    // The range is set before connecting, and the 50 is replaced by the editor's FrameRate when
    // the constructor's UpdateControls runs.
    rateScrollBar->setRange(1, 100);
    rateScrollBar->setValue(50);
    rateScrollBar->setToolTip(QStringLiteral("frame rate"));

    backComboBox = new QComboBox(panel2);
    backComboBox->setGeometry(8, 136, 105, 22);
    backComboBox->setToolTip(QStringLiteral("current background"));
    figureComboBox = new QComboBox(panel2);
    figureComboBox->setGeometry(8, 176, 105, 22);
    figureComboBox->setToolTip(QStringLiteral("add figure type"));
    // The filter on this box catches Enter, so Enter adds a figure of the type shown.
    figureComboBox->installEventFilter(this);

    currentFigureGroup = new QGroupBox(QStringLiteral("Current Figure"), panel2);
    currentFigureGroup->setGeometry(8, 208, 105, 161);
    deleteFigureButton = FigureButton(QStringLiteral("Delete"), currentFigureGroup, 6, 24);
    editTypeButton = FigureButton(QStringLiteral("Edit"), currentFigureGroup, 54, 24);
    centerButton = FigureButton(QStringLiteral("Center"), currentFigureGroup, 6, 56);
    flipButton = FigureButton(QStringLiteral("Flip"), currentFigureGroup, 54, 56);
    colorButton = FigureButton(QStringLiteral("Colour"), currentFigureGroup, 6, 88);
    frontButton = FigureButton(QStringLiteral("Front"), currentFigureGroup, 6, 120);
    backButton = FigureButton(QStringLiteral("Back"), currentFigureGroup, 54, 120);
    scaleSpinEdit = new QSpinBox(currentFigureGroup);
    scaleSpinEdit->setGeometry(54, 90, 45, 22);
    scaleSpinEdit->setRange(TEditor::MinScale, TEditor::MaxScale);
    scaleSpinEdit->setValue(100);
    scaleSpinEdit->setToolTip(QStringLiteral("Scale"));

    nextFrameButton = new QPushButton(QStringLiteral("Next Frame"), panel2);
    nextFrameButton->setGeometry(24, 384, 75, 33);

    scrollBox2 = new QScrollArea(central);
    scrollBox2->setGeometry(PaneLeft, PaneTop, 513, 433);
    scrollBox2->setWidgetResizable(false);
    canvasPane = new QWidget;
    // The view sits at (2, 2) in a pane that UpdateControls keeps 4 pixels larger than the canvas,
    // leaving a 2-pixel margin on each side.
    editImage = new TCanvasView(*editor, canvasPane);
    editImage->move(2, 2);
    scrollBox2->setWidget(canvasPane);

    timer1 = new QTimer(this);
    // The timer starts at 50 ms until UpdateControls sets it to the editor's FrameRate.
    timer1->setInterval(50);
}

void TMainForm::ConnectControls()
{
    connect(newAction, &QAction::triggered, this, &TMainForm::New1Click);
    connect(openAnimationAction, &QAction::triggered, this, &TMainForm::OpenAnimation1Click);
    connect(exitAction, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(optionsAction, &QAction::triggered, this, &TMainForm::Options1Click);
    connect(viewReadMeAction, &QAction::triggered, this, &TMainForm::ViewReadMeFile1Click);
    connect(aboutAction, &QAction::triggered, this, &TMainForm::About1Click);
    connect(createFigureTypeAction, &QAction::triggered, this, &TMainForm::CreateFigureType1Click);
    connect(saveAnimationAction, &QAction::triggered, this, &TMainForm::SaveAnimation1Click);
    connect(loadBackgroundAction, &QAction::triggered, this, &TMainForm::LoadBackground1Click);
    connect(loadFigureTypeAction, &QAction::triggered, this, &TMainForm::LoadFigure1Click);
    connect(loadSpriteAction, &QAction::triggered, this, &TMainForm::LoadSprite1Click);
    connect(insertAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->InsertFrame(); }); });
    connect(deleteFrameAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->DeleteFrame(); }); });
    connect(insertInBetweensAction, &QAction::triggered, this,
            [this] { RunCommand([this] { editor->InsertInBetweens(); }); });

    // The canvas view edits through mouse handling of its own, so it calls back here to refresh
    // the controls after each mouse action.
    editImage->SetAfterMouse([this] { UpdateControls(); });
    // A repeat change reaches the editor at once but refreshes only the Edit menu; editingFinished
    // then commits the value.
    connect(repeatSpinEdit, &QSpinBox::valueChanged, this, [this](int value) {
        editor->SetRepeatValue(value);
        UpdateEditMenu(editor->Playing());
    });
    connect(repeatSpinEdit, &QSpinBox::editingFinished, this, [this] { editor->CommitFieldValue(); });
    connect(scaleSpinEdit, &QSpinBox::editingFinished, this, [this] { editor->CommitFieldValue(); });
    connect(nextFrameButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->NextFrame(); }); });

    connect(figureComboBox, &QComboBox::activated, this,
            [this](int entry) { RunCommand([this, entry] { editor->FigureTypeChosen(entry); }); });
    connect(backComboBox, &QComboBox::activated, this,
            [this](int index) { RunCommand([this, index] { editor->SetBackground(index); }); });
    connect(deleteFigureButton, &QPushButton::clicked, this,
            [this] { RunCommand([this] { editor->DeleteCurrentFigure(); }); });
    connect(editTypeButton, &QPushButton::clicked, this, &TMainForm::EditTypeButtonClick);
    connect(centerButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->CenterCurrentFigure(); }); });
    connect(flipButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->FlipCurrentFigure(); }); });
    connect(colorButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->ChooseColor(); }); });
    connect(frontButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->BringToFront(); }); });
    connect(backButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->SendToBack(); }); });
    connect(scaleSpinEdit, &QSpinBox::valueChanged, this, &TMainForm::ScaleSpinEditChange);

    connect(playButton, &QToolButton::clicked, this, &TMainForm::PlayButtonClick);
    connect(stopButton, &QToolButton::clicked, this, &TMainForm::StopButtonClick);
    connect(repeatCheckBox, &QCheckBox::toggled, this, [this](bool checked) { editor->SetRepeatPlayback(checked); });
    // The timer's interval is read back from the editor's FrameRate instead of using the bar
    // position directly.
    connect(rateScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        editor->SetFrameRate(position);
        timer1->setInterval(editor->FrameRate());
    });
    // Each tick runs through RunCommand, so UpdateControls runs on every tick and stops the timer
    // once the editor no longer plays.
    connect(timer1, &QTimer::timeout, this, [this] { RunCommand([this] { editor->Tick(); }); });
}

void TMainForm::RunCommand(const std::function<void()>& command)
{
    // The refresh runs whether or not the command threw, so a partly applied command is still
    // shown.
    RunReportingErrors(*interaction, command);
    UpdateControls();
}

void TMainForm::SetSettings(TSettings* value)
{
    settings = value;
    // A null settings pointer is accepted; the onion skin is then left as it was.
    if (settings)
        editor->SetOnionSkin(ReadOnionSkin(*settings));
    if (optionsForm)
        optionsForm->SetSettings(settings);
    UpdateControls();
}

void TMainForm::SetOptionsForm(TOptionsForm* form)
{
    optionsForm = form;
    if (!optionsForm)
        return;
    optionsForm->SetSettings(settings);
    // Applying options refreshes the whole window.
    connect(optionsForm, &TOptionsForm::Applied, this, &TMainForm::UpdateControls);
}

void TMainForm::SetRecovery(TRecoveryStore* store)
{
    recovery = store;
    // The previous autosave is deleted before a new one is made for the new store; a null store
    // leaves no autosave.
    delete autosave;
    autosave = store ? new TAutosave(*editor, *store, this) : nullptr;
}

void TMainForm::OfferRecovery()
{
    // Nothing is offered until SetRecovery has given a store.
    if (recovery)
        RunCommand([this] { ::OfferRecovery(*editor, *recovery, *autosave); });
}

void TMainForm::ConnectFigureBuilder(std::function<void()> show, std::function<void(const TFigureType&)> editType)
{
    showBuilder = std::move(show);
    editBuilderType = std::move(editType);
    // Create Figure Type is enabled only by a non-empty show function; an empty one disables it
    // again.
    createFigureTypeAction->setEnabled(static_cast<bool>(showBuilder));
    UpdateControls();
}

TFigureTypeList& TMainForm::ProjectFigureTypes() { return editor->Project().FigureTypes; }

void TMainForm::FigureTypeAdded(int slot)
{
    RunCommand([this, slot] { editor->FigureTypeAdded(slot); });
}

QString TMainForm::ProgramFolder() const
{
    // A set programFolder takes precedence; otherwise the data folder is derived from the
    // executable's folder.
    return programFolder.isEmpty() ? ProgramDataFolder(QCoreApplication::applicationDirPath()) : programFolder;
}

// --- Showing the editor's state ----------------------------------------------------------------

void TMainForm::UpdateComboBox(QComboBox* box, const QStringList& names, int selected)
{
    // Signals stay blocked while the box is refilled or reselected, so the refresh emits none.
    QSignalBlocker block(box);
    // Items are rebuilt only when the names differ, so an unchanged list keeps its items and
    // current index.
    bool same = box->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = box->itemText(i) == names[i];
    if (!same) {
        box->clear();
        box->addItems(names);
    }
    // A negative or out-of-range selection leaves the current index as it is.
    if (selected >= 0 && selected < box->count() && box->currentIndex() != selected)
        box->setCurrentIndex(selected);
}

void TMainForm::UpdateTimeline()
{
    const auto& thumbnails = editor->Thumbnails();
    const int count = static_cast<int>(thumbnails.size());
    // Views are removed from or added at the end until their count matches the thumbnails, so each
    // view keeps the index it was created with.
    while (static_cast<int>(frameImages.size()) > count) {
        delete frameImages.back();
        frameImages.pop_back();
    }
    while (static_cast<int>(frameImages.size()) < count) {
        auto* view = new TThumbnailView(*editor, static_cast<int>(frameImages.size()), timelineStrip);
        connect(view, &TThumbnailView::Clicked, this, &TMainForm::FrameClick);
        // A right-click first lets FramePopup prepare the menu for that frame, then shows the menu
        // at the click point.
        connect(view, &TThumbnailView::PopupRequested, this, [this](int index, QPoint globalPos) {
            FramePopup(index);
            popupMenu1->popup(globalPos);
        });
        view->show();
        frameImages.push_back(view);
    }
    // right tracks one past the rightmost pixel of any thumbnail or the bevel; the strip is made
    // at least as wide as the viewport.
    int right = 0;
    for (int i = 0; i < count; ++i) {
        const QRect place = editor->ThumbnailRect(i);
        frameImages[static_cast<size_t>(i)]->setGeometry(place);
        frameImages[static_cast<size_t>(i)]->update();
        right = std::max(right, place.right() + 1);
    }
    const QRect bevel = editor->BevelRect();
    bevel1->setGeometry(bevel);
    bevel1->lower();
    right = std::max(right, bevel.right() + 1);
    const int viewportWidth = scrollBox1->viewport()->width();
    timelineStrip->resize(std::max(right, viewportWidth), scrollBox1->viewport()->height());

    QScrollBar* bar = scrollBox1->horizontalScrollBar();
    // The request is taken from the editor, so it applies once. ToEnd uses the bar's maximum after
    // the strip has been resized above.
    switch (editor->TakeScrollRequest()) {
    case TEditor::TScroll::ToStart:
        bar->setValue(0);
        break;
    case TEditor::TScroll::ToEnd:
        bar->setValue(bar->maximum());
        break;
    case TEditor::TScroll::None:
        break;
    }
}

void TMainForm::UpdateControls()
{
    const bool playing = editor->Playing();
    frameLabel->setText(editor->FrameLabel());
    {
        // The blocker stops this write from calling SetRepeatValue again.
        QSignalBlocker block(repeatSpinEdit);
        repeatSpinEdit->setValue(editor->RepeatValue());
    }
    // ScaleSpinEditChange returns while suppressScaleChange is set, so showing the editor's scale
    // runs no command.
    if (scaleSpinEdit->value() != editor->ScaleValue()) {
        suppressScaleChange = true;
        scaleSpinEdit->setValue(editor->ScaleValue());
        suppressScaleChange = false;
    }
    UpdateComboBox(figureComboBox, editor->FigureTypeNames(), editor->FigureTypeSelection());
    UpdateComboBox(backComboBox, editor->BackgroundNames(), editor->BackgroundSelection());

    // Figure controls are enabled only when the editor allows them and no playback is running.
    const bool figureControls = editor->FigureControlsEnabled() && !playing;
    for (QWidget* control : std::initializer_list<QWidget*>{deleteFigureButton, editTypeButton, centerButton, flipButton,
                                                            colorButton, frontButton, backButton, scaleSpinEdit})
        control->setEnabled(figureControls);
    // During playback the canvas, Next Frame and the repeat field are disabled too.
    editImage->setEnabled(!playing);
    nextFrameButton->setEnabled(!playing);
    repeatSpinEdit->setEnabled(!playing);

    {
        QSignalBlocker block(rateScrollBar);
        rateScrollBar->setValue(editor->FrameRate());
    }
    timer1->setInterval(editor->FrameRate());
    // The timer follows the editor's Playing state: it starts if playback is on and it is idle,
    // and it stops once playback has ended.
    if (playing && !timer1->isActive())
        timer1->start();
    else if (!playing && timer1->isActive())
        timer1->stop();

    const QSize canvasSize = editor->Canvas().Image().size();
    // On a size change the view and pane are resized and fully repainted, and the changed
    // rectangle is still taken so it is not used in a later refresh. Otherwise only the changed
    // area is repainted, and nothing when it is empty.
    if (editImage->size() != canvasSize) {
        editImage->resize(canvasSize);
        canvasPane->resize(canvasSize + QSize(4, 4));
        editImage->update();
        editor->Canvas().TakeChangedRect();
    } else {
        const QRect changed = editor->Canvas().TakeChangedRect();
        if (!changed.isEmpty())
            editImage->update(changed);
    }
    UpdateTimeline();
    UpdateEditMenu(playing);
    // The autosave is notified after every refresh, which follows every command.
    if (autosave)
        autosave->EditorChanged();
}

// --- Commands ----------------------------------------------------------------------------------

void TMainForm::New1Click()
{
    RunCommand([this] { editor->NewProject(); });
}

void TMainForm::OpenAnimation1Click()
{
    RunCommand([this] {
        TInteraction::TOpenRequest request;
        request.Filter = TEditor::KeltoFilter;
        request.DefaultExtension = QStringLiteral("klt");
        // Animations are opened from the "animations" subfolder of ProgramFolder().
        request.InitialFolder = QDir(ProgramFolder()).filePath(QStringLiteral("animations"));
        const std::optional<QString> path = interaction->OpenFile(request);
        if (!path)
            return;
        // The wait cursor is also restored before an exception is rethrown, so RunCommand shows
        // the error with the normal cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            editor->OpenProject(*path);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    });
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::Options1Click()
{
    // The options form is created on first use and kept, and SetOptionsForm connects its Applied
    // signal.
    if (!optionsForm)
        SetOptionsForm(new TOptionsForm(*editor, this));
    optionsForm->show();
    optionsForm->raise();
    optionsForm->activateWindow();
}

void TMainForm::ViewReadMeFile1Click()
{
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("ReadMe.txt"));
    // When ReadMe.txt is missing from ProgramFolder(), a message says so.
    if (QFileInfo::exists(path))
        interaction->OpenExternally(path);
    else
        interaction->ShowMessage(QStringLiteral("ReadMe file not found in executable folder"));
}

void TMainForm::About1Click()
{
    // The about box is created once, kept, and shown modally each time.
    if (!aboutBox)
        aboutBox = new TAboutBox(*interaction, this);
    aboutBox->exec();
}

void TMainForm::CreateFigureType1Click()
{
    if (showBuilder)
        showBuilder();
}

void TMainForm::SaveAnimation1Click()
{
    // Both option forms are built on the progress form, so it is created first.
    if (!progressForm)
        progressForm = new TProgressForm(this);
    if (!gifOptionsForm)
        gifOptionsForm = new TGifOptionsForm(*progressForm, this);
    if (!exportOptionsForms)
        exportOptionsForms = std::make_unique<TExportOptionsForms>(*progressForm, this);
    // The hourglass over the canvas while the save runs; restored however it ends.
    scrollBox2->setCursor(Qt::WaitCursor);
    RunCommand([this] { SaveAnimation(*editor, *gifOptionsForm, *exportOptionsForms, *progressForm); });
    // This runs after RunCommand, which has caught the save's errors, so the cursor is unset even
    // when the save fails.
    scrollBox2->unsetCursor();
}

void TMainForm::LoadBackground1Click()
{
    // A temporary TLoaders is enough, since it holds only a reference to the editor.
    RunCommand([this] { TLoaders(*editor).LoadBackground(); });
}

void TMainForm::LoadFigure1Click()
{
    // Figure types are opened from the "figures" subfolder of ProgramFolder().
    RunCommand([this] { TLoaders(*editor).LoadFigureTypes(QDir(ProgramFolder()).filePath(QStringLiteral("figures"))); });
}

void TMainForm::LoadSprite1Click()
{
    RunCommand([this] { TLoaders(*editor).LoadSprite(); });
}

void TMainForm::EditTypeButtonClick()
{
    RunCommand([this] {
        // A false result stops here; otherwise the builder callback gets the type now held in the
        // builder slot.
        if (!editor->CopyCurrentTypeToBuilder())
            return;
        if (editBuilderType)
            editBuilderType(editor->Project().FigureTypes.Type(TFigureTypeList::BuilderSlot));
    });
}

void TMainForm::PlayButtonClick()
{
    RunCommand([this] { editor->Play(); });
    // A new start always waits a full interval before the first frame.
    if (editor->Playing())
        timer1->start(editor->FrameRate());
}

void TMainForm::StopButtonClick()
{
    RunCommand([this] { editor->Stop(); });
}

void TMainForm::FrameClick(int frame)
{
    RunCommand([this, frame] { editor->FrameClick(frame); });
}

void TMainForm::FramePopup(int frame)
{
    // The editor is given the clicked frame before the menu opens, so CanInsertInBetweens answers
    // for that frame.
    editor->FramePopup(frame);
    // In-betweens need a frame after the clicked one.
    insertInBetweensAction->setEnabled(editor->CanInsertInBetweens());
}

void TMainForm::ScaleSpinEditChange(int value)
{
    // The flag is set while UpdateControls writes the editor's own value, so that write is not
    // sent back as a user change.
    if (suppressScaleChange)
        return;
    RunCommand([this, value] { editor->ScaleEditChanged(value); });
}

// --- Window events -------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Run through RunReportingErrors rather than RunCommand, so the controls are refreshed only
    // when the window stays open.
    if (!RunReportingErrors(*interaction, [this] { editor->CloseProject(); })) {
        // The project could not be written: keep the window so nothing is lost.
        UpdateControls();
        event->ignore();
        return;
    }
    // The timer is stopped so no tick runs on the closed project.
    timer1->stop();
    // A clean exit leaves no recovery file behind.
    if (recovery) {
        // The autosave is deleted first to stop it, and then the recovery file is removed.
        delete autosave;
        autosave = nullptr;
        recovery->Remove();
    }
    if (optionsForm)
        optionsForm->hide();
    if (aboutBox)
        aboutBox->hide();
    event->accept();
    // Closed is emitted only when the close is accepted.
    emit Closed();
}

void TMainForm::FormResize()
{
    const int width = central->width();
    const int height = central->height();
    // Right and bottom margins of the design: 7 and 6 pixels of the client area.
    scrollBox1->resize(std::max(width - StripLeft - 7, 40), scrollBox1->height());
    scrollBox2->resize(std::max(width - PaneLeft - 7, 40), std::max(height - PaneTop - 6, 40));
    // The timeline is laid out again so the strip still fills the new viewport width.
    UpdateTimeline();
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // central is null until CreateControls has run, so earlier resizes are ignored.
    if (central)
        FormResize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && IsUndoOrRedoKey(static_cast<QKeyEvent*>(event))) {
        // The number fields would take these keys for their own text; in this window they
        // always undo and redo the project.
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets of this window are affected. Swallowing the override means the focused
        // field never claims the key, so the Undo and Redo shortcuts fire.
        if (widget && widget->window() == this)
            return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            // Every wheel step in the window changes the current figure; no control scrolls.
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Angle deltas are in eighths of a degree, and 120 is one standard notch. Deltas
            // accumulate, so events of 40, 40 and 40 give one step on the third.
            wheelRemainder += wheel->angleDelta().y();
            while (wheelRemainder >= 120 || wheelRemainder <= -120) {
                const bool up = wheelRemainder > 0;
                // The remainder moves one notch toward zero per step: 250 gives two up-steps and
                // leaves 10.
                wheelRemainder += up ? -120 : 120;
                RunCommand([this, up] { editor->Wheel(up); });
            }
            // The event is consumed even when it makes less than a notch, so no scroll area or
            // spin box scrolls.
            return true;
        }
    }
    if (watched == figureComboBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter chooses the entry shown, as activated would, and the key is consumed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int entry = figureComboBox->currentIndex();
            RunCommand([this, entry] { editor->FigureTypeChosen(entry); });
            return true;
        }
    }
    // Any other event goes on to the default handling.
    return QMainWindow::eventFilter(watched, event);
}
