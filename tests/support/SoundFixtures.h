#pragma once

// Sounds made for the tests by the ffmpeg tool from an expression of the sample number n (or
// the time t) at 48 kHz: a click at a known sample, a sine burst, a constant level.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// `left` and `right` are aevalsrc expressions; `suffix` picks the container (".wav", ".mp3",
// ".ogg", ".opus", ".flac", ".m4a"), `codec` the encoder options. Fails the test when ffmpeg
// does.
inline QByteArray MakeSound(const QString& left, const QString& right, double seconds, const QString& suffix,
                            const QStringList& codec = {}, int rate = 48000)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sound") + suffix);
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-f"),           QStringLiteral("lavfi"),    QStringLiteral("-i"),
                     QStringLiteral("aevalsrc=exprs=%1|%2:s=%3:d=%4").arg(left, right).arg(rate).arg(seconds)};
    args << codec << QStringLiteral("-y") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    const bool done = ffmpeg.waitForFinished(60000);
    EXPECT_TRUE(done && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A 16-bit stereo WAV at 48 kHz holding the same expression in both channels.
inline QByteArray MakeWav(const QString& expression, double seconds)
{
    return MakeSound(expression, expression, seconds, QStringLiteral(".wav"));
}

// A short loud click of 48 samples at sample `at` of a WAV of `seconds` seconds, silent elsewhere.
inline QString ClickAt(int64_t at) { return QStringLiteral("if(between(n\\,%1\\,%2)\\,0.9\\,0)").arg(at).arg(at + 47); }
