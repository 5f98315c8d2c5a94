#pragma once

#include "core/Compression.h"
#include "project/Figures.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TProject;

// Recovery files: what the editor writes while a project has unsaved changes, so that the work
// survives a crash. One zlib stream of little-endian data:
//   8 bytes "KLTRECV1"
//   u32 length and UTF-8 bytes of the project's file name (empty when it has none)
//   i32 the edited stored frame (-1 for the end frame), u16 the repeat value waiting for it
//   u32 length and the bytes of the project data in the current project file format
//       (ProjectData: version byte 3 first, or 4 when the project keeps sections)
//   the edited frame as a frame record of the project file format, naming the project's types
//   the edited frame's camera record (TCamera::Save), only when it is not the default camera
inline const QString DamagedRecoveryMessage = QStringLiteral("that recovery file is damaged");

// The editor's state besides the project that a recovery file brings back.
struct TRecoveredEdit {
    QString FileName;
    int EditedFrame = -1;
    int RepeatValue = 1;
    TFigures EditedFigures;
};

struct TRecovered {
    std::unique_ptr<TProject> Project;
    TRecoveredEdit Edit;
};

// The uncompressed content of a recovery file. This is the part made on the user-interface
// thread; compressing and writing it can happen on another. Throws KeltoError
// (ProjectTooLargeMessage) for content past ProjectDataLimit(), which could not be read again.
QByteArray RecoveryData(const TProject& project, const TRecoveredEdit& edit);
// The same, with the ranges of it that are best stored as they are: the project's sound.
struct TRecoveryContent {
    QByteArray Bytes;
    std::vector<TByteRange> Stored;
};
TRecoveryContent RecoveryContent(const TProject& project, const TRecoveredEdit& edit);
// The bytes of the file: the content compressed, the `stored` ranges in stored blocks (a long
// sound would otherwise be compressed again at every autosave, for next to nothing).
QByteArray RecoveryFileBytes(const QByteArray& data, const std::vector<TByteRange>& stored = {});

// Reads a recovery file into a new project and edit state. Throws KeltoError with
// DamagedRecoveryMessage for anything that is not a whole, consistent recovery file.
TRecovered ReadRecoveryFile(const QByteArray& fileBytes, int currentFrameRate);
