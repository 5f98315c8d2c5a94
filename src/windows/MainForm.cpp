/*
 * The main window: it builds the menus and panels, wires each control to the TEditor, and after
 * each command shows the editor's state again. Most user actions go through RunCommand, which
 * reports errors through the interaction and then calls UpdateControls. That method refreshes the
 * labels, the spin boxes, the combo boxes, the enabled states, the playback timer, the canvas, the
 * timeline and the title. Start-up hands over settings, export forms, the options form, the
 * recovery store and the figure builder's callbacks through the setters. closeEvent lets the
 * window close only once the editor has closed the project.
 */
#include "windows/MainForm.h"

#include "editor/Autosave.h"
#include "editor/Editor.h"
#include "editor/FolderMemory.h"
#include "editor/RecentFiles.h"
#include "editor/Settings.h"
#include "figure/FigureTypeList.h"
#include "project/RecoveryStore.h"
#include "windows/AboutBox.h"
#include "windows/CanvasView.h"
#include "windows/DesignFit.h"
#include "windows/FileCommands.h"
#include "windows/SoundControls.h"
#include "windows/SoundRow.h"
#include "windows/InBetweensForm.h"
#include "windows/OptionsForm.h"
#include "windows/QtInteraction.h"
#include "windows/TimelineCommands.h"
#include "windows/TimelineStrip.h"
#include "windows/WindowPlace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

// The order matters. The TFolderMemory wraps whichever interaction was chosen, and the editor and
// file commands are made afterwards, so they receive the wrapper. Folder memory and recent files
// exist only when the constructor is given settings; SetSettings does not add them later.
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
    // Each project file path the editor reports goes to the recent files, if there are any.
    editor->SetProjectFileListener([this](const QString& path) {
        if (recentFiles)
            recentFiles->Add(path);
    });
    // The file commands get RunCommand as their runner, so they report errors and refresh the
    // window in the same way as the menus.
    fileCommands = std::make_unique<TFileCommands>(*editor, *interaction, *this,
                                                   [this](const std::function<void()>& command) { RunCommand(command); });
    fileCommands->SetRecentFiles(recentFiles.get());
    fileCommands->SetSettings(settings);
    setAcceptDrops(true);

    // The 8 pt font is set before the panels are made and FitDesignToText returns the design
    // scale.
    QFont windowFont = font();
    windowFont.setPointSize(8);
    setFont(windowFont);
    menus = std::make_unique<TMainMenus>(*this);
    panels = std::make_unique<TMainPanels>(*this, *editor);
    panels->FigureComboBox->installEventFilter(this);
    timer1 = new QTimer(this);
    // Only a starting value: UpdateControls sets the editor's interval each time it runs.
    timer1->setInterval(50);
    panels->SetToolTips(*menus);
    designScale = FitDesignToText(panels->Central);
    ConnectMenus();
    ConnectPanels();
    soundControls = std::make_unique<TSoundControls>(
        *editor, *menus, *panels, [this](const std::function<void()>& command) { RunCommand(command); }, this);
    ConnectTimelineCommands();
    // The design client size is multiplied by the design scale, and the menu bar's height is added
    // so that the client area keeps the scaled height. A stored window place then overrides this
    // size.
    resize(static_cast<int>(TMainPanels::DesignClientWidth * designScale),
           static_cast<int>(TMainPanels::DesignClientHeight * designScale) + menuBar()->sizeHint().height());
    if (settings)
        WindowPlace::Restore(*this, *settings, QStringLiteral("MainWindow"));
    // An application-wide filter, removed in the destructor so that no event reaches the window
    // after it is gone.
    qApp->installEventFilter(this);
    UpdateControls();
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
}

// --- Wiring the rooms to the editor ---------------------------------------------------------------

