/*
 * Checks how atomic file writes behave when they fail. When a write fails, the previous file must
 * stay intact and no temporary file may remain. The KeltoError message must name the file by its
 * bare name and give the system's reason. Each TFileSizeLimit lives in its own block, so the limit
 * covers only the failing write.
 */
#include "core/FileIO.h"
#include "core/KeltoError.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

// Returns the message of the thrown KeltoError, or "no error", so a write that wrongly succeeds
// shows up in the compared string.
QString WriteError(const QString& path, const QByteArray& data)
{
    try {
        WriteFileAtomically(path, data);
    } catch (const KeltoError& error) {
        return error.Message();
    }
    return QStringLiteral("no error");
}

TEST(FileIO, AFailedWriteNamesTheSystemsCauseAndKeepsThePreviousFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("x.gif"));
    // The first write has no size limit and leaves "previous" for the failing write to keep.
    WriteFileAtomically(path, QByteArray("previous"));
    QString message;
    {
        TFileSizeLimit limit(4096);
        message = WriteError(path, QByteArray(100000, 'x'));
    }
    EXPECT_EQ(message, QStringLiteral("cannot write x.gif: File too large"));
    EXPECT_EQ(ReadWholeFile(path), QByteArray("previous"));
    // Only x.gif is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.gif")});
}

TEST(FileIO, AStreamedFileThatCannotBeWrittenNamesTheCauseAtCommit)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stream.gif"));
    WriteFileAtomically(path, QByteArray("previous"));
    QString message;
    {
        TFileSizeLimit limit(100000);
        TAtomicFile file(path);
        file.Open();
        // Many small pieces, as a GIF writer gives them, well past the limit.
        for (int i = 0; i < 5000; ++i)
            file.write(QByteArray(255, 'x'));
        try {
            file.Commit();
        } catch (const KeltoError& error) {
            message = error.Message();
        }
    }
    EXPECT_EQ(message, QStringLiteral("cannot write stream.gif: File too large"));
    EXPECT_EQ(ReadWholeFile(path), QByteArray("previous"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("stream.gif")});
}

TEST(FileIO, AWriteIntoAMissingFolderNamesTheCause)
{
    QTemporaryDir folder;
    // Only the file name a.klt appears in the message, not the folder part of the path.
    EXPECT_EQ(WriteError(folder.filePath(QStringLiteral("missing/a.klt")), QByteArray("data")),
              QStringLiteral("cannot write a.klt: No such file or directory"));
}

}  // namespace
