/*
 * Creates the timeline's frame and figure commands in the Frames menu and the strip's popup, and
 * connects the strip's signals. Keys are scoped to either the strip or the canvas, and every
 * editor call goes through `run`. AddCommands keeps each command with its kind in `guarded`.
 * Update enables each one from the editor's refusal for that kind and from the playing state, and
 * it runs again whenever the clipboard changes.
 */
#include "windows/TimelineCommands.h"

#include "windows/TimelineStrip.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

#include <utility>

TTimelineCommands::TTimelineCommands(TEditor& editor, const TPlaces& places, TRunner run)
    : editor(editor), places(places), run(std::move(run))
{
    // Lets the tooltips, which Update turns into refusal reasons, show inside the menus.
    places.Frames->setToolTipsVisible(true);
    places.Popup->setToolTipsVisible(true);
    CreateFrameActions();
    CreateFigureActions();
    ConnectStrip();
    // Paste follows what the clipboard holds, whichever program put it there.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TTimelineCommands::Update);
}

void TTimelineCommands::KeyFor(QAction* action, const QKeySequence& key, QWidget* owner)
{
    action->setShortcut(key);
    // The key is scoped to the owner and its children, so Ctrl+C copies frames with the timeline
    // focused and copies the figure with the canvas focused. The action must be added to the owner
    // for the key to work there.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(action);
    const QString where = owner->inherits("TTimelineStrip") ? QStringLiteral("timeline") : QStringLiteral("canvas");
    // This reads the status tip, so Describe must have run first. For example, "copy the selected
    // frames" becomes "copy the selected frames (Ctrl+C, timeline focused)".
    Describe(action, QStringLiteral("%1 (%2, %3 focused)")
                         .arg(action->statusTip(), key.toString(QKeySequence::NativeText), where));
}

void TTimelineCommands::Describe(QAction* action, const QString& tip)
{
    // The hint when the command can run; Update shows the reason in its place when it cannot.
    action->setStatusTip(tip);
    // The status tip keeps the hint, and Update copies it back into the tooltip once a refusal
    // clears.
    action->setToolTip(tip);
}

void TTimelineCommands::AddCommands(QWidget* keyOwner, std::initializer_list<TCommandItem> items)
{
    for (const TCommandItem& item : items) {
        QAction* action = places.Frames->addAction(QString::fromUtf8(item.Caption));
        Describe(action, QString::fromUtf8(item.Tip));
        if (!item.Key.isEmpty())
            KeyFor(action, item.Key, keyOwner);
        // The member pointer is copied into the lambda, because the initializer list lives only
        // for this call.
        connect(action, &QAction::triggered, this, [this, command = item.Command] {
            TEditor& target = editor;
            run([&target, command] { (target.*command)(); });
        });
        // Each action is registered for Update and stored in the member its item names, such as
        // Copy.
        guarded.push_back({action, item.Kind});
        *item.Slot = action;
    }
}

void TTimelineCommands::CreateFrameActions()
{
    using C = TEditor::TFrameCommand;
    QMenu* menu = places.Frames;
    PlaySelection = menu->addAction(QStringLiteral("Play Selection"));
    Describe(PlaySelection, QStringLiteral("play the selected frames over and over"));
    connect(PlaySelection, &QAction::triggered, this, [this] {
        run([this] { editor.PlaySelection(); });
        // The timer starts only if the editor actually entered playback. It ticks every
        // FrameRate() milliseconds.
        if (editor.Playing())
            places.PlayTimer->start(editor.FrameRate());
    });

    menu->addSection(QStringLiteral("Selected Frames (keys: timeline focused)"));
    SelectAll = menu->addAction(QStringLiteral("Select All Frames"));
    Describe(SelectAll, QStringLiteral("select every frame"));
    // Select All is not a guarded command; Update gives it its own rule, which needs at least one
    // frame.
    KeyFor(SelectAll, QKeySequence(Qt::CTRL | Qt::Key_A), places.Strip);
    connect(SelectAll, &QAction::triggered, this, [this] { run([this] { editor.SelectAllFrames(); }); });
    AddCommands(places.Strip,
                {{&Copy, "Copy Frames", "copy the selected frames", C::CopyFrames, &TEditor::CopyFrames,
                  QKeySequence(Qt::CTRL | Qt::Key_C)},
                 {&Cut, "Cut Frames", "copy the selected frames and delete them", C::CutFrames, &TEditor::CutFrames,
                  QKeySequence(Qt::CTRL | Qt::Key_X)},
                 {&Paste, "Paste Frames", "paste the copied frames after the edited one", C::PasteFrames,
                  &TEditor::PasteFrames, QKeySequence(Qt::CTRL | Qt::Key_V)},
                 {&Duplicate, "Duplicate Frames", "copy the selected frames to right after them", C::DuplicateFrames,
                  &TEditor::DuplicateFrames, QKeySequence(Qt::CTRL | Qt::Key_D)},
                 {&Delete, "Delete Frames", "delete the selected frames", C::DeleteFrames, &TEditor::DeleteFrames,
                  QKeySequence(Qt::Key_Delete)},
                 {&Reverse, "Reverse Frames", "put the selected frames in the opposite order", C::ReverseFrames,
                  &TEditor::ReverseFrames, QKeySequence()}});

    // Insert as the context menu does it, before the edited frame.
    InsertFrame = menu->addAction(QStringLiteral("Insert Frame"));
    InsertFrame->setShortcut(QKeySequence(Qt::Key_Insert));
    // This key is not set through KeyFor, so the tip names it here.
    Describe(InsertFrame, QStringLiteral("put a copy of the frame before the edited one in its place (%1)")
                              .arg(InsertFrame->shortcut().toString(QKeySequence::NativeText)));
    connect(InsertFrame, &QAction::triggered, this, [this] {
        run([this] {
            editor.FramePopup(editor.EditedFrame());
            editor.InsertFrame();
        });
    });

    places.Popup->addSeparator();
    // The popup shares these same action objects, so keys, enabled state and tips match in both
    // places.
    places.Popup->addActions({Copy, Cut, Paste, Duplicate, Delete, Reverse, PlaySelection});
}

