#include "core/FileIO.h"

#include "core/KeltoError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void ThrowWriteError(const QString& path, const QString& cause)
{
    throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), cause));
}

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes `left` bytes from `next` to the descriptor. QFileDevice reports a short write (full disk, file
// size limit) as "Unknown error", so the data goes through write(2) and the cause is taken
// from errno. Returns 0 or the error number.
int WriteAll(int fd, const char* next, qint64 left)
{
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return ENOSPC;
        next += written;
        left -= written;
    }
    return 0;
}

}  // namespace

void OpenWholeFile(QFile& file, const QString& path, qsizetype maxSize)
{
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeltoError(QStringLiteral("cannot open %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    if (file.size() > maxSize)
        throw KeltoError(QStringLiteral("%1 is too large to be read").arg(QFileInfo(path).fileName()));
}

void CheckWholeFileRead(const QFile& file, const QString& path)
{
    if (file.error() != QFileDevice::NoError)
        throw KeltoError(QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
}

QByteArray ReadWholeFile(const QString& path, qsizetype maxSize)
{
    QFile file;
    OpenWholeFile(file, path, maxSize);
    QByteArray data = file.readAll();
    CheckWholeFileRead(file, path);
    return data;
}

void WriteFileAtomically(const QString& path, const QByteArray& data)
{
    TAtomicFile file(path);
    file.Open();
    file.write(data);
    file.Commit();
}

TAtomicFile::TAtomicFile(const QString& path) : path(path), file(path) {}

void TAtomicFile::Open()
{
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowWriteError(path, file.errorString());
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 TAtomicFile::readData(char*, qint64) { return -1; }

qint64 TAtomicFile::writeData(const char* data, qint64 size)
{
    if (writeError != 0)
        return -1;
    // Small pieces are gathered, so a writer of many short blocks costs few system calls.
    if (pending.size() + size > BufferSize)
        Flush();
    if (size >= BufferSize)
        writeError = WriteAll(file.handle(), data, size);
    else
        pending.append(data, size);
    return writeError == 0 ? size : -1;
}

void TAtomicFile::Flush()
{
    if (writeError == 0 && !pending.isEmpty())
        writeError = WriteAll(file.handle(), pending.constData(), pending.size());
    pending.clear();
}

void TAtomicFile::Commit()
{
    Flush();
    // Some file systems only report a full disk when the data reaches it.
    if (writeError == 0 && ::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        writeError = errno;
    close();
    if (writeError != 0) {
        file.cancelWriting();
        ThrowWriteError(path, SystemError(writeError));
    }
    if (!file.commit())
        ThrowWriteError(path, file.errorString());
}
