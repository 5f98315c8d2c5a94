#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class TEditor;
class TRecoveryStore;

// Keeps a recovery file of the open project while it has unsaved changes. A burst of edits is
// written once it has paused (QuietMs without an edit), or after MaxWaitMs of edits without a
// pause, but never sooner than MinIntervalMs after the last write. The content is made on the
// user-interface thread in a few milliseconds; compressing and writing it happens on the
// store's worker thread. With nothing left unsaved (saved, New, Open, undone back to the save)
// the file is removed.
class TAutosave : public QObject {
public:
    static constexpr int QuietMs = 2000;
    static constexpr int MinIntervalMs = 30000;
    static constexpr int MaxWaitMs = 30000;

    TAutosave(TEditor& editor, TRecoveryStore& store, QObject* parent = nullptr);

    // Tests shorten the waits.
    void SetTimes(int quietMs, int minIntervalMs, int maxWaitMs);
    // The window calls this after every command; it is cheap when nothing changed.
    void EditorChanged();
    // Writes the recovery file of the project as it is now. A project too large for a recovery
    // file the editor could read again is not written (the file written before stays); the
    // user is told once, until a write goes through again.
    void WriteNow();
    bool Pending() const { return timer.isActive(); }
    // Milliseconds until the pending write; -1 when none is pending.
    int RemainingMs() const { return timer.isActive() ? timer.remainingTime() : -1; }

private:
    void Schedule();

    TEditor& editor;
    TRecoveryStore& store;
    QTimer timer;
    QElapsedTimer clock;
    quint64 seenRevision = 0;
    int seenFrameRate = 0;
    bool fileWritten = false;
    bool refusalShown = false;  // the message that the project is too large for a recovery file
    qint64 lastWrite = -1;
    qint64 firstEdit = -1;
    qint64 lastEdit = -1;
    int quietMs = QuietMs;
    int minIntervalMs = MinIntervalMs;
    int maxWaitMs = MaxWaitMs;
};

// The question on start when a run before this one ended without removing its recovery file.
inline const QString RestoreQuestion = QStringLiteral(
    "Kelto did not close properly last time. Would you like to restore the work that was not saved?");
inline const QString DamagedRecoveryReport =
    QStringLiteral("the work kept from the last run could not be read and has been removed");

// Offers the recovery files of runs that ended without removing them, newest first, until one
// is restored: Yes opens it as an unsaved project, No deletes it. A damaged file is reported
// and deleted. A restored file is deleted once this run's own recovery file holds its project.
void OfferRecovery(TEditor& editor, TRecoveryStore& store, TAutosave& autosave);
