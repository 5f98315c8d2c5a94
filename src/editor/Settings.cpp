/*
 * Wraps one QSettings object in INI format, kept either in the user's own location or in a given
 * file. Every typed read checks the stored value and returns the caller's fallback when the value
 * is missing or unusable.
 */
#include "editor/Settings.h"

TSettings::TSettings()
    : settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                           QStringLiteral("Kelto"), QStringLiteral("Kelto")))
{
}

TSettings::TSettings(const QString& path)
    : settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

int TSettings::Int(const QString& key, int fallback, int min, int max) const
{
    bool ok = false;
    // A missing or non-numeric value fails toInt. With the range 1..100, a stored "250" also gives
    // the fallback.
    const int value = settings->value(key).toInt(&ok);
    if (!ok || value < min || value > max)
        return fallback;
    return value;
}

bool TSettings::Bool(const QString& key, bool fallback) const
{
    const QVariant value = settings->value(key);
    if (!value.isValid())
        return fallback;
    // Accepts true/false or 1/0 in any case, with surrounding spaces. Any other text, such as
    // "yes", gives the fallback.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

QString TSettings::String(const QString& key, const QString& fallback) const
{
    const QVariant value = settings->value(key);
    // Only a missing key gives the fallback; a key stored with an empty value comes back empty.
    return value.isValid() ? value.toString() : fallback;
}

QStringList TSettings::StringList(const QString& key) const
{
    // A missing key gives an empty list.
    return settings->value(key).toStringList();
}

QByteArray TSettings::Bytes(const QString& key) const
{
    return settings->value(key).toByteArray();
}

void TSettings::Set(const QString& key, const QVariant& value)
{
    settings->setValue(key, value);
}

void TSettings::Remove(const QString& key)
{
    settings->remove(key);
}

void TSettings::Sync()
{
    settings->sync();
}
