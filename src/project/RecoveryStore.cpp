#include "project/RecoveryStore.h"

#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "project/RecoveryFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

namespace {

const QString Extension = QStringLiteral(".krec");

}  // namespace

QString TRecoveryStore::LockPathFor(const QString& recoveryPath)
{
    QString path = recoveryPath;
    if (path.endsWith(Extension))
        path.chop(Extension.size());
    return path + QStringLiteral(".lock");
}

TRecoveryStore::TRecoveryStore(const QString& folderPath)
    : folder(folderPath), writeFailed(std::make_shared<std::atomic<bool>>(false))
{
    QDir().mkpath(folder);
    // The process id and the start time tell runs apart, also after a process id is reused;
    // the count tells apart stores made in the same millisecond by one process.
    static std::atomic<int> storesMade{0};
    const QString name = QStringLiteral("%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(storesMade++);
    ownPath = QDir(folder).filePath(name + Extension);
    ownLock = std::make_unique<QLockFile>(LockPathFor(ownPath));
    ownLock->setStaleLockTime(0);
    ownLock->tryLock(0);
    writer.setMaxThreadCount(1);
}

TRecoveryStore::~TRecoveryStore() { WaitForWrites(); }

void TRecoveryStore::Write(QByteArray data, std::vector<TByteRange> stored)
{
    // A write that has not started yet is out of date.
    writer.clear();
    writer.start([data = std::move(data), stored = std::move(stored), path = ownPath, failed = writeFailed] {
        try {
            WriteFileAtomically(path, RecoveryFileBytes(data, stored));
            failed->store(false);
        } catch (const KeltoError&) {
            failed->store(true);
        }
    });
}

void TRecoveryStore::WaitForWrites() { writer.waitForDone(); }

void TRecoveryStore::Remove()
{
    // A write still waiting would bring the file back.
    writer.clear();
    writer.waitForDone();
    QFile::remove(ownPath);
}

bool TRecoveryStore::LastWriteFailed() const { return writeFailed->load(); }

QStringList TRecoveryStore::Leftovers()
{
    const QFileInfoList files = QDir(folder).entryInfoList(QStringList{QStringLiteral("*") + Extension}, QDir::Files,
                                                           QDir::Time);
    QStringList found;
    for (const QFileInfo& file : files) {
        const QString path = file.absoluteFilePath();
        if (QFileInfo(path) == QFileInfo(ownPath))
            continue;
        if (leftoverLocks.count(path)) {
            found << path;
            continue;
        }
        // A lock held by a running editor cannot be taken; one left by a run that has gone
        // is stale and taken over at once.
        auto lock = std::make_unique<QLockFile>(LockPathFor(path));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        leftoverLocks[path] = std::move(lock);
        found << path;
    }
    return found;
}

void TRecoveryStore::Discard(const QString& path)
{
    QFile::remove(path);
    leftoverLocks.erase(path);  // unlocks and removes the lock file
}
