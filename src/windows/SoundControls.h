#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class TEditor;
class TQtSoundOutput;
struct TMainMenus;
struct TMainPanels;

// The main window's sound: File › "Load Sound...", View › "Scrub Sound", the sound row under
// the timeline with its context menu (Remove, Volume..., Mute), and the sound output the
// editor plays through. Commands run through the window's `run`, which reports errors and
// brings the controls in line.
class TSoundControls : public QObject {
public:
    using TRun = std::function<void(const std::function<void()>&)>;

    TSoundControls(TEditor& editor, TMainMenus& menus, TMainPanels& panels, TRun run, QObject* parent);
    ~TSoundControls() override;

    // The row follows the timeline's scroll position and width.
    void FollowTimeline();

private:
    void ShowClipMenu(int clip, QPoint globalPos);
    void AskVolume(int clip);

    TEditor& editor;
    TMainPanels& panels;
    TRun run;
    std::unique_ptr<TQtSoundOutput> output;
    QMenu* clipMenu = nullptr;
};
