#include "core/FileIO.h"

#include "core/KeltoError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw KeltoError(QStringLiteral("cannot write %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
}