void TMainForm::ConnectMenus()
{
    connect(menus->New, &QAction::triggered, this, &TMainForm::New1Click);
    connect(menus->OpenAnimation, &QAction::triggered, this, &TMainForm::OpenAnimation1Click);
    // The Open Recent submenu is rebuilt each time it is about to open, so it lists the current
    // recent files.
    connect(menus->OpenRecent, &QMenu::aboutToShow, this, [this] { fileCommands->FillOpenRecentMenu(*menus->OpenRecent); });
    connect(menus->Exit, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(menus->Options, &QAction::triggered, this, &TMainForm::Options1Click);
    connect(menus->ViewReadMe, &QAction::triggered, this, &TMainForm::ViewReadMeFile1Click);
    connect(menus->About, &QAction::triggered, this, &TMainForm::About1Click);
    connect(menus->CreateFigureType, &QAction::triggered, this, &TMainForm::CreateFigureType1Click);
    connect(menus->Save, &QAction::triggered, this, [this] { RunCommand([this] { editor->Save(); }); });
    connect(menus->SaveAs, &QAction::triggered, this, [this] { RunCommand([this] { editor->SaveAs(); }); });
    connect(menus->SaveAnimation, &QAction::triggered, this, &TMainForm::SaveAnimation1Click);
    connect(menus->LoadBackground, &QAction::triggered, this, &TMainForm::LoadBackground1Click);
    connect(menus->LoadFigureType, &QAction::triggered, this, &TMainForm::LoadFigure1Click);
    connect(menus->LoadSprite, &QAction::triggered, this, &TMainForm::LoadSprite1Click);
    connect(menus->Undo, &QAction::triggered, this, [this] { RunCommand([this] { editor->Undo(); }); });
    connect(menus->Redo, &QAction::triggered, this, [this] { RunCommand([this] { editor->Redo(); }); });
    connect(menus->ZoomIn, &QAction::triggered, this, &TMainForm::ZoomIn);
    connect(menus->ZoomOut, &QAction::triggered, this, &TMainForm::ZoomOut);
    connect(menus->ZoomActualSize, &QAction::triggered, this, &TMainForm::ZoomActualSize);
    connect(menus->ZoomToFit, &QAction::triggered, this, &TMainForm::ZoomToFit);
    // The camera switches change only the view, not the project, so they bypass RunCommand and
    // only redraw the canvas.
    connect(menus->Camera, &QAction::toggled, this, [this](bool on) {
        panels->Canvas->SetCameraShown(on);
        UpdateCanvas();
    });
    connect(menus->PreviewThroughCamera, &QAction::toggled, this, [this](bool on) {
        panels->Canvas->SetPreviewThroughCamera(on);
        UpdateCanvas();
    });
    connect(menus->ResetCamera, &QAction::triggered, this, [this] { RunCommand([this] { editor->ResetCamera(); }); });
    ConnectFrameKeys();
    connect(menus->Insert, &QAction::triggered, this, [this] { RunCommand([this] { editor->InsertFrame(); }); });
    connect(menus->DeleteFrame, &QAction::triggered, this, [this] { RunCommand([this] { editor->DeleteFrame(); }); });
    connect(menus->InsertInBetweens, &QAction::triggered, this, [this] {
        RunCommand([this] {
            editor->InsertInBetweens();
            // When InsertInBetweens throws, this write is skipped, so only a choice that was
            // carried out is kept.
            if (settings)
                WriteInBetweenChoice(*settings, editor->InBetweenChoice());
        });
    });
}

void TMainForm::ConnectFrameKeys()
{
    const std::pair<QAction*, TEditor::TFrameStep> steps[] = {{menus->PreviousFrame, TEditor::TFrameStep::Previous},
                                                              {menus->FollowingFrame, TEditor::TFrameStep::Next},
                                                              {menus->FirstFrame, TEditor::TFrameStep::First},
                                                              {menus->LastFrame, TEditor::TFrameStep::Last}};
    for (const auto& [action, step] : steps)
        connect(action, &QAction::triggered, this, [this, step] {
            RunCommand([this, step] { editor->StepFrame(step); });
            // The thumbnail of the frame now edited comes into view.
            const int frame = editor->EditedFrame();
            // Guards against a project without frames or an edited frame of -1. The margins keep
            // 50 px beyond each side of the thumbnail in view: an 80 px wide thumbnail gives a
            // horizontal margin of 40 + 50 = 90 around its centre.
            if (frame >= 0 && frame < editor->FrameCount()) {
                const QRect place = editor->ThumbnailRect(frame);
                panels->TimelineBox->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 50,
                                                   place.height() / 2);
            }
        });
    connect(menus->PlayStop, &QAction::triggered, this, &TMainForm::PlayOrStop);
    // The menu entry clicks the button, so both run through the button's single handler.
    connect(menus->NextFrame, &QAction::triggered, panels->NextFrameButton, &QPushButton::click);
}

