#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// What outlives a run (onion skin, recent files, last folders, window geometry, export
// options), over QSettings. The application reads and writes the user's own settings; tests
// point an object at a file of their own so they never touch the user's.
//
// Every read takes a fallback and, for numbers, a range: a settings file edited by hand or
// written by another version never hands the editor a value it cannot use.
class TSettings {
public:
    // The user's settings of this application (QSettings' native place for "Kelto").
    TSettings();
    // Settings kept in the INI file `path` (tests).
    explicit TSettings(const QString& path);

    int Int(const QString& key, int fallback, int min, int max) const;
    bool Bool(const QString& key, bool fallback) const;
    QString String(const QString& key, const QString& fallback = {}) const;
    QStringList StringList(const QString& key) const;
    QByteArray Bytes(const QString& key) const;

    void Set(const QString& key, const QVariant& value);
    void Remove(const QString& key);
    // Writes pending changes to storage now (QSettings also does so on its own).
    void Sync();

private:
    std::unique_ptr<QSettings> settings;
};
