/*
 * Drives the recovery file from the editor's changes. EditorChanged notices a new history revision
 * or frame rate and records when the burst of edits began and last moved. Schedule then arms a
 * single-shot timer whose timeout calls WriteNow. WriteNow builds the content on this thread and
 * hands it to the store; a refusal keeps the old file and is told once. OfferRecovery restores at
 * most one leftover through the editor and deletes it only after this run's own file is written.
 */
#include "editor/Autosave.h"

#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "editor/Editor.h"
#include "editor/Interaction.h"
#include "project/RecoveryFile.h"
#include "project/RecoveryStore.h"

#include <algorithm>
#include <utility>

TAutosave::TAutosave(TEditor& editor, TRecoveryStore& store, QObject* parent)
    : QObject(parent), editor(editor), store(store)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [this] { WriteNow(); });
    clock.start();
    // Taken now, so that an EditorChanged call right after construction does nothing unless
    // something really changed.
    seenRevision = editor.History().Revision();
    seenFrameRate = editor.FrameRate();
}

void TAutosave::SetTimes(int quiet, int minInterval, int maxWait)
{
    quietMs = quiet;
    minIntervalMs = minInterval;
    maxWaitMs = maxWait;
}

void TAutosave::EditorChanged()
{
    // The speed bar is no step of the history but is saved with the project.
    const quint64 revision = editor.History().Revision();
    if (revision == seenRevision && editor.FrameRate() == seenFrameRate)
        return;
    seenRevision = revision;
    seenFrameRate = editor.FrameRate();
    if (editor.NothingToRecover()) {
        // Nothing is left that a crash could lose.
        timer.stop();
        firstEdit = -1;
        if (fileWritten) {
            store.Remove();
            fileWritten = false;
        }
        return;
    }
    const qint64 now = clock.elapsed();
    // Only the first edit of a burst sets firstEdit, so MaxWaitMs counts from the burst's start
    // however long it goes on.
    if (firstEdit < 0)
        firstEdit = now;
    lastEdit = now;
    Schedule();
}

void TAutosave::Schedule()
{
    // With the default times, a write at 1000 and edits at 5000 and 6000 give burstOver =
    // min(8000, 35000) = 8000 and due = max(8000, 31000) = 31000. The timer then starts with 25000
    // ms left, replacing any earlier due time.
    const qint64 burstOver = std::min(lastEdit + quietMs, firstEdit + maxWaitMs);
    const qint64 due = lastWrite < 0 ? burstOver : std::max(burstOver, lastWrite + minIntervalMs);
    timer.start(static_cast<int>(std::max<qint64>(0, due - clock.elapsed())));
}

void TAutosave::WriteNow()
{
    timer.stop();
    firstEdit = -1;
    if (editor.NothingToRecover())
        return;
    TRecoveryContent content;
    try {
        content = RecoveryContent(editor.Project(), editor.RecoveryEdit());
    } catch (const KeltoError& e) {
        // Too large to be read again: the file written before stays. Said once, not at every
        // pause of the editing.
        lastWrite = clock.elapsed();
        if (!refusalShown)
            editor.Interaction().ShowMessage(QStringLiteral("The recovery file is not updated: %1").arg(e.Message()));
        refusalShown = true;
        return;
    }
    refusalShown = false;
    store.Write(std::move(content.Bytes), std::move(content.Stored));
    fileWritten = true;
    lastWrite = clock.elapsed();
}

void OfferRecovery(TEditor& editor, TRecoveryStore& store, TAutosave& autosave)
{
    TInteraction& ui = editor.Interaction();
    for (const QString& path : store.Leftovers()) {
        // Declining deletes the file at once, and the loop moves on to the next one.
        if (!ui.AskYesNo(RestoreQuestion, TInteraction::TQuestionKind::Warning)) {
            store.Discard(path);
            continue;
        }
        try {
            editor.RestoreRecovered(ReadRecoveryFile(ReadWholeFile(path), editor.Project().FrameRate));
        } catch (const KeltoError&) {
            store.Discard(path);
            ui.ShowMessage(DamagedRecoveryReport);
            continue;
        }
        // The restored work is safe in this run's own file before the old one goes.
        autosave.EditorChanged();
        autosave.WriteNow();
        store.WaitForWrites();
        // If this run's write failed, the old file stays. Either way, the return leaves any later
        // leftovers neither offered nor deleted.
        if (!store.LastWriteFailed())
            store.Discard(path);
        return;
    }
}