void TMainForm::ConnectTimelineCommands()
{
    const TTimelineCommands::TPlaces places{menus->Frames, menus->FramePopup, panels->Timeline,
                                            panels->TimelineBox, panels->Canvas, timer1};
    timelineCommands = std::make_unique<TTimelineCommands>(*editor, places, [this](const std::function<void()>& command) {
        RunCommand(command);
    });
}

void TMainForm::ConnectPanels()
{
    connect(panels->Timeline, &TTimelineStrip::Clicked, this, &TMainForm::FrameClick);
    // The editor is told of the clicked frame before the menu opens, so the menu's enabled entries
    // match that frame.
    connect(panels->Timeline, &TTimelineStrip::PopupRequested, this, [this](int frame, QPoint globalPos) {
        FramePopup(frame);
        menus->FramePopup->popup(globalPos);
    });
    panels->Canvas->SetAfterMouse([this] { UpdateControls(); });
    // Each step goes straight to the editor without RunCommand, and only the undo state is
    // refreshed. The value is committed when editing finishes. UpdateControls sets this spin box
    // under a signal blocker, so showing the value does not call SetRepeatValue back.
    connect(panels->RepeatSpinEdit, &QSpinBox::valueChanged, this, [this](int value) {
        editor->SetRepeatValue(value);
        menus->ShowUndoState(*editor, editor->Playing());
    });
    connect(panels->RepeatSpinEdit, &QSpinBox::editingFinished, this, [this] { editor->CommitFieldValue(); });
    connect(panels->NextFrameButton, &QPushButton::clicked, this, [this] { RunCommand([this] { editor->NextFrame(); }); });
    ConnectFigureControls();
    ConnectPlayControls();
}

void TMainForm::ConnectFigureControls()
{
    connect(panels->FigureComboBox, &QComboBox::activated, this,
            [this](int entry) { RunCommand([this, entry] { editor->FigureTypeChosen(entry); }); });
    connect(panels->BackComboBox, &QComboBox::activated, this,
            [this](int index) { RunCommand([this, index] { editor->SetBackground(index); }); });
    const std::pair<QPushButton*, void (TEditor::*)()> buttons[] = {
        {panels->DeleteFigureButton, &TEditor::DeleteCurrentFigure}, {panels->CenterButton, &TEditor::CenterCurrentFigure},
        {panels->FlipButton, &TEditor::FlipCurrentFigure},           {panels->ColorButton, &TEditor::ChooseColor},
        {panels->FrontButton, &TEditor::BringToFront},               {panels->BackButton, &TEditor::SendToBack}};
    for (const auto& [button, command] : buttons)
        connect(button, &QPushButton::clicked, this,
                [this, command = command] { RunCommand([this, command] { ((*editor).*command)(); }); });
    connect(panels->EditTypeButton, &QPushButton::clicked, this, &TMainForm::EditTypeButtonClick);
    // ScaleSpinEditChange ignores the changes UpdateControls makes itself, through
    // suppressScaleChange.
    connect(panels->ScaleSpinEdit, &QSpinBox::valueChanged, this, &TMainForm::ScaleSpinEditChange);
    connect(panels->ScaleSpinEdit, &QSpinBox::editingFinished, this, [this] { editor->CommitFieldValue(); });
}

