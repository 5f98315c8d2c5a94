#pragma once

#include "core/Compression.h"

#include <QByteArray>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <map>
#include <memory>
#include <vector>

// The recovery files of the editors running on this machine, in one folder. Each running
// editor writes only its own file, named after the editor run and guarded by a lock file held
// for as long as the run lasts, so two editors never overwrite each other's work and a file
// whose lock is free belongs to a run that ended without removing it: a crash.
//
// Writing happens on a worker thread; a newer write replaces one that has not started, and
// Remove waits for a running write, so a removed file never comes back.
class TRecoveryStore {
public:
    // The folder is made when missing; the editor passes QStandardPaths::AppDataLocation
    // with "recovery" below it.
    explicit TRecoveryStore(const QString& folder);
    // Finishes the writes asked for; the own file stays (the run did not end cleanly unless Remove
    // was called), and the lock is released.
    ~TRecoveryStore();
    TRecoveryStore(const TRecoveryStore&) = delete;
    TRecoveryStore& operator=(const TRecoveryStore&) = delete;

    const QString& Folder() const { return folder; }
    const QString& OwnPath() const { return ownPath; }

    // Compresses `data` (RecoveryData; `stored` ranges as they are) and writes it atomically to
    // the own file, off the calling thread.
    void Write(QByteArray data, std::vector<TByteRange> stored = {});
    // Waits until every write asked for has finished, the latest included.
    void WaitForWrites();
    // Removes the own file, after any write in progress; a write not yet started is dropped.
    void Remove();
    // Whether the last write failed (the disk is full, the folder went away).
    bool LastWriteFailed() const;

    // Recovery files of runs that are no longer running, newest first. Each is locked for this
    // run until it is discarded, so two editors started together do not both offer it.
    QStringList Leftovers();
    // Deletes a leftover file and its lock.
    void Discard(const QString& path);

    static QString LockPathFor(const QString& recoveryPath);

private:
    QString folder;
    QString ownPath;
    std::unique_ptr<QLockFile> ownLock;
    std::map<QString, std::unique_ptr<QLockFile>> leftoverLocks;
    QThreadPool writer;
    std::shared_ptr<std::atomic<bool>> writeFailed;
};
