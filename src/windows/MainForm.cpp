#include "windows/MainForm.h"

#include "windows/AboutBox.h"
#include "editor/Autosave.h"
#include "windows/CanvasView.h"
#include "windows/DesignFit.h"
#include "editor/Editor.h"
#include "windows/ExportOptionsForms.h"
#include "editor/FolderMemory.h"
#include "windows/GifOptionsForm.h"
#include "windows/InBetweensForm.h"
#include "editor/Loaders.h"
#include "windows/OptionsForm.h"
#include "editor/ProgramFolder.h"
#include "windows/ProgressForm.h"
#include "windows/QtInteraction.h"
#include "editor/RecentFiles.h"
#include "windows/SaveAnimationCommand.h"
#include "editor/Settings.h"
#include "windows/TimelineStrip.h"
#include "figure/FigureTypeList.h"
#include "project/RecoveryStore.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Client size of the window's design: controls end at 649 x 521.
constexpr int DesignClientWidth = 656;
constexpr int DesignClientHeight = 527;
constexpr int StripLeft = 136;
constexpr int PaneLeft = 136;
constexpr int PaneTop = 88;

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

bool IsBackgroundFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ||
           suffix == QLatin1String("gif");
}

// The local files of a drop that the window can open.
QStringList DroppedFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (!path.isEmpty() && (suffix == QLatin1String("klt") || suffix == QLatin1String("stk") || IsBackgroundFile(path)))
            paths << path;
    }
    return paths;
}

QPushButton* FigureButton(const QString& caption, QWidget* parent, int left, int top)
{
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(left, top, 43, 25);
    return button;
}

}  // namespace

TMainForm::TMainForm(TInteraction* externalInteraction, QWidget* parent, TSettings* settings)
    : QMainWindow(parent), settings(settings)
{
    if (externalInteraction) {
        interaction = externalInteraction;
    } else {
        ownInteraction = std::make_unique<TQtInteraction>(this);
        interaction = ownInteraction.get();
    }
    if (settings) {
        folderMemory = std::make_unique<TFolderMemory>(*interaction, *settings);
        interaction = folderMemory.get();
        recentFiles = std::make_unique<TRecentFiles>(*settings);
    }
    editor = std::make_unique<TEditor>(*interaction);
    editor->SetProjectFileListener([this](const QString& path) {
        if (recentFiles)
            recentFiles->Add(path);
    });
    setAcceptDrops(true);

    setWindowTitle(QStringLiteral("Kelto 3 Beta"));
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    CreateMenus();
    CreateControls();
    SetToolTips();
    designScale = FitDesignToText(central);
    ConnectControls();
    resize(static_cast<int>(DesignClientWidth * designScale),
           static_cast<int>(DesignClientHeight * designScale) + menuBar()->sizeHint().height());
    if (settings)
        restoreGeometry(settings->Bytes(QStringLiteral("MainWindow/Geometry")));
    qApp->installEventFilter(this);
    UpdateControls();
}

TMainForm::~TMainForm()
{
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
    openRecentMenu = file->addMenu(QStringLiteral("Open Recent"));
    connect(openRecentMenu, &QMenu::aboutToShow, this, &TMainForm::FillOpenRecentMenu);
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

    CreateViewMenus();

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
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(undoAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->Undo(); }); });
    connect(redoAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->Redo(); }); });
}

bool TMainForm::IsUndoOrRedoKey(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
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
    undoAction->setEnabled(editor->CanUndo() && !playing);
    redoAction->setEnabled(editor->CanRedo() && !playing);
}

