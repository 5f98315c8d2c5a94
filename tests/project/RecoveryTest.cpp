/*
 * Tests recovery files and the store that keeps them on disk. RecoveryData turns a project plus
 * the edit in progress into content, RecoveryFileBytes wraps it into compressed file bytes, and
 * ReadRecoveryFile parses both back or refuses any damage with DamagedRecoveryMessage.
 * TProjectDataLimit caps the content size on both the writing and the reading side. TRecoveryStore
 * gives each run its own file beside a lock; Write works in the background, WaitForWrites must
 * come before inspecting the result, and files of runs that ended without Remove are offered as
 * leftovers.
 */
#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/FileIO.h"
#include "images/BmpCodec.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/RecoveryFile.h"
#include "project/RecoveryStore.h"
#include "support/ErrorMessage.h"
#include "support/ProjectDataLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A project with a user type, a background and three frames, and an edit on stored frame 1.
struct TFixture {
    TProject project;
    TRecoveredEdit edit;

    // Background slot 1 is a 30 by 20 image and type slot 2 is "pole"; the three frames alternate
    // background 0/1 and type 1/2, shift each figure by 10 * i and get repeats 1, 2 and 3.
    TFixture()
    {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(qRgb(10, 200, 30));
        auto background = std::make_unique<TImageGeneral>();
        background->SetBitmap(picture);
        project.AddBackground(std::move(background), QStringLiteral("grass.bmp"));
        auto type = std::make_unique<TFigureType>();
        type->AddSegment(0, skLine, 40, 5, 1.0, false, 0);
        project.FigureTypes.Add(std::move(type), QStringLiteral("pole"));
        for (int i = 0; i < 3; ++i) {
            TFigures frame;
            frame.BackgroundIndex = static_cast<uint8_t>(i % 2);
            frame.Items.push_back(project.NewFigure(static_cast<uint8_t>(1 + i % 2)));
            frame.Items.back().MoveBy(TFloatPoint{static_cast<float>(10 * i), 0});
            project.AppendFrame(frame, static_cast<uint16_t>(i + 1));
        }
        // The UTF-8 length of this name fixes every later offset in the damaged-content cases.
        edit.FileName = QStringLiteral("/home/ann/walk cycle.klt");
        edit.EditedFrame = 1;
        edit.RepeatValue = 9;
        // The edit copies stored frame 1, then adds a figure and changes the background, so a
        // restored edit differs visibly from the stored frame.
        edit.EditedFigures = project.Frames[1];
        edit.EditedFigures.Items.push_back(project.NewFigure(2));
        edit.EditedFigures.BackgroundIndex = 1;
    }

    QByteArray File() const { return RecoveryFileBytes(RecoveryData(project, edit)); }
};

}  // namespace

TEST(RecoveryFile, RestoresTheProjectBytesAndTheEditedFrame)
{
    TFixture fixture;
    const TRecovered recovered = ReadRecoveryFile(fixture.File(), 50);
    ASSERT_TRUE(recovered.Project);
    // Comparing whole project file bytes requires every stored project field to survive the round
    // trip, not just the frames.
    EXPECT_EQ(ProjectFileBytes(*recovered.Project), ProjectFileBytes(fixture.project));
    EXPECT_EQ(recovered.Edit.FileName, fixture.edit.FileName);
    EXPECT_EQ(recovered.Edit.EditedFrame, 1);
    EXPECT_EQ(recovered.Edit.RepeatValue, 9);
    EXPECT_TRUE(recovered.Edit.EditedFigures == fixture.edit.EditedFigures);
}

TEST(RecoveryFile, ContentTheReaderWouldRefuseIsNotMade)
{
    TFixture fixture;
    const qsizetype size = RecoveryData(fixture.project, fixture.edit).size();
    {
        // With the limit equal to the content size, reading still succeeds, so the limit is
        // inclusive.
        TProjectDataLimit limit(size);
        EXPECT_EQ(ReadRecoveryFile(fixture.File(), 50).Project->FrameCount(), 3);
    }
    // The file is made before the tighter limit, because RecoveryData itself refuses under it; the
    // reader must then reject that same file as damaged.
    const QByteArray larger = fixture.File();
    TProjectDataLimit limit(size - 1);
    EXPECT_EQ(MessageOf([&] { RecoveryData(fixture.project, fixture.edit); }), ProjectTooLargeMessage);
    EXPECT_EQ(MessageOf([&] { ReadRecoveryFile(larger, 50); }), DamagedRecoveryMessage);
}