void TMainForm::ConnectPlayControls()
{
    connect(panels->PlayButton, &QToolButton::clicked, this, &TMainForm::PlayButtonClick);
    connect(panels->StopButton, &QToolButton::clicked, this, &TMainForm::StopButtonClick);
    connect(panels->RepeatCheckBox, &QCheckBox::toggled, this, [this](bool checked) { editor->SetRepeatPlayback(checked); });
    // A change of rate resets the timer interval and the title at once, with no full refresh.
    connect(panels->RateScrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        editor->SetFrameRate(position);
        timer1->setInterval(editor->TimerIntervalMs());
        panels->ShowFrameRate(editor->FrameRate());
        ShowProjectName();
    });
    // Each playback tick runs through RunCommand, so every frame played refreshes all the
    // controls.
    connect(timer1, &QTimer::timeout, this, [this] { RunCommand([this] { editor->Tick(); }); });
}

void TMainForm::RunCommand(const std::function<void()>& command)
{
    // The returned success flag is ignored. UpdateControls runs even after a failed command, so
    // the window shows whatever state the editor was left in.
    RunReportingErrors(*interaction, command);
    UpdateControls();
}

// --- What start-up hands over --------------------------------------------------------------------

void TMainForm::SetSettings(TSettings* value)
{
    settings = value;
    // A null value leaves the onion skin and in-between choice as they are, but is still passed on
    // to the file commands and the options form.
    if (settings) {
        editor->SetOnionSkin(ReadOnionSkin(*settings));
        editor->SetInBetweenChoice(ReadInBetweenChoice(*settings));
    }
    fileCommands->SetSettings(settings);
    if (optionsForm)
        optionsForm->SetSettings(settings);
    UpdateControls();
}

void TMainForm::SetExportForms(TProgressForm* progress, TGifOptionsForm* gifOptions)
{
    fileCommands->SetExportForms(progress, gifOptions);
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
    // The old autosave is deleted before a new one is made, so at most one exists. A recovery
    // store always has an autosave, which OfferRecovery relies on.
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
    // The menu entry is enabled only when a show callback was given.
    menus->CreateFigureType->setEnabled(static_cast<bool>(showBuilder));
    UpdateControls();
}

TFigureTypeList& TMainForm::ProjectFigureTypes() { return editor->Project().FigureTypes; }

void TMainForm::FigureTypeAdded(int slot)
{
    RunCommand([this, slot] { editor->FigureTypeAdded(slot); });
}

QString TMainForm::ProgramFolder() const { return fileCommands->ProgramFolder(); }

void TMainForm::SetProgramFolder(const QString& folder) { fileCommands->SetProgramFolder(folder); }

// --- Showing the editor's state ----------------------------------------------------------------

