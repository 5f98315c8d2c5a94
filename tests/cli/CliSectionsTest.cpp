// kelto-cli on files that carry sections: info lists them, convert drops them.

#include "cli/CliRun.h"
#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/FileIO.h"
#include "figure/BuiltinTypes.h"
#include "figure/FigureType.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "support/SectionBytes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two sections for the tests to append after the content: FUTR with 12 data bytes and ABCD with 1,
// the sizes that info and convert report.
const QByteArray Sections = Section("FUTR", QByteArray(12, 'f')) + Section("ABCD", "a");

// Compresses content as the CLI expects to find it in a file, so hand-edited content can be
// written as a .klt or .stk.
QByteArray Compressed(const QByteArray& data)
{
    QByteArray file;
    CompressStream(data, file, 3);
    return file;
}

// Undoes Compressed from offset 0, giving the content whose first byte the tests read and change
// as the version.
QByteArray Inflated(const QByteArray& data)
{
    QByteArray content;
    DecompressStream(data, 0, content);
    return content;
}

// A failed open fails the test but still returns an empty array, so the comparison that follows
// fails as well.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A missing "sections" key also yields an empty array here, which is why the files without
// sections are checked with isArray separately.
QJsonArray SectionsOf(const CliResult& result)
{
    EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
    return QJsonDocument::fromJson(result.Out).object()["sections"].toArray();
}

// walk.klt (version 3) and walk4.klt (the same with two sections), stickman.stk (version 1)
// and stickman2.stk (the same with the two sections).
class CliSections : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TFigures frame;
        frame.Items.push_back(project.NewFigure(TFigureTypeList::StickmanSlot));
        project.AppendFrame(frame, 2);
        SaveProject(project, Path("walk"));
        // Starts from the same project data as walk.klt; SaveProject is not used here because the
        // sections are appended to the raw content by hand.
        QByteArray data = ProjectData(project);
        // The first byte of the content is the version, raised to 4 so the appended sections are
        // read as part of the file.
        data[0] = 4;
        WriteFileAtomically(Path("walk4.klt"), Compressed(data + Sections));

        CreateOldStickmanType(stickman);
        stickman.SaveToFile(Path("stickman.stk"));
        // The figure type's file bytes inflated, so its version byte can be set to 2 and the
        // sections appended the same way.
        QByteArray content = Inflated(stickman.ToFileData());
        content[0] = 2;
        WriteFileAtomically(Path("stickman2.stk"), Compressed(content + Sections));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    TProject project;
    TFigureType stickman;
};

}  // namespace

TEST_F(CliSections, InfoListsTheSectionsOfAFile)
{
    for (const char* file : {"walk4.klt", "stickman2.stk"}) {
        SCOPED_TRACE(file);
        const CliResult text = RunCli({"info", Path(file)});
        ASSERT_EQ(text.ExitCode, 0) << text.Err.constData();
        // The list comes last in the text, one line per section in file order, with "byte"
        // singular for a size of 1.
        EXPECT_TRUE(text.Out.endsWith("sections: 2\n  FUTR (12 bytes)\n  ABCD (1 byte)\n")) << text.Out.constData();
        // The version shown is the edited one, 4 or 2, not the one the data was saved with.
        EXPECT_TRUE(text.Out.contains(QString::fromLatin1(file).endsWith(".klt") ? ": Kelto project, version 4\n"
                                                                                  : ": Kelto figure type, version 2\n"));

        const QJsonArray sections = SectionsOf(RunCli({"info", "--json", Path(file)}));
        ASSERT_EQ(sections.size(), 2);
        EXPECT_EQ(sections[0].toObject(), (QJsonObject{{"tag", "FUTR"}, {"size", 12}}));
        EXPECT_EQ(sections[1].toObject(), (QJsonObject{{"tag", "ABCD"}, {"size", 1}}));
    }
    // Files without sections: an empty list in JSON, no line in the text.
    for (const char* file : {"walk.klt", "stickman.stk"}) {
        SCOPED_TRACE(file);
        const CliResult json = RunCli({"info", "--json", Path(file)});
        // SectionsOf treats a missing key as an empty list, so this assert checks that the JSON
        // really carries an empty array.
        ASSERT_TRUE(QJsonDocument::fromJson(json.Out).object()["sections"].isArray());
        EXPECT_TRUE(SectionsOf(json).isEmpty());
        EXPECT_FALSE(RunCli({"info", Path(file)}).Out.contains("sections"));
    }
}

