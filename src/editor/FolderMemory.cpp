/*
 * Each dialog's filter is reduced to a settings key. A stored folder that still exists replaces
 * the caller's starting folder, and once the user picks a file its folder is stored under the same
 * key.
 */
#include "editor/FolderMemory.h"

#include "editor/Settings.h"

#include <QDir>
#include <QFileInfo>

// Only the pattern section is used. For example, "Pictures (*.png)|*.png;*.jpg" gives "png_jpg"
// and the key "Folders/png_jpg". A filter with no '|' or no letters gives "Folders/any".
QString TFolderMemory::KeyFor(const QString& filter)
{
    // "Description (*.a)|*.a;*.b|...": the pattern of the first pair names the kind.
    const QString pattern = filter.section(QLatin1Char('|'), 1, 1);
    QString key;
    for (const QChar c : pattern)
        if (c.isLetterOrNumber())
            key += c.toLower();
        else if (c == QLatin1Char(';'))
            key += QLatin1Char('_');
    return QStringLiteral("Folders/") + (key.isEmpty() ? QStringLiteral("any") : key);
}

QString TFolderMemory::StartFolder(const QString& filter, const QString& fallback) const
{
    const QString folder = settings.String(KeyFor(filter));
    // A folder that was removed since it was stored falls back to the caller's folder.
    return !folder.isEmpty() && QDir(folder).exists() ? folder : fallback;
}

void TFolderMemory::Remember(const QString& filter, const QString& chosenPath)
{
    settings.Set(KeyFor(filter), QFileInfo(chosenPath).absolutePath());
}

std::optional<QString> TFolderMemory::OpenFile(const TOpenRequest& request)
{
    TOpenRequest started = request;
    started.InitialFolder = StartFolder(request.Filter, request.InitialFolder);
    std::optional<QString> path = inner.OpenFile(started);
    if (path)
        Remember(request.Filter, *path);
    return path;
}

QStringList TFolderMemory::OpenFiles(const TOpenRequest& request)
{
    TOpenRequest started = request;
    started.InitialFolder = StartFolder(request.Filter, request.InitialFolder);
    QStringList paths = inner.OpenFiles(started);
    // With several files chosen, the folder of the first one is remembered.
    if (!paths.isEmpty())
        Remember(request.Filter, paths.first());
    return paths;
}

std::optional<TInteraction::TSaveAnswer> TFolderMemory::SaveFile(const TSaveRequest& request)
{
    // A kind of its own is kept as the filter of a made-up pattern.
    const QString kind = request.FolderKind.isEmpty() ? request.Filter : QStringLiteral("|") + request.FolderKind;
    TSaveRequest started = request;
    started.InitialFolder = StartFolder(kind, request.InitialFolder);
    std::optional<TSaveAnswer> answer = inner.SaveFile(started);
    if (answer)
        Remember(kind, answer->Path);
    return answer;
}