// "View" (zoom) and "Frames" (the keyboard's frame commands), before "Options". The frame keys
// are window shortcuts; a text field with the focus keeps them (FocusKeepsKey).
void TMainForm::CreateViewMenus()
{
    auto* view = new QMenu(QStringLiteral("&View"), this);
    menuBar()->insertMenu(optionsAction, view);
    zoomInAction = view->addAction(QStringLiteral("Zoom In"));
    zoomInAction->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction = view->addAction(QStringLiteral("Zoom Out"));
    zoomOutAction->setShortcuts(QKeySequence::ZoomOut);
    zoomActualSizeAction = view->addAction(QStringLiteral("Actual Size (100 %)"));
    zoomActualSizeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomToFitAction = view->addAction(QStringLiteral("Fit to Window"));
    zoomToFitAction->setCheckable(true);

    auto* frames = new QMenu(QStringLiteral("F&rames"), this);
    menuBar()->insertMenu(optionsAction, frames);
    previousFrameAction = frames->addAction(QStringLiteral("Previous Frame"));
    previousFrameAction->setShortcut(QKeySequence(Qt::Key_Left));
    followingFrameAction = frames->addAction(QStringLiteral("Following Frame"));
    followingFrameAction->setShortcut(QKeySequence(Qt::Key_Right));
    firstFrameAction = frames->addAction(QStringLiteral("First Frame"));
    firstFrameAction->setShortcut(QKeySequence(Qt::Key_Home));
    lastFrameAction = frames->addAction(QStringLiteral("Last Frame"));
    lastFrameAction->setShortcut(QKeySequence(Qt::Key_End));
    frames->addSeparator();
    playStopAction = frames->addAction(QStringLiteral("Play / Stop"));
    playStopAction->setShortcut(QKeySequence(Qt::Key_Space));
    nextFrameAction = frames->addAction(QStringLiteral("Next Frame"));
    nextFrameAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
}

void TMainForm::CreateControls()
{
    central = new QWidget(this);
    setCentralWidget(central);

    panel1 = new QFrame(central);
    panel1->setFrameShape(QFrame::Panel);
    panel1->setFrameShadow(QFrame::Raised);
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
    scrollBox1->setWidgetResizable(false);
    timelineStrip = new TTimelineStrip(*editor);
    timelineStrip->resize(509, 77);
    bevel1 = new QFrame(timelineStrip);
    bevel1->setFrameShape(QFrame::Panel);
    bevel1->setFrameShadow(QFrame::Raised);
    bevel1->setLineWidth(2);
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
    repeatCheckBox->setChecked(true);
    rateScrollBar = new QScrollBar(Qt::Vertical, playGroup);
    rateScrollBar->setGeometry(80, 16, 17, 89);
    rateScrollBar->setRange(1, 100);
    rateScrollBar->setValue(50);
    rateScrollBar->setToolTip(QStringLiteral("frame rate"));

    backComboBox = new QComboBox(panel2);
    backComboBox->setGeometry(8, 136, 105, 22);
    backComboBox->setToolTip(QStringLiteral("current background"));
    figureComboBox = new QComboBox(panel2);
    figureComboBox->setGeometry(8, 176, 105, 22);
    figureComboBox->setToolTip(QStringLiteral("add figure type"));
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
    editImage = new TCanvasView(*editor, canvasPane);
    editImage->move(2, 2);
    // The canvas takes the keyboard focus when clicked and has it at start-up (showEvent), so
    // the frame keys work at once rather than going to the first text field.
    editImage->setFocusPolicy(Qt::ClickFocus);
    scrollBox2->setWidget(canvasPane);

    timer1 = new QTimer(this);
    timer1->setInterval(50);
}

