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

// Writes all of `data` to the descriptor. QFileDevice reports a short write (full disk, file
// size limit) as "Unknown error", so the data goes through write(2) and the cause is taken
// from errno. Returns 0 or the error number.
int WriteAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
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
    // Some file systems only report a full disk when the data reaches it.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS ? 0 : errno;
}

}  // namespace

QByteArray ReadWholeFile(const QString& path, qsizetype maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KeltoError(QStringLiteral("cannot open %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    if (file.size() > maxSize)
        throw KeltoError(QStringLiteral("%1 is too large to be read").arg(QFileInfo(path).fileName()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw KeltoError(QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    return data;
}

void WriteFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowWriteError(path, file.errorString());
    if (const int error = WriteAll(file.handle(), data)) {
        file.cancelWriting();
        ThrowWriteError(path, SystemError(error));
    }
    if (!file.commit())
        ThrowWriteError(path, file.errorString());
}