void TTimelineCommands::CreateFigureActions()
{
    using C = TEditor::TFrameCommand;
    places.Frames->addSection(QStringLiteral("Current Figure (keys: canvas focused)"));
    // These use the same keys as the frame commands, and focus decides which one fires.
    AddCommands(places.Canvas,
                {{&CopyFigure, "Copy Figure", "copy the current figure", C::CopyFigure, &TEditor::CopyFigure,
                  QKeySequence(Qt::CTRL | Qt::Key_C)},
                 {&PasteFigure, "Paste Figure", "paste the copied figure into this frame at the same place, on top",
                  C::PasteFigure, &TEditor::PasteFigure, QKeySequence(Qt::CTRL | Qt::Key_V)},
                 {&PasteFigureToFollowing, "Paste to following frames...",
                  "paste the copied figure, as posed, into the next frames", C::PasteFigureToFollowing,
                  &TEditor::PasteFigureToFollowingFrames, QKeySequence()},
                 {&CopyPoseToFollowing, "Copy pose to following frames",
                  "give the current figure's pose to the same figure in the next frames", C::CopyPoseToFollowing,
                  &TEditor::CopyPoseToFollowingFrames, QKeySequence()}});
}

void TTimelineCommands::ConnectStrip()
{
    TTimelineStrip* strip = places.Strip;
    connect(strip, &TTimelineStrip::ShiftClicked, this,
            [this](int frame) { run([this, frame] { editor.ExtendSelectionTo(frame); }); });
    connect(strip, &TTimelineStrip::CtrlClicked, this,
            [this](int frame) { run([this, frame] { editor.ToggleFrameSelection(frame); }); });
    connect(strip, &TTimelineStrip::DragStarted, this, [this](int frame) {
        // A drag from a frame outside the selection takes that frame alone, as a click would.
        if (!editor.Selection().Contains(frame))
            run([this, frame] { editor.FrameClick(frame); });
    });
    connect(strip, &TTimelineStrip::Dropped, this,
            [this](int place) { run([this, place] { editor.MoveFramesBefore(place); }); });
    connect(strip, &TTimelineStrip::ScrubbedTo, this,
            [this](int frame) { run([this, frame] { editor.ScrubTo(frame); }); });
    connect(strip, &TTimelineStrip::ScrubEnded, this, [this] { run([this] { editor.EndScrub(); }); });
}

void TTimelineCommands::Update()
{
    const bool playing = editor.Playing();
    for (const TGuarded& command : guarded) {
        const QString refusal = editor.FrameCommandRefusal(command.Kind);
        // A command is disabled while playing or whenever the editor gives a reason. That reason,
        // if any, becomes the tooltip.
        command.Action->setEnabled(!playing && refusal.isEmpty());
        command.Action->setToolTip(refusal.isEmpty() ? command.Action->statusTip() : refusal);
    }
    SelectAll->setEnabled(!playing && editor.FrameCount() > 0);
    InsertFrame->setEnabled(!playing && editor.EditedFrame() >= 0);
    PlaySelection->setEnabled(!playing && !editor.Selection().Empty());
    // While playing, each Update also scrolls the strip to the playing frame.
    if (playing)
        KeepPlayingFrameInView();
}

void TTimelineCommands::KeepPlayingFrameInView()
{
    const int frame = editor.PlayingFrame();
    // A frame index outside the project is skipped.
    if (frame < 0 || frame >= editor.FrameCount())
        return;
    const QRect place = editor.ThumbnailRect(frame);
    // Margins of half the thumbnail plus 10 keep the whole thumbnail and 10 columns on either side
    // in view. For example, a 60-column thumbnail centred at 200 keeps columns 160 to 240 visible.
    places.StripBox->ensureVisible(place.center().x(), place.center().y(), place.width() / 2 + 10,
                                   place.height() / 2);
}