// Every button and field says what it does and, where it has one, its key. The hints of the
// design come first, unchanged.
void TMainForm::SetToolTips()
{
    const auto withKey = [](const QString& text, const QAction* action) {
        return QStringLiteral("%1 (%2)").arg(text, action->shortcut().toString(QKeySequence::NativeText));
    };
    playButton->setToolTip(withKey(QStringLiteral("play animation"), playStopAction));
    stopButton->setToolTip(withKey(QStringLiteral("stop animation"), playStopAction));
    repeatCheckBox->setToolTip(QStringLiteral("play the animation over and over"));
    repeatSpinEdit->setToolTip(QStringLiteral("how many times this frame is shown in a row"));
    figureComboBox->setToolTip(QStringLiteral("add figure type (Enter adds another of the chosen type)"));
    deleteFigureButton->setToolTip(QStringLiteral("delete the current figure"));
    editTypeButton->setToolTip(QStringLiteral("edit the current figure's type in the figure builder"));
    centerButton->setToolTip(QStringLiteral("move the current figure to the centre of the canvas"));
    flipButton->setToolTip(QStringLiteral("flip the current figure"));
    colorButton->setToolTip(QStringLiteral("choose the current figure's colour"));
    frontButton->setToolTip(QStringLiteral("bring the current figure to the front"));
    backButton->setToolTip(QStringLiteral("send the current figure to the back"));
    scaleSpinEdit->setToolTip(QStringLiteral("Scale: the current figure's size in percent"));
    nextFrameButton->setToolTip(withKey(QStringLiteral("add this frame to the animation and start the next"),
                                        nextFrameAction));
    frameLabel->setToolTip(QStringLiteral("the frame being edited: Left and Right step through the frames, "
                                          "Home and End go to the first and last"));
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
    connect(zoomInAction, &QAction::triggered, this, &TMainForm::ZoomIn);
    connect(zoomOutAction, &QAction::triggered, this, &TMainForm::ZoomOut);
    connect(zoomActualSizeAction, &QAction::triggered, this, &TMainForm::ZoomActualSize);
    connect(zoomToFitAction, &QAction::triggered, this, &TMainForm::ZoomToFit);
    const std::pair<QAction*, TEditor::TFrameStep> steps[] = {{previousFrameAction, TEditor::TFrameStep::Previous},
                                                              {followingFrameAction, TEditor::TFrameStep::Next},
                                                              {firstFrameAction, TEditor::TFrameStep::First},
                                                              {lastFrameAction, TEditor::TFrameStep::Last}};
    for (const auto& [action, step] : steps)
        connect(action, &QAction::triggered, this, [this, step] {
            RunCommand([this, step] { editor->StepFrame(step); });
            // The thumbnail of the frame now edited comes into view.
            const int frame = editor->EditedFrame();
            if (frame >= 0 && frame < editor->FrameCount()) {
                const QRect place = editor->ThumbnailRect(frame);
                scrollBox1->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 50,
                                          place.height() / 2);
            }
        });
    connect(playStopAction, &QAction::triggered, this, &TMainForm::PlayOrStop);
    connect(nextFrameAction, &QAction::triggered, nextFrameButton, &QPushButton::click);
    connect(timelineStrip, &TTimelineStrip::Clicked, this, &TMainForm::FrameClick);
    connect(timelineStrip, &TTimelineStrip::PopupRequested, this, [this](int frame, QPoint globalPos) {
        FramePopup(frame);
        popupMenu1->popup(globalPos);
    });
    connect(insertAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->InsertFrame(); }); });
    connect(deleteFrameAction, &QAction::triggered, this, [this] { RunCommand([this] { editor->DeleteFrame(); }); });
    connect(insertInBetweensAction, &QAction::triggered, this,
            [this] {
                RunCommand([this] {
                    editor->InsertInBetweens();
                    if (settings)
                        WriteInBetweenChoice(*settings, editor->InBetweenChoice());
                });
            });

    editImage->SetAfterMouse([this] { UpdateControls(); });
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
    connect(rateScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        editor->SetFrameRate(position);
        timer1->setInterval(editor->FrameRate());
    });
    connect(timer1, &QTimer::timeout, this, [this] { RunCommand([this] { editor->Tick(); }); });
}

void TMainForm::RunCommand(const std::function<void()>& command)
{
    RunReportingErrors(*interaction, command);
    UpdateControls();
}

void TMainForm::SetSettings(TSettings* value)
{
    settings = value;
    if (settings) {
        editor->SetOnionSkin(ReadOnionSkin(*settings));
        editor->SetInBetweenChoice(ReadInBetweenChoice(*settings));
    }
    if (gifOptionsForm)
        gifOptionsForm->SetSettings(settings);
    if (exportOptionsForms)
        exportOptionsForms->SetSettings(settings);
    if (optionsForm)
        optionsForm->SetSettings(settings);
    UpdateControls();
}

