#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and atomic writing. Both throw KeltoError with a message that names the file.

// Reads the whole file; a file larger than `maxSize` is refused before it is read.
QByteArray ReadWholeFile(const QString& path, qsizetype maxSize = qsizetype(1) << 30);

// Writes `data` beside the target and renames it over the target, so a failed write never
// leaves a half-written file or destroys the previous one.
void WriteFileAtomically(const QString& path, const QByteArray& data);
