#pragma once

#include <QString>

// A file written beside its target under a temporary name and renamed over the target only
// when it is complete, for writers that need a real file name (FFmpeg's muxers reopen the
// file to move the index to the front). Until Commit the target is untouched; a destroyed,
// uncommitted object removes its temporary file, so a failed or cancelled export leaves
// nothing behind.
class TAsideFile {
public:
    // Creates the empty temporary file in the target's folder. Throws KeltoError when the
    // folder cannot be written.
    explicit TAsideFile(const QString& target);
    ~TAsideFile();
    TAsideFile(const TAsideFile&) = delete;
    TAsideFile& operator=(const TAsideFile&) = delete;

    // The temporary file's name, in the encoding of the file system (for C libraries).
    const QByteArray& LocalPath() const { return localPath; }

    // Renames the temporary file over the target. Throws KeltoError on failure.
    void Commit();

private:
    QString target;
    QString path;
    QByteArray localPath;
    bool committed = false;
};
