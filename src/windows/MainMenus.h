#pragma once

class QAction;
class QKeyEvent;
class QMainWindow;
class QMenu;
class TEditor;

// The main window's menus and their actions: File, Edit, View, Frames, Options, Help, and the
// thumbnails' context menu. The window connects the actions to its commands; this room only
// makes them, with their captions, icons and keys, and shows the undo state on Edit.
struct TMainMenus {
    // Makes every menu in `window`'s menu bar.
    explicit TMainMenus(QMainWindow& window);

    // Edit › Undo and Redo name the step they act on ("Undo Move Figure"); both are off while
    // the animation plays.
    void ShowUndoState(const TEditor& editor, bool playing);
    // Whether `key` is one of the undo or redo keys.
    bool IsUndoOrRedoKey(const QKeyEvent* key) const;

    // File
    QAction* New = nullptr;
    QAction* OpenAnimation = nullptr;
    QMenu* OpenRecent = nullptr;
    QAction* Save = nullptr;
    QAction* SaveAs = nullptr;
    QAction* SaveAnimation = nullptr;
    QAction* LoadBackground = nullptr;
    QAction* LoadFigureType = nullptr;
    QAction* CreateFigureType = nullptr;
    QAction* LoadSprite = nullptr;
    QAction* LoadSound = nullptr;
    QAction* Exit = nullptr;
    // Edit
    QAction* Undo = nullptr;
    QAction* Redo = nullptr;
    // View
    QAction* ScrubSound = nullptr;
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ZoomActualSize = nullptr;
    QAction* ZoomToFit = nullptr;
    QAction* Camera = nullptr;
    QAction* ResetCamera = nullptr;
    QAction* PreviewThroughCamera = nullptr;
    // Frames
    QMenu* Frames = nullptr;
    QAction* PreviousFrame = nullptr;
    QAction* FollowingFrame = nullptr;
    QAction* FirstFrame = nullptr;
    QAction* LastFrame = nullptr;
    QAction* PlayStop = nullptr;
    QAction* NextFrame = nullptr;
    // Options and Help
    QAction* Options = nullptr;
    QAction* ViewReadMe = nullptr;
    QAction* About = nullptr;
    // The thumbnails' context menu.
    QMenu* FramePopup = nullptr;
    QAction* Insert = nullptr;
    QAction* DeleteFrame = nullptr;
    QAction* InsertInBetweens = nullptr;

private:
    void CreateFileMenu(QMainWindow& window);
    void CreateEditMenu(QMainWindow& window);
    void CreateViewMenus(QMainWindow& window);
    void CreateHelpMenu(QMainWindow& window);
};
