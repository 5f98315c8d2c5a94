/*
 * Keeps the recent-project list in the settings under one key. Every call reads and cleans the
 * list afresh, and every change is written back and synced at once.
 */
#include "editor/RecentFiles.h"

#include "editor/Settings.h"

#include <QFileInfo>

namespace {

const QString RecentKey = QStringLiteral("RecentProjects");

QString Canonical(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

}  // namespace

QStringList TRecentFiles::Files() const
{
    // A hand-edited settings file may hold empty entries, repeats or more than the list keeps.
    QStringList files;
    for (const QString& path : settings.StringList(RecentKey))
        if (!path.isEmpty() && !files.contains(path) && files.size() < MaxCount)
            files << path;
    return files;
}

void TRecentFiles::Add(const QString& path)
{
    // Stored paths are absolute, so one file reached through different relative names is listed
    // once.
    const QString full = Canonical(path);
    QStringList files = Files();
    files.removeAll(full);
    files.prepend(full);
    Store(files.mid(0, MaxCount));
}

void TRecentFiles::Remove(const QString& path)
{
    QStringList files = Files();
    files.removeAll(path);
    // Both the given form and the absolute form are removed, because a hand-edited entry may hold
    // either one.
    files.removeAll(Canonical(path));
    Store(files);
}

void TRecentFiles::Store(const QStringList& files)
{
    settings.Set(RecentKey, files);
    settings.Sync();
}
