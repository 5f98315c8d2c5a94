#include "export/AsideFile.h"

#include "core/KeltoError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString CannotWrite(const QString& target, const QString& reason)
{
    return QStringLiteral("cannot write %1: %2").arg(QFileInfo(target).fileName(), reason);
}

}  // namespace

TAsideFile::TAsideFile(const QString& target) : target(target)
{
    QTemporaryFile file(target + QStringLiteral(".XXXXXX.part"));
    file.setAutoRemove(false);
    if (!file.open())
        throw KeltoError(CannotWrite(target, file.errorString()));
    path = file.fileName();
    localPath = QFile::encodeName(path);
    // A temporary file is private to its owner; the finished file gets the permissions of
    // the one it replaces, or those of an ordinary new file.
    const QFileInfo existing(target);
    file.setPermissions(existing.exists() ? existing.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther);
}

TAsideFile::~TAsideFile()
{
    if (!committed)
        QFile::remove(path);
}

void TAsideFile::Commit()
{
    // rename() replaces the target in one step; QFile::rename refuses an existing target.
    if (std::rename(localPath.constData(), QFile::encodeName(target).constData()) != 0)
        throw KeltoError(CannotWrite(target, QString::fromLocal8Bit(std::strerror(errno))));
    committed = true;
}