void TMainForm::SetExportForms(TProgressForm* progress, TGifOptionsForm* gifOptions)
{
    progressForm = progress;
    gifOptionsForm = gifOptions;
    if (gifOptionsForm)
        gifOptionsForm->SetSettings(settings);
}

void TMainForm::SetOptionsForm(TOptionsForm* form)
{
    optionsForm = form;
    if (!optionsForm)
        return;
    optionsForm->SetSettings(settings);
    connect(optionsForm, &TOptionsForm::Applied, this, &TMainForm::UpdateControls);
}

void TMainForm::SetRecovery(TRecoveryStore* store)
{
    recovery = store;
    delete autosave;
    autosave = store ? new TAutosave(*editor, *store, this) : nullptr;
}

void TMainForm::OfferRecovery()
{
    if (recovery)
        RunCommand([this] { ::OfferRecovery(*editor, *recovery, *autosave); });
}

void TMainForm::ConnectFigureBuilder(std::function<void()> show, std::function<void(const TFigureType&)> editType)
{
    showBuilder = std::move(show);
    editBuilderType = std::move(editType);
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
    return programFolder.isEmpty() ? ProgramDataFolder(QCoreApplication::applicationDirPath()) : programFolder;
}

// --- Showing the editor's state ----------------------------------------------------------------

void TMainForm::UpdateComboBox(QComboBox* box, const QStringList& names, int selected)
{
    QSignalBlocker block(box);
    bool same = box->count() == names.size();
    for (int i = 0; same && i < names.size(); ++i)
        same = box->itemText(i) == names[i];
    if (!same) {
        box->clear();
        box->addItems(names);
    }
    if (selected >= 0 && selected < box->count() && box->currentIndex() != selected)
        box->setCurrentIndex(selected);
}

void TMainForm::UpdateTimeline()
{
    // The strip is as wide as all thumbnails at once; it draws only the part on screen.
    const int count = editor->FrameCount();
    int right = count > 0 ? editor->ThumbnailRect(count - 1).right() + 1 : 0;
    timelineStrip->update();
    const QRect bevel = editor->BevelRect();
    bevel1->setGeometry(bevel);
    bevel1->lower();
    right = std::max(right, bevel.right() + 1);
    // Until the window is first shown the viewport has not been laid out and reports a small
    // default height; the strip is never lower than the frame box.
    const int viewportWidth = scrollBox1->viewport()->width();
    const int stripHeight = std::max(scrollBox1->viewport()->height(), bevel.bottom() + 2);
    timelineStrip->resize(std::max(right, viewportWidth), stripHeight);

    QScrollBar* bar = scrollBox1->horizontalScrollBar();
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
        QSignalBlocker block(repeatSpinEdit);
        repeatSpinEdit->setValue(editor->RepeatValue());
    }
    if (scaleSpinEdit->value() != editor->ScaleValue()) {
        suppressScaleChange = true;
        scaleSpinEdit->setValue(editor->ScaleValue());
        suppressScaleChange = false;
    }
    UpdateComboBox(figureComboBox, editor->FigureTypeNames(), editor->FigureTypeSelection());
    UpdateComboBox(backComboBox, editor->BackgroundNames(), editor->BackgroundSelection());

    const bool figureControls = editor->FigureControlsEnabled() && !playing;
    for (QWidget* control : std::initializer_list<QWidget*>{deleteFigureButton, editTypeButton, centerButton, flipButton,
                                                            colorButton, frontButton, backButton, scaleSpinEdit})
        control->setEnabled(figureControls);
    editImage->setEnabled(!playing);
    nextFrameButton->setEnabled(!playing);
    nextFrameAction->setEnabled(!playing);
    repeatSpinEdit->setEnabled(!playing);

    {
        QSignalBlocker block(rateScrollBar);
        rateScrollBar->setValue(editor->FrameRate());
    }
    timer1->setInterval(editor->FrameRate());
    if (playing && !timer1->isActive())
        timer1->start();
    else if (!playing && timer1->isActive())
        timer1->stop();

    if (editImage->SyncSize()) {
        // The canvas changed its size: a fitted zoom is fitted anew.
        if (zoomFollowsWindow)
            editImage->SetZoom(editImage->FitZoom(CanvasRoom()));
        canvasPane->resize(editImage->size() + QSize(4, 4));
        editImage->update();
        editor->Canvas().TakeChangedRegion();
    } else {
        const QRegion changed = editor->Canvas().TakeChangedRegion();
        if (!changed.isEmpty())
            editImage->UpdateCanvasArea(changed);
    }
    UpdateTimeline();
    UpdateEditMenu(playing);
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
        request.InitialFolder = QDir(ProgramFolder()).filePath(QStringLiteral("animations"));
        const std::optional<QString> path = interaction->OpenFile(request);
        if (!path)
            return;
        OpenProjectFile(*path);
    });
}

