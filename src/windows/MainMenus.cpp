/*
 * Builds the main window's menu bar, its actions with their shortcuts, and the frame popup menu,
 * and keeps the Undo and Redo items in step with the editor. The constructor runs the File, Edit
 * and Help builders, adds Options as a bare action on the bar, and then inserts View and Frames in
 * front of Options, so Options must exist before CreateViewMenus runs. The actions are kept as
 * members that the main window connects and reads. It calls ShowUndoState after commands, and its
 * event filter asks IsUndoOrRedoKey so it can claim the undo keys before a focused field takes
 * them.
 */
#include "windows/MainMenus.h"

#include "editor/Editor.h"

#include <QAction>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>

#include <algorithm>

TMainMenus::TMainMenus(QMainWindow& window)
{
    CreateFileMenu(window);
    CreateEditMenu(window);
    // Options is a plain action rather than a menu. CreateViewMenus uses it as its insertion
    // point, so this line has to stay before that call.
    Options = window.menuBar()->addAction(QStringLiteral("&Options"));
    CreateHelpMenu(window);
    CreateViewMenus(window);

    // The popup gets the window as parent, so Qt deletes it along with the window. It is not on
    // the menu bar.
    FramePopup = new QMenu(&window);
    Insert = FramePopup->addAction(QStringLiteral("Insert"));
    DeleteFrame = FramePopup->addAction(QStringLiteral("Delete"));
    InsertInBetweens = FramePopup->addAction(QStringLiteral("Insert In-betweens..."));
}

