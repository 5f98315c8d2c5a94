/*
 * Copies clips to and from the system clipboard. A clip is written as project-file bytes under its
 * MIME type and parsed back with the project loader, and every read failure is reported as one
 * message.
 */
#include "editor/FrameClipboard.h"

#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/ProjectFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <new>

namespace {

QClipboard* Clipboard() { return QGuiApplication::clipboard(); }

}  // namespace

void PutClipOnClipboard(const QString& mimeType, const TProject& clip)
{
    // setMimeData hands the QMimeData to the clipboard, which deletes it, so it is not freed here.
    auto* data = new QMimeData;
    data->setData(mimeType, ProjectFileBytes(clip));
    Clipboard()->setMimeData(data);
}

bool ClipboardHolds(const QString& mimeType)
{
    const QMimeData* data = Clipboard()->mimeData();
    // The clipboard may hold no data at all, so null is checked first.
    return data && data->hasFormat(mimeType);
}

std::unique_ptr<TProject> ClipFromBytes(const QByteArray& bytes)
{
    // Load errors and running out of memory on damaged bytes both become the same
    // DamagedClipboardMessage.
    try {
        return LoadProjectFromBytes(bytes, TProject::DefaultFrameRate);
    } catch (const KeltoError&) {
        throw KeltoError(DamagedClipboardMessage);
    } catch (const std::bad_alloc&) {
        throw KeltoError(DamagedClipboardMessage);
    }
}

std::unique_ptr<TProject> ClipFromClipboard(const QString& mimeType)
{
    // No data of that type gives null; bytes that exist but cannot be read throw through
    // ClipFromBytes.
    if (!ClipboardHolds(mimeType))
        return nullptr;
    return ClipFromBytes(Clipboard()->mimeData()->data(mimeType));
}