TEST_F(CliSections, ADamagedSectionListIsAFileErrorNamingTheFile)
{
    QByteArray data = ProjectData(project);
    data[0] = 4;
    // The section list loses its last byte and so ends partway through, while the project content
    // before it is whole.
    WriteFileAtomically(Path("cut.klt"), Compressed(data + Sections.left(Sections.size() - 1)));
    const CliResult result = RunCli({"info", Path("cut.klt")});
    EXPECT_EQ(result.ExitCode, 1);
    // The message names the file, ends in one newline, and nothing else is written to standard
    // error.
    EXPECT_EQ(QString::fromUtf8(result.Err), "kelto-cli: " + Path("cut.klt") + ": that .klt file is damaged\n");
}

TEST_F(CliSections, ConvertWritesTheOlderVersionAndNamesWhatItDropped)
{
    struct Case {
        const char* in;
        const char* out;
        const char* version;
        QByteArray expected;  // the file of the same object without sections
        int expectedVersion;
    };
    // Each sectioned file is paired with the file of the same object saved without sections, whose
    // bytes the conversion must reproduce exactly.
    const Case cases[] = {
        {"walk4.klt", "old.klt", "3", ReadFile(Path("walk.klt")), 3},
        {"stickman2.stk", "old.stk", "1", ReadFile(Path("stickman.stk")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const CliResult result = RunCli({"convert", Path(c.in), Path(c.out), "--version", c.version});
        EXPECT_EQ(result.ExitCode, 0);
        EXPECT_TRUE(result.Out.isEmpty());
        // The dropped sections are named with their sizes on standard error while the exit stays
        // 0, so the warning does not count as a failure.
        EXPECT_EQ(QString::fromUtf8(result.Err),
                  QStringLiteral("kelto-cli: %1: dropped the sections version %2 cannot hold: FUTR (12 bytes), "
                                 "ABCD (1 byte)\n")
                      .arg(Path(c.in), QString::fromLatin1(c.version)));
        const QByteArray written = ReadFile(Path(c.out));
        EXPECT_EQ(written, c.expected);
        // The first inflated byte is the version written: 3 for the project, 1 for the figure
        // type.
        EXPECT_EQ(Inflated(written)[0], c.expectedVersion);
    }
    // The project's frame repeats, 2 for its single frame, survive the conversion.
    EXPECT_EQ(LoadProject(Path("old.klt"), 50)->FrameRepeats, project.FrameRepeats);

    // A file without sections converts silently to the same bytes.
    const CliResult plain = RunCli({"convert", Path("walk.klt"), Path("plain.klt"), "--version", "3"});
    EXPECT_EQ(plain.ExitCode, 0);
    // With nothing to drop, standard error stays empty.
    EXPECT_TRUE(plain.Err.isEmpty()) << plain.Err.constData();
    EXPECT_EQ(ReadFile(Path("plain.klt")), ReadFile(Path("walk.klt")));

    // Upgrade, unlike convert, keeps them.
    ASSERT_EQ(RunCli({"upgrade", Path("walk4.klt"), Path("kept.klt")}).ExitCode, 0);
    // Compared after inflating, so the check is on the content, sections included, whatever the
    // compressed bytes are.
    EXPECT_EQ(Inflated(ReadFile(Path("kept.klt"))), Inflated(ReadFile(Path("walk4.klt"))));
}

TEST_F(CliSections, ConvertUsageErrors)
{
    // The cases leave out --version or give it a non-number, ask for 4 (the input's own version),
    // 1 for a project or 3 for a figure type, pair the output extension with the other format or
    // with neither, or leave out the output path.
    const QList<QStringList> cases = {
        {"convert", Path("walk4.klt"), Path("out.klt")},
        {"convert", Path("walk4.klt"), Path("out.klt"), "--version", "three"},
        {"convert", Path("walk4.klt"), Path("out.klt"), "--version", "4"},
        {"convert", Path("walk4.klt"), Path("out.klt"), "--version", "1"},
        {"convert", Path("stickman2.stk"), Path("out.stk"), "--version", "3"},
        {"convert", Path("walk4.klt"), Path("out.stk"), "--version", "3"},
        {"convert", Path("stickman2.stk"), Path("out.klt"), "--version", "1"},
        {"convert", Path("walk4.klt"), Path("out.txt"), "--version", "3"},
        {"convert", Path("walk4.klt"), "--version", "3"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliResult result = RunCli(arguments);
        ExpectUsageError(result);
        EXPECT_TRUE(result.Out.isEmpty());
    }
    // No rejected run may create an output of any of these extensions.
    for (const char* name : {"out.klt", "out.stk", "out.txt"})
        EXPECT_FALSE(QFile::exists(Path(name))) << name;
}