void TMainForm::UpdateComboBox(QComboBox* box, const QStringList& names, int selected)
{
    // Signals are blocked so that refilling the box or moving its selection reaches no handler.
    // The items are rebuilt only when the names differ from those shown. A selection outside the
    // list, such as -1, leaves the current index unchanged.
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
    // right() is inclusive, so 1 is added: a last thumbnail at x 400 that is 80 px wide has
    // right() 479, which makes the strip 480 px wide.
    int right = count > 0 ? editor->ThumbnailRect(count - 1).right() + 1 : 0;
    panels->Timeline->update();
    const QRect bevel = editor->BevelRect();
    panels->Bevel->setGeometry(bevel);
    panels->Bevel->lower();
    right = std::max(right, bevel.right() + 1);
    // Until the window is first shown the viewport has not been laid out and reports a small
    // default height; the strip is never lower than the frame box.
    QScrollArea* box = panels->TimelineBox;
    const int viewportWidth = box->viewport()->width();
    const int stripHeight = std::max(box->viewport()->height(), bevel.bottom() + 2);
    // The strip is never narrower than the viewport, so it fills the frame box when there are few
    // frames.
    panels->Timeline->resize(std::max(right, viewportWidth), stripHeight);
    if (soundControls) {
        soundControls->FollowTimeline();
        panels->SoundRow->update();
    }

    QScrollBar* bar = box->horizontalScrollBar();
    // The editor hands out each scroll request once, so the scroll bar moves once per request.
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
    panels->FrameLabel->setText(editor->FrameLabel());
    {
        // The blocker stops the new value from calling SetRepeatValue back.
        QSignalBlocker block(panels->RepeatSpinEdit);
        panels->RepeatSpinEdit->setValue(editor->RepeatValue());
    }
    // The value is set only when it differs, and the flag makes ScaleSpinEditChange ignore this
    // change made by the code.
    if (panels->ScaleSpinEdit->value() != editor->ScaleValue()) {
        suppressScaleChange = true;
        panels->ScaleSpinEdit->setValue(editor->ScaleValue());
        suppressScaleChange = false;
    }
    UpdateComboBox(panels->FigureComboBox, editor->FigureTypeNames(), editor->FigureTypeSelection());
    UpdateComboBox(panels->BackComboBox, editor->BackgroundNames(), editor->BackgroundSelection());

    // The figure controls are disabled during playback, and also whenever the editor disables
    // them.
    const bool figureControls = editor->FigureControlsEnabled() && !playing;
    for (QWidget* control : std::initializer_list<QWidget*>{
             panels->DeleteFigureButton, panels->EditTypeButton, panels->CenterButton, panels->FlipButton,
             panels->ColorButton, panels->FrontButton, panels->BackButton, panels->ScaleSpinEdit})
        control->setEnabled(figureControls);
    panels->Canvas->setEnabled(!playing);
    panels->NextFrameButton->setEnabled(!playing);
    menus->NextFrame->setEnabled(!playing);
    panels->RepeatSpinEdit->setEnabled(!playing);

    {
        // The blocker stops the rate change handler, which would set the editor's rate again.
        QSignalBlocker block(panels->RateScrollBar);
        panels->RateScrollBar->setValue(editor->FrameRate());
    }
    panels->ShowFrameRate(editor->FrameRate());
    timer1->setInterval(editor->TimerIntervalMs());
    // The timer follows the editor's playing state: it is started when playback is on, stopped
    // when it is off, and left alone otherwise.
    if (playing && !timer1->isActive())
        timer1->start();
    else if (!playing && timer1->isActive())
        timer1->stop();

    UpdateCanvas();
    UpdateTimeline();
    menus->ShowUndoState(*editor, playing);
    if (timelineCommands)
        timelineCommands->Update();
    ShowProjectName();
    // The autosave is told of every refresh.
    if (autosave)
        autosave->EditorChanged();
}

// "walk.klt* - Kelto 3 Beta": the file's name and Qt's unsaved mark in place of the "[*]".
void TMainForm::ShowProjectName()
{
    setWindowTitle(editor->WindowTitle());
    // setWindowModified shows Qt's unsaved mark in place of the "[*]" in the title.
    setWindowModified(!editor->ProjectSaved());
}

void TMainForm::UpdateCanvas()
{
    TCanvasView* canvas = panels->Canvas;
    // The origin is taken before SyncSize, so the shift that the resize caused can be passed to
    // KeepCanvasInPlace.
    const QPoint origin = canvas->Origin();
    if (canvas->SyncSize()) {
        // The canvas changed its size: a fitted zoom is fitted anew.
        if (zoomFollowsWindow)
            canvas->SetZoom(canvas->FitZoom(CanvasRoom()));
        panels->CanvasPane->resize(canvas->size() + QSize(4, 4));
        KeepCanvasInPlace(canvas->Origin() - origin);
        canvas->update();
        // The whole canvas is repainted, so the editor's pending changed region is taken and
        // dropped.
        editor->Canvas().TakeChangedRegion();
    } else {
        const QRegion changed = editor->Canvas().TakeChangedRegion();
        if (canvas->ShowsCamera())
            canvas->update();  // the camera may have moved: not only the changed pixels move
        else if (!changed.isEmpty())
            canvas->UpdateCanvasArea(changed);
    }
}

// --- Commands ----------------------------------------------------------------------------------