void TMainMenus::CreateFileMenu(QMainWindow& window)
{
    QStyle* s = window.style();
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    New = file->addAction(s->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New"));
    New->setShortcut(QKeySequence::New);
    OpenAnimation = file->addAction(s->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Open Animation"));
    OpenAnimation->setShortcut(QKeySequence::Open);
    OpenRecent = file->addMenu(QStringLiteral("Open Recent"));
    Save = file->addAction(QStringLiteral("Save"));
    Save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    SaveAs = file->addAction(QStringLiteral("Save As..."));
    SaveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The export of every type; Ctrl+S belongs to Save.
    SaveAnimation = file->addAction(s->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save Animation"));
    file->addSeparator();
    LoadBackground = file->addAction(s->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Load Background"));
    file->addSeparator();
    LoadFigureType = file->addAction(s->standardIcon(QStyle::SP_FileDialogStart), QStringLiteral("Load Figure Type"));
    CreateFigureType = file->addAction(s->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Create Figure Type"));
    // The figure builder's command starts disabled; it is enabled when the builder is connected.
    CreateFigureType->setEnabled(false);
    file->addSeparator();
    LoadSprite = file->addAction(QStringLiteral("Load Sprite"));
    file->addSeparator();
    // QIcon::fromTheme gives a null icon where the desktop theme has none, so the item may show
    // only its text. The same holds for Undo and Redo.
    LoadSound = file->addAction(QIcon::fromTheme(QStringLiteral("audio-x-generic")), QStringLiteral("Load Sound..."));
    file->addSeparator();
    Exit = file->addAction(s->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Exit"));
    Exit->setShortcut(QKeySequence::Quit);
}

void TMainMenus::CreateEditMenu(QMainWindow& window)
{
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    Undo = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-undo")), QStringLiteral("Undo"));
    Undo->setShortcut(QKeySequence::Undo);
    Redo = edit->addAction(QIcon::fromTheme(QStringLiteral("edit-redo")), QStringLiteral("Redo"));
    // IsUndoOrRedoKey checks the pressed key against this list. A key added here is therefore also
    // taken from the number fields.
    Redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

void TMainMenus::CreateHelpMenu(QMainWindow& window)
{
    QMenu* help = window.menuBar()->addMenu(QStringLiteral("&Help"));
    ViewReadMe = help->addAction(QStringLiteral("View ReadMe File"));
    About = help->addAction(window.style()->standardIcon(QStyle::SP_MessageBoxInformation), QStringLiteral("About"));
}

// "View" (zoom) and "Frames" (the keyboard's frame commands), before "Options". The frame keys
// are window shortcuts; a text field with the focus keeps them (the window's FocusKeepsKey).
void TMainMenus::CreateViewMenus(QMainWindow& window)
{
    auto* view = new QMenu(QStringLiteral("&View"), &window);
    // Each insertMenu places its menu just before Options. The bar first reads File, Edit,
    // Options, Help. It becomes File, Edit, View, Options, Help, and after the Frames insertion
    // below it reads File, Edit, View, Frames, Options, Help.
    window.menuBar()->insertMenu(Options, view);
    ZoomIn = view->addAction(QStringLiteral("Zoom In"));
    ZoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    ZoomOut = view->addAction(QStringLiteral("Zoom Out"));
    ZoomOut->setShortcuts(QKeySequence::ZoomOut);
    ZoomActualSize = view->addAction(QStringLiteral("Actual Size (100 %)"));
    ZoomActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    ZoomToFit = view->addAction(QStringLiteral("Fit to Window"));
    // The main window's SetCanvasZoom sets this check from zoomFollowsWindow after every zoom. The
    // check therefore shows whether the zoom still follows the pane's size, whatever the click
    // itself toggled.
    ZoomToFit->setCheckable(true);
    view->addSeparator();
    ScrubSound = view->addAction(QStringLiteral("Scrub Sound"));
    ScrubSound->setCheckable(true);
    Camera = view->addAction(QStringLiteral("Camera"));
    Camera->setCheckable(true);
    Camera->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    ResetCamera = view->addAction(QStringLiteral("Reset Camera"));
    PreviewThroughCamera = view->addAction(QStringLiteral("Preview Through Camera"));
    PreviewThroughCamera->setCheckable(true);

    auto* frames = Frames = new QMenu(QStringLiteral("F&rames"), &window);
    window.menuBar()->insertMenu(Options, frames);
    PreviousFrame = frames->addAction(QStringLiteral("Previous Frame"));
    PreviousFrame->setShortcut(QKeySequence(Qt::Key_Left));
    FollowingFrame = frames->addAction(QStringLiteral("Following Frame"));
    FollowingFrame->setShortcut(QKeySequence(Qt::Key_Right));
    FirstFrame = frames->addAction(QStringLiteral("First Frame"));
    FirstFrame->setShortcut(QKeySequence(Qt::Key_Home));
    LastFrame = frames->addAction(QStringLiteral("Last Frame"));
    LastFrame->setShortcut(QKeySequence(Qt::Key_End));
    frames->addSeparator();
    PlayStop = frames->addAction(QStringLiteral("Play / Stop"));
    PlayStop->setShortcut(QKeySequence(Qt::Key_Space));
    NextFrame = frames->addAction(QStringLiteral("Next Frame"));
    NextFrame->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
}

// Each item reads "Undo" or "Redo" alone when the editor gives no name, and otherwise "Undo " plus
// the name. Both are disabled during playback even when the editor could undo or redo.
void TMainMenus::ShowUndoState(const TEditor& editor, bool playing)
{
    const QString undoName = editor.UndoName();
    const QString redoName = editor.RedoName();
    Undo->setText(undoName.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + undoName);
    Redo->setText(redoName.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + redoName);
    Undo->setEnabled(editor.CanUndo() && !playing);
    Redo->setEnabled(editor.CanRedo() && !playing);
}

bool TMainMenus::IsUndoOrRedoKey(const QKeyEvent* key) const
{
    const QKeySequence pressed(key->keyCombination());
    // matches() covers the platform's standard Undo and Redo bindings. The list check after it
    // also catches Redo's explicit keys. For example, where the standard Redo is only Ctrl+Y,
    // Ctrl+Shift+Z still returns true through the list.
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo))
        return true;
    const QList<QKeySequence> redoKeys = Redo->shortcuts();
    return std::find(redoKeys.begin(), redoKeys.end(), pressed) != redoKeys.end();
}
