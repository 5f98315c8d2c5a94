/*
 * Turns a reader's refusal into a message that names the file: RefusalReason rewords only the
 * not-compressed refusal, and RefusalNamingTheFile picks one of three forms from that result.
 */
#include "core/FileRefusal.h"

#include "core/Compression.h"

#include <QFileInfo>

QString RefusalReason(const QString& what, const QString& refusal)
{
    if (refusal == NotCompressedMessage)
        return QStringLiteral("not %1 (it is not compressed data)").arg(what);
    return refusal;
}

KeltoError RefusalNamingTheFile(const QString& path, const QString& what, const KeltoError& refusal)
{
    const QString name = QFileInfo(path).fileName();
    const QString reason = RefusalReason(what, refusal.Message());
    // A reworded reason reads as a sentence about the file. An unchanged reason that already holds
    // the name is passed on as it is, so the name never appears twice.
    if (reason != refusal.Message())
        return KeltoError(QStringLiteral("%1 is %2").arg(name, reason));
    if (refusal.Message().contains(name))
        return refusal;
    return KeltoError(QStringLiteral("%1: %2").arg(name, refusal.Message()));
}
