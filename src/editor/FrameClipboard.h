#pragma once

#include <QString>

#include <memory>

class TProject;

// Frames and figures on the system clipboard, so that two running editors can exchange them.
// Each kind has a MIME type of its own; the bytes are a clip (see FrameClip.h) written as a
// project file, and are read back as hostile input with the project file's checks.
inline const QString FramesMimeType = QStringLiteral("application/x-kelto-frames");
inline const QString FigureMimeType = QStringLiteral("application/x-kelto-figure");

inline const QString NoFramesOnClipboardMessage = QStringLiteral("the clipboard holds no frames");
inline const QString NoFigureOnClipboardMessage = QStringLiteral("the clipboard holds no figure");
inline const QString DamagedClipboardMessage = QStringLiteral("what the clipboard holds cannot be read");

// Puts the clip on the clipboard as `mimeType`, replacing what it held.
void PutClipOnClipboard(const QString& mimeType, const TProject& clip);
// Whether the clipboard holds data of `mimeType`.
bool ClipboardHolds(const QString& mimeType);
// The clip of `mimeType` on the clipboard, or null when there is none. Throws
// KeltoError(DamagedClipboardMessage) for data that is not a sound clip.
std::unique_ptr<TProject> ClipFromClipboard(const QString& mimeType);
// The same for bytes taken from the clipboard.
std::unique_ptr<TProject> ClipFromBytes(const QByteArray& bytes);
