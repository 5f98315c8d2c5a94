#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

// Whole-file reading and atomic writing. Both throw KeltoError with a message that names the file.

// Reads the whole file; a file larger than `maxSize` is refused before it is read.
QByteArray ReadWholeFile(const QString& path, qsizetype maxSize = qsizetype(1) << 30);
// For readers that take a file a piece at a time: opens it as ReadWholeFile does, with the same
// refusals, and afterwards tells a failed read with the same message.
void OpenWholeFile(QFile& file, const QString& path, qsizetype maxSize = qsizetype(1) << 30);
void CheckWholeFileRead(const QFile& file, const QString& path);

// Writes `data` beside the target and renames it over the target, so a failed write never
// leaves a half-written file or destroys the previous one.
void WriteFileAtomically(const QString& path, const QByteArray& data);

// A file written piece by piece beside its target and renamed over it by Commit, for writers
// that stream (the GIF export). Unlike QSaveFile, whose failed writes read "Unknown error",
// a failed write keeps the system's cause ("No space left on device") for Commit to report.
// Destroyed without Commit, it leaves the target untouched and removes what it wrote.
class TAtomicFile : public QIODevice {
public:
    explicit TAtomicFile(const QString& path);

    // Opens the file beside the target for writing. Throws KeltoError naming the cause.
    void Open();
    // Writes everything to the disk and renames it over the target. Throws KeltoError naming
    // the cause of the first failed write, or of the failed rename.
    void Commit();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    static constexpr qint64 BufferSize = 64 * 1024;
    void Flush();

    QString path;
    QSaveFile file;
    QByteArray pending;
    int writeError = 0;
};
