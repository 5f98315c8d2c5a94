#pragma once

#include "editor/Editor.h"

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QMenu;
class QScrollArea;
class QTimer;
class QWidget;
class TTimelineStrip;

// The main window's commands on the timeline's selected frames and on the current figure
// across frames: their actions in the Frames menu and the thumbnails' context menu, their
// keys, and the timeline's clicks, drags and scrubs wired to the editor.
//
// One rule decides where a key goes: the frame keys (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+D,
// Delete) act on the selected frames while the timeline has the keyboard focus (a click on a
// thumbnail gives it); Ctrl+C and Ctrl+V copy and paste the current figure while the canvas has
// it. A command that cannot be done now is disabled, its hint saying why.
class TTimelineCommands : public QObject {
    Q_OBJECT
public:
    using TRunner = std::function<void(const std::function<void()>&)>;

    struct TPlaces {
        QMenu* Frames = nullptr;
        QMenu* Popup = nullptr;
        TTimelineStrip* Strip = nullptr;
        QScrollArea* StripBox = nullptr;
        QWidget* Canvas = nullptr;
        QTimer* PlayTimer = nullptr;
    };
    TTimelineCommands(TEditor& editor, const TPlaces& places, TRunner run);

    // Enables each command by whether it can run now; during playback the strip keeps the
    // frame playing in view.
    void Update();

    // Frames
    QAction* SelectAll = nullptr;
    QAction* Copy = nullptr;
    QAction* Cut = nullptr;
    QAction* Paste = nullptr;
    QAction* Duplicate = nullptr;
    QAction* Delete = nullptr;
    QAction* Reverse = nullptr;
    QAction* InsertFrame = nullptr;
    QAction* PlaySelection = nullptr;
    // The current figure
    QAction* CopyFigure = nullptr;
    QAction* PasteFigure = nullptr;
    QAction* PasteFigureToFollowing = nullptr;
    QAction* CopyPoseToFollowing = nullptr;

private:
    void CreateFrameActions();
    void CreateFigureActions();
    // Actions in the Frames menu, each running its editor command through the window and enabled
    // while the editor can run its kind; a key works while `keyOwner` has the focus.
    struct TCommandItem {
        QAction** Slot;
        const char* Caption;
        const char* Tip;
        TEditor::TFrameCommand Kind;
        void (TEditor::*Command)();
        QKeySequence Key;
    };
    void AddCommands(QWidget* keyOwner, std::initializer_list<TCommandItem> items);
    // The key works only while `owner` (or a child of it) has the focus; the hint names both.
    static void KeyFor(QAction* action, const QKeySequence& key, QWidget* owner);
    static void Describe(QAction* action, const QString& tip);
    void ConnectStrip();
    void KeepPlayingFrameInView();

    TEditor& editor;
    TPlaces places;
    TRunner run;
    struct TGuarded {
        QAction* Action;
        TEditor::TFrameCommand Kind;
    };
    std::vector<TGuarded> guarded;
};