void TMainForm::OpenProjectFile(const QString& path)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        editor->OpenProject(path);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
}

void TMainForm::FillOpenRecentMenu()
{
    openRecentMenu->clear();
    const QStringList files = recentFiles ? recentFiles->Files() : QStringList();
    for (const QString& path : files) {
        QAction* entry = openRecentMenu->addAction(QDir::toNativeSeparators(path));
        connect(entry, &QAction::triggered, this, [this, path] { OpenRecent(path); });
    }
    if (files.isEmpty())
        openRecentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

void TMainForm::OpenRecent(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        if (recentFiles)
            recentFiles->Remove(path);
        interaction->ShowMessage(
            QStringLiteral("cannot open %1: the file is no longer there; it is removed from Open Recent").arg(path));
        return;
    }
    RunCommand([this, path] { OpenProjectFile(path); });
}

void TMainForm::OpenFiles(const QStringList& paths)
{
    QStringList figureTypes;
    for (const QString& path : paths) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("klt"))
            RunCommand([this, path] { OpenProjectFile(path); });
        else if (suffix == QLatin1String("stk"))
            figureTypes << path;
        else if (IsBackgroundFile(path))
            RunCommand([this, path] { TLoaders(*editor).LoadBackgroundFile(path); });
        else
            interaction->ShowMessage(
                QStringLiteral("cannot open %1: not a project, figure type or background picture").arg(path));
    }
    // Loaded in the order given; the loader handles the first entry of its list last.
    if (!figureTypes.isEmpty()) {
        figureTypes.move(figureTypes.size() - 1, 0);
        RunCommand([this, figureTypes] { TLoaders(*editor).LoadFigureTypeFiles(figureTypes); });
    }
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // The files are opened once the drop has finished, so the source program is not kept
    // waiting while a question (the save prompt) is open.
    QTimer::singleShot(0, this, [this, paths] { OpenFiles(paths); });
}

void TMainForm::Exit1Click() { close(); }

void TMainForm::Options1Click()
{
    if (!optionsForm)
        SetOptionsForm(new TOptionsForm(*editor, this));
    optionsForm->show();
    optionsForm->raise();
    optionsForm->activateWindow();
}

void TMainForm::ViewReadMeFile1Click()
{
    const QString path = QDir(ProgramFolder()).filePath(QStringLiteral("ReadMe.txt"));
    if (QFileInfo::exists(path))
        interaction->OpenExternally(path);
    else
        interaction->ShowMessage(QStringLiteral("ReadMe file not found in executable folder"));
}

void TMainForm::About1Click()
{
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
    if (!progressForm)
        progressForm = new TProgressForm(this);
    if (!gifOptionsForm) {
        gifOptionsForm = new TGifOptionsForm(*progressForm, this);
        gifOptionsForm->SetSettings(settings);
    }
    if (!exportOptionsForms) {
        exportOptionsForms = std::make_unique<TExportOptionsForms>(*progressForm, this);
        exportOptionsForms->SetSettings(settings);
    }
    // The hourglass over the canvas while the save runs; restored however it ends.
    scrollBox2->setCursor(Qt::WaitCursor);
    RunCommand([this] { SaveAnimation(*editor, *gifOptionsForm, *exportOptionsForms, *progressForm); });
    scrollBox2->unsetCursor();
}

