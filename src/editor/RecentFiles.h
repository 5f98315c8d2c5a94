#pragma once

#include <QString>
#include <QStringList>

class TSettings;

// The projects opened or saved last, newest first, kept in the settings so that File › "Open
// Recent" lists them in the next run too.
class TRecentFiles {
public:
    static constexpr int MaxCount = 8;

    explicit TRecentFiles(TSettings& settings) : settings(settings) {}

    // The remembered paths, newest first; at most MaxCount.
    QStringList Files() const;
    // Puts `path` first (once), dropping the oldest beyond MaxCount.
    void Add(const QString& path);
    void Remove(const QString& path);

private:
    void Store(const QStringList& files);

    TSettings& settings;
};