TEST(RecoveryFile, AnythingDamagedIsRefusedWithOneMessage)
{
    TFixture fixture;
    const QByteArray data = RecoveryData(fixture.project, fixture.edit);
    // Offsets into the content: magic 0..7, name length 8, name, frame index, repeat.
    const qsizetype nameLength = fixture.edit.FileName.toUtf8().size();
    // 8 magic bytes plus a 4-byte name length come before the name, so a name of n bytes puts the
    // frame index at 12 + n.
    const qsizetype frameAt = 12 + nameLength;
    // Overwrites one 4-byte field in host byte order and re-wraps the content, so only that field
    // is wrong.
    const auto withInt32At = [&](qsizetype at, int32_t value) {
        QByteArray changed = data;
        std::memcpy(changed.data() + at, &value, sizeof value);
        return RecoveryFileBytes(changed);
    };
    struct Case {
        const char* what;
        QByteArray file;
    };
    // Index 3 is one past the three stored frames (0 to 2), and -2 falls below the end-frame index
    // the reader accepts.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not compressed", data},
        {"cut short", fixture.File().left(fixture.File().size() / 2)},
        {"content cut short", RecoveryFileBytes(data.left(data.size() - 3))},
        {"other magic", RecoveryFileBytes(QByteArray("KLTRECV2") + data.mid(8))},
        {"name longer than the file", withInt32At(8, 0x7FFFFFF0)},
        {"edited frame past the stored ones", withInt32At(frameAt, 3)},
        {"edited frame below the end frame", withInt32At(frameAt, -2)},
        {"bytes after the edited frame", RecoveryFileBytes(data + QByteArray(1, '\0'))},
        {"a project file instead", ProjectFileBytes(fixture.project)},
    };
    for (const Case& c : cases) {
        // Names the failing case in the test output.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MessageOf([&] { ReadRecoveryFile(c.file, 50); }), DamagedRecoveryMessage);
    }
}

TEST(RecoveryStore, WritesAndRemovesOnlyItsOwnFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TFixture fixture;
    TRecoveryStore first(folder.filePath(QStringLiteral("recovery")));
    TRecoveryStore second(folder.filePath(QStringLiteral("recovery")));
    // Two stores on the same base path must get different own files, so concurrent editors never
    // overwrite each other.
    EXPECT_NE(first.OwnPath(), second.OwnPath());

    first.Write(RecoveryData(fixture.project, fixture.edit));
    fixture.edit.RepeatValue = 4;
    second.Write(RecoveryData(fixture.project, fixture.edit));
    // Writes run in the background; waiting on both stores is required before reading their files.
    first.WaitForWrites();
    second.WaitForWrites();
    EXPECT_FALSE(first.LastWriteFailed());
    EXPECT_EQ(ReadRecoveryFile(ReadWholeFile(first.OwnPath()), 50).Edit.RepeatValue, 9);
    EXPECT_EQ(ReadRecoveryFile(ReadWholeFile(second.OwnPath()), 50).Edit.RepeatValue, 4);
    // A running editor's file is no leftover for another.
    EXPECT_TRUE(second.Leftovers().isEmpty());

    // Remove deletes only the caller's file and leaves the other run's file in place.
    first.Remove();
    EXPECT_FALSE(QFile::exists(first.OwnPath()));
    EXPECT_TRUE(QFile::exists(second.OwnPath()));
}

TEST(RecoveryStore, FilesOfRunsThatEndedWithoutRemovingThemAreLeftovers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recovery = folder.filePath(QStringLiteral("recovery"));
    TFixture fixture;
    QString crashed;
    {
        TRecoveryStore run(recovery);
        run.Write(RecoveryData(fixture.project, fixture.edit));
        crashed = run.OwnPath();
    }  // ended without Remove: its lock is free, its file stays
    QString cleanExit;
    {
        TRecoveryStore run(recovery);
        run.Write(RecoveryData(fixture.project, fixture.edit));
        run.Remove();
        cleanExit = run.OwnPath();
    }
    ASSERT_TRUE(QFile::exists(crashed));
    EXPECT_FALSE(QFile::exists(cleanExit));

    TRecoveryStore next(recovery);
    // Only the file of the run that ended without Remove is offered, by absolute path; the cleanly
    // removed one is gone.
    EXPECT_EQ(next.Leftovers(), QStringList{QFileInfo(crashed).absoluteFilePath()});
    // While this run holds it, a run started beside it does not offer it too.
    TRecoveryStore beside(recovery);
    EXPECT_TRUE(beside.Leftovers().isEmpty());

    // Discard deletes both the leftover file and its lock file, and the other store still sees
    // nothing to offer.
    next.Discard(QFileInfo(crashed).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(crashed));
    EXPECT_FALSE(QFile::exists(TRecoveryStore::LockPathFor(crashed)));
    EXPECT_TRUE(beside.Leftovers().isEmpty());
}

TEST(RecoveryStore, AFailedWriteIsReported)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TFixture fixture;
    TRecoveryStore store(folder.filePath(QStringLiteral("recovery")));
    // A folder where the file should be makes every write fail.
    ASSERT_TRUE(QDir().mkpath(store.OwnPath()));
    store.Write(RecoveryData(fixture.project, fixture.edit));
    store.WaitForWrites();
    EXPECT_TRUE(store.LastWriteFailed());
    // Removes the blocking directory as cleanup.
    QDir(store.OwnPath()).removeRecursively();
}

TEST(RecoveryStore, WaitingForWritesKeepsTheLatestOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TFixture fixture;
    TRecoveryStore store(folder.filePath(QStringLiteral("recovery")));
    // Writes asked for faster than they run: the one still waiting when the caller waits is
    // the newest state and must reach the disk.
    for (int repeat = 1; repeat <= 20; ++repeat) {
        fixture.edit.RepeatValue = repeat;
        store.Write(RecoveryData(fixture.project, fixture.edit));
    }
    store.WaitForWrites();
    EXPECT_EQ(ReadRecoveryFile(ReadWholeFile(store.OwnPath()), 50).Edit.RepeatValue, 20);
}