void TMainForm::LoadBackground1Click()
{
    RunCommand([this] { TLoaders(*editor).LoadBackground(); });
}

void TMainForm::LoadFigure1Click()
{
    RunCommand([this] { TLoaders(*editor).LoadFigureTypes(QDir(ProgramFolder()).filePath(QStringLiteral("figures"))); });
}

void TMainForm::LoadSprite1Click()
{
    RunCommand([this] { TLoaders(*editor).LoadSprite(); });
}

void TMainForm::EditTypeButtonClick()
{
    RunCommand([this] {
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

void TMainForm::PlayOrStop()
{
    if (editor->Playing())
        StopButtonClick();
    else
        PlayButtonClick();
}

// --- Zoom ----------------------------------------------------------------------------------------

QSize TMainForm::CanvasRoom() const
{
    // The pane without scroll bars, less the canvas's margin of 2 pixels on each side.
    return scrollBox2->maximumViewportSize() - QSize(4, 4);
}

void TMainForm::SetCanvasZoom(double zoom, std::optional<QPoint> anchor)
{
    QScrollBar* horizontal = scrollBox2->horizontalScrollBar();
    QScrollBar* vertical = scrollBox2->verticalScrollBar();
    const QPoint fixed = anchor.value_or(scrollBox2->viewport()->rect().center());
    const double oldZoom = editImage->Zoom();
    // The canvas position under the anchor, in canvas pixels.
    const QPointF canvasPoint =
        QPointF(fixed + QPoint(horizontal->value(), vertical->value()) - editImage->pos()) / oldZoom;
    editImage->SetZoom(zoom);
    canvasPane->resize(editImage->size() + QSize(4, 4));
    const QPointF shown = canvasPoint * editImage->Zoom() + QPointF(editImage->pos()) - QPointF(fixed);
    horizontal->setValue(qRound(shown.x()));
    vertical->setValue(qRound(shown.y()));
    zoomToFitAction->setChecked(zoomFollowsWindow);
}

void TMainForm::ZoomIn()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(TCanvasView::ZoomInFrom(editImage->Zoom()));
}

void TMainForm::ZoomOut()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(TCanvasView::ZoomOutFrom(editImage->Zoom()));
}

void TMainForm::ZoomActualSize()
{
    zoomFollowsWindow = false;
    SetCanvasZoom(1.0);
}

void TMainForm::ZoomToFit()
{
    zoomFollowsWindow = true;
    SetCanvasZoom(editImage->FitZoom(CanvasRoom()));
}

void TMainForm::FrameClick(int frame)
{
    RunCommand([this, frame] { editor->FrameClick(frame); });
}

void TMainForm::FramePopup(int frame)
{
    editor->FramePopup(frame);
    // In-betweens need a frame after the clicked one.
    insertInBetweensAction->setEnabled(editor->CanInsertInBetweens());
}

void TMainForm::ScaleSpinEditChange(int value)
{
    if (suppressScaleChange)
        return;
    RunCommand([this, value] { editor->ScaleEditChanged(value); });
}

// --- Window events -------------------------------------------------------------------------------

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (!RunReportingErrors(*interaction, [this] { editor->CloseProject(); })) {
        // The project could not be written: keep the window so nothing is lost.
        UpdateControls();
        event->ignore();
        return;
    }
    timer1->stop();
    // A clean exit leaves no recovery file behind.
    if (recovery) {
        delete autosave;
        autosave = nullptr;
        recovery->Remove();
    }
    if (settings) {
        settings->Set(QStringLiteral("MainWindow/Geometry"), saveGeometry());
        settings->Sync();
    }
    if (optionsForm)
        optionsForm->hide();
    if (aboutBox)
        aboutBox->hide();
    event->accept();
    emit Closed();
}

