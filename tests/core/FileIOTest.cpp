#include "core/FileIO.h"
#include "core/KeltoError.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Lowers this process's file size limit for the life of the object, so a write fails the way
// it does on a full disk: part of the data is written, then the system refuses the rest.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes)
    {
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit lowered = old;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
};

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
    WriteFileAtomically(path, QByteArray("previous"));
    QString message;
    {
        TFileSizeLimit limit(4096);
        message = WriteError(path, QByteArray(100000, 'x'));
    }
    EXPECT_EQ(message, QStringLiteral("cannot write x.gif: File too large"));
    EXPECT_EQ(ReadWholeFile(path), QByteArray("previous"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.gif")});
}

TEST(FileIO, AWriteIntoAMissingFolderNamesTheCause)
{
    QTemporaryDir folder;
    EXPECT_EQ(WriteError(folder.filePath(QStringLiteral("missing/a.klt")), QByteArray("data")),
              QStringLiteral("cannot write a.klt: No such file or directory"));
}

}  // namespace