void TMainForm::New1Click() { fileCommands->New(); }
void TMainForm::OpenAnimation1Click() { fileCommands->OpenAnimation(); }
void TMainForm::OpenFiles(const QStringList& paths) { fileCommands->OpenFiles(paths); }
void TMainForm::OpenRecent(const QString& path) { fileCommands->OpenRecent(path); }
// The canvas box shows the hourglass during the export.
void TMainForm::SaveAnimation1Click() { fileCommands->SaveAnimation(*panels->CanvasBox); }
void TMainForm::LoadBackground1Click() { fileCommands->LoadBackground(); }
void TMainForm::LoadFigure1Click() { fileCommands->LoadFigureTypes(); }
void TMainForm::LoadSprite1Click() { fileCommands->LoadSprite(); }
void TMainForm::ViewReadMeFile1Click() { fileCommands->ViewReadMe(); }
TReadMeWindow* TMainForm::ReadMeWindow() const { return fileCommands->ReadMeWindow(); }
void TMainForm::Exit1Click() { close(); }

void TMainForm::Options1Click()
{
    // The options form is made on first use with this window as parent, and SetOptionsForm passes
    // it the settings.
    if (!optionsForm)
        SetOptionsForm(new TOptionsForm(*editor, this));
    optionsForm->show();
    optionsForm->raise();
    optionsForm->activateWindow();
}

void TMainForm::About1Click()
{
    // The about box is made on first use and then shown modally each time.
    if (!aboutBox)
        aboutBox = new TAboutBox(*interaction, this);
    aboutBox->exec();
}

void TMainForm::CreateFigureType1Click()
{
    if (showBuilder)
        showBuilder();
}

void TMainForm::EditTypeButtonClick()
{
    RunCommand([this] {
        // When the copy fails, the builder is not shown. Otherwise it gets the type now in the
        // builder slot.
        if (!editor->CopyCurrentTypeToBuilder())
            return;
        if (editBuilderType)
            editBuilderType(editor->Project().FigureTypes.Type(TFigureTypeList::BuilderSlot));
    });
}

void TMainForm::PlayButtonClick()
{
    // Inside RunCommand, UpdateControls has already started the timer. Calling start again
    // restarts it, so the countdown begins now.
    RunCommand([this] { editor->Play(); });
    // A new start always waits a full interval before the first frame.
    if (editor->Playing())
        timer1->start(editor->TimerIntervalMs());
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

void TMainForm::FrameClick(int frame)
{
    RunCommand([this, frame] { editor->FrameClick(frame); });
}

void TMainForm::FramePopup(int frame)
{
    // The editor is called directly, without error reporting or a refresh, and only the
    // In-betweens entry is updated.
    editor->FramePopup(frame);
    // In-betweens need a frame after the clicked one.
    menus->InsertInBetweens->setEnabled(editor->CanInsertInBetweens());
}

void TMainForm::ScaleSpinEditChange(int value)
{
    // Skips the change UpdateControls makes while it shows the editor's scale.
    if (suppressScaleChange)
        return;
    RunCommand([this, value] { editor->ScaleEditChanged(value); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    bool stay = false;
    if (!RunReportingErrors(*interaction, [this, &stay] { stay = !editor->CloseProject(); }) || stay) {
        // Cancel at the save question, or the project could not be written: the window stays
        // so nothing is lost.
        UpdateControls();
        event->ignore();
        return;
    }
    // The timer is stopped once closing is certain, so no tick runs on a closed project.
    timer1->stop();
    // A clean exit leaves no recovery file behind.
    if (recovery) {
        // The autosave is deleted before the recovery file is removed, so it cannot write a new
        // one afterwards.
        delete autosave;
        autosave = nullptr;
        recovery->Remove();
    }
    if (settings) {
        WindowPlace::Save(*this, *settings, QStringLiteral("MainWindow"));
        // Sync writes the settings out before the window goes away.
        settings->Sync();
    }
    if (optionsForm)
        optionsForm->hide();
    if (aboutBox)
        aboutBox->hide();
    event->accept();
    // Closed is emitted only when the close is accepted.
    emit Closed();
}