void TMainForm::FormResize()
{
    const int width = central->width();
    const int height = central->height();
    // Right and bottom margins of the design: 7 and 6 pixels of the client area.
    const int rightMargin = static_cast<int>(7 * designScale);
    const int bottomMargin = static_cast<int>(6 * designScale);
    scrollBox1->resize(std::max(width - scrollBox1->x() - rightMargin, 40), scrollBox1->height());
    scrollBox2->resize(std::max(width - scrollBox2->x() - rightMargin, 40),
                       std::max(height - scrollBox2->y() - bottomMargin, 40));
    if (zoomFollowsWindow)
        SetCanvasZoom(editImage->FitZoom(CanvasRoom()));
    UpdateTimeline();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!shownBefore) {
        shownBefore = true;
        editImage->setFocus();
    }
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (central)
        FormResize();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && IsUndoOrRedoKey(static_cast<QKeyEvent*>(event))) {
        // The number fields would take these keys for their own text; in this window they
        // always undo and redo the project.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    if (event->type() == QEvent::ShortcutOverride && watched == QApplication::focusWidget() &&
        FocusKeepsKey(static_cast<QKeyEvent*>(event))) {
        // The focus widget gets the key as a key press instead of the window's shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (widget && widget->window() == this && (WheelZoom(widget, wheel) || WheelOverTimeline(widget, wheel)))
            return true;
        if (widget && widget->window() == this) {
            // Every other wheel step in the window changes the current figure.
            wheelRemainder += wheel->angleDelta().y();
            while (wheelRemainder >= 120 || wheelRemainder <= -120) {
                const bool up = wheelRemainder > 0;
                wheelRemainder += up ? -120 : 120;
                RunCommand([this, up] { editor->Wheel(up); });
            }
            return true;
        }
    }
    if (watched == figureComboBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            const int entry = figureComboBox->currentIndex();
            RunCommand([this, entry] { editor->FigureTypeChosen(entry); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::FocusKeepsKey(const QKeyEvent* key) const
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const int code = key->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    const bool frameKey = enter || code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Home ||
                          code == Qt::Key_End || code == Qt::Key_Space;
    QWidget* focus = QApplication::focusWidget();
    if (!frameKey || !focus)
        return false;
    // Enter in the figure type list adds a figure of the chosen type.
    if (focus == figureComboBox)
        return enter;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus) ||
           qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus);
}

bool TMainForm::WheelZoom(QWidget* widget, const QWheelEvent* wheel)
{
    if (!(wheel->modifiers() & Qt::ControlModifier) || (widget != scrollBox2 && !scrollBox2->isAncestorOf(widget)))
        return false;
    zoomWheelRemainder += wheel->angleDelta().y();
    const QPoint anchor = scrollBox2->viewport()->mapFromGlobal(wheel->globalPosition().toPoint());
    while (zoomWheelRemainder >= 120 || zoomWheelRemainder <= -120) {
        const bool in = zoomWheelRemainder > 0;
        zoomWheelRemainder += in ? -120 : 120;
        zoomFollowsWindow = false;
        const double zoom = editImage->Zoom();
        SetCanvasZoom(in ? TCanvasView::ZoomInFrom(zoom) : TCanvasView::ZoomOutFrom(zoom), anchor);
    }
    return true;
}

bool TMainForm::WheelOverTimeline(QWidget* widget, const QWheelEvent* wheel)
{
    if (widget != scrollBox1 && !scrollBox1->isAncestorOf(widget))
        return false;
    // A wheel step moves the strip by one thumbnail; a horizontal wheel or touchpad moves it too.
    const QPoint delta = wheel->angleDelta();
    const int steps = delta.x() != 0 ? delta.x() : delta.y();
    QScrollBar* bar = scrollBox1->horizontalScrollBar();
    bar->setValue(bar->value() - steps * (editor->ThumbWidth() + 3) / 120);
    return true;
}
