/*
 * Wires the sound commands of the menus and the sound row to the editor, and owns the sound output
 * the editor plays through. Editor commands go through `run`. The clip menu is rebuilt on each
 * right-click, and the row's width and offset follow the timeline's scroll area.
 */
#include "windows/SoundControls.h"

#include "editor/Editor.h"
#include "windows/MainMenus.h"
#include "windows/MainPanels.h"
#include "windows/QtSoundOutput.h"
#include "windows/SoundRow.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

TSoundControls::TSoundControls(TEditor& editor, TMainMenus& menus, TMainPanels& panels, TRun run, QObject* parent)
    : QObject(parent), editor(editor), panels(panels), run(std::move(run)), output(std::make_unique<TQtSoundOutput>())
{
    // The editor holds only a raw pointer to the output owned here. The destructor clears that
    // pointer before `output` is destroyed.
    editor.SetSoundOutput(output.get());
    connect(menus.LoadSound, &QAction::triggered, this, [this] { this->run([this] { this->editor.LoadSound(); }); });
    connect(menus.ScrubSound, &QAction::toggled, this, [this](bool on) { this->editor.SetScrubSound(on); });
    connect(panels.SoundRow, &TSoundRow::MoveRequested, this,
            [this](int clip, int frame) { this->run([this, clip, frame] { this->editor.MoveSound(clip, frame); }); });
    connect(panels.SoundRow, &TSoundRow::PopupRequested, this, &TSoundControls::ShowClipMenu);
    connect(panels.TimelineBox->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowTimeline(); });
}

TSoundControls::~TSoundControls() { editor.SetSoundOutput(nullptr); }

void TSoundControls::FollowTimeline()
{
    QScrollArea* box = panels.TimelineBox;
    panels.SoundRow->resize(box->width(), panels.SoundRow->height());
    // Strip column = row column + scroll position - where the strip's viewport begins.
    panels.SoundRow->SetOffset(box->horizontalScrollBar()->value() - box->viewport()->x());
}

void TSoundControls::ShowClipMenu(int clip, QPoint globalPos)
{
    // The index comes from the row's hit test. An index that no longer exists in the project is
    // ignored.
    if (clip < 0 || clip >= int(editor.Project().Sounds.size()))
        return;
    // Only one menu exists at a time: the previous one is deleted before a new one takes its
    // place.
    delete clipMenu;
    clipMenu = new QMenu(panels.SoundRow);
    clipMenu->addAction(QStringLiteral("Remove"), this, [this, clip] { run([this, clip] { editor.RemoveSound(clip); }); });
    clipMenu->addAction(QStringLiteral("Volume..."), this, [this, clip] { AskVolume(clip); });
    QAction* mute = clipMenu->addAction(QStringLiteral("Mute"));
    mute->setCheckable(true);
    mute->setChecked(editor.Project().Sounds[size_t(clip)].Muted);
    connect(mute, &QAction::triggered, this,
            [this, clip](bool checked) { run([this, clip, checked] { editor.SetSoundMuted(clip, checked); }); });
    clipMenu->popup(globalPos);
}

void TSoundControls::AskVolume(int clip)
{
    run([this, clip] {
        // The index is checked again inside `run`, because the clip list may have changed since
        // the menu was shown. The lower bound was already checked in ShowClipMenu.
        if (clip >= int(editor.Project().Sounds.size()))
            return;
        const std::optional<QString> answer = editor.Interaction().PromptText(
            QStringLiteral("Volume"), QStringLiteral("Volume of \"%1\" in percent (0 to %2):")
                                          .arg(editor.Project().Sounds[size_t(clip)].Name)
                                          .arg(MaxSoundVolume),
            QString::number(editor.Project().Sounds[size_t(clip)].Volume));
        if (!answer)
            return;
        bool ok = false;
        // Spaces and percent signs are stripped, so " 80 % " is read as 80. An empty or
        // non-numeric answer fails toInt.
        const int volume = answer->trimmed().remove(QLatin1Char('%')).trimmed().toInt(&ok);
        if (!ok || volume < 0 || volume > MaxSoundVolume) {
            editor.Interaction().ShowMessage(QStringLiteral("the volume must be a whole number from 0 to %1").arg(MaxSoundVolume));
            return;
        }
        editor.SetSoundVolume(clip, volume);
    });
}
