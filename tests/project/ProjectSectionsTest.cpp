// Project files that grow: version 4 is version 3 followed by sections.

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/KeltoError.h"
#include "project/Project.h"
#include "project/ProjectFile.h"
#include "project/RecoveryFile.h"
#include "support/ErrorMessage.h"
#include "support/SectionBytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Damaged = QStringLiteral("that .klt file is damaged");

// A known capability for the tests: its section "NOTE" holds a note kept outside the project;
// a project needs the section while there is a note.
struct TNoteCapability {
    std::optional<QByteArray> Note;

    TProjectSectionTable Table()
    {
        return {{SectionTag("NOTE"), [this](ByteReader& in, TProject&) { Note = in.Bytes(in.Remaining()); },
                 [this](const TProject&) { return Note; }}};
    }
};

// A small project: a user type, two frames.
void FillProject(TProject& project)
{
    auto type = std::make_unique<TFigureType>();
    type->AddSegment(0, skLine, 40, 5, 1.0, false, 0);
    type->AddSegment(1, skCircle, 10, 2, 0.5, false, 0);
    project.FigureTypes.Add(std::move(type), QStringLiteral("pole"));
    for (uint8_t type = 1; type <= 2; ++type) {
        TFigures frame;
        frame.Items.push_back(project.NewFigure(type));
        project.AppendFrame(frame, type);
    }
    project.FrameRate = 12;
}

// The version-3 data of the project turned into version 4 with the sections appended.
QByteArray Version4(const TProject& project, const QByteArray& sections)
{
    QByteArray data = ProjectData(project);
    EXPECT_EQ(data[0], 3);
    data[0] = 4;
    return data + sections;
}

QByteArray Compressed(const QByteArray& data)
{
    QByteArray file;
    CompressStream(data, file, 3);
    return file;
}

}  // namespace

TEST(ProjectSections, AProjectNeedingNoSectionIsVersion3ByteForByte)
{
    TProject project;
    FillProject(project);
    const QByteArray plain = ProjectData(project);
    ASSERT_EQ(plain[0], 3);
    // A known capability with nothing to store changes nothing either.
    TNoteCapability note;
    EXPECT_EQ(ProjectData(project, note.Table()), plain);
    EXPECT_EQ(ProjectData(*LoadProjectFromData(plain, 50, note.Table())), plain);
    EXPECT_FALSE(note.Note.has_value());
}

TEST(ProjectSections, KnownAndUnknownSectionsSaveBackUnchanged)
{
    TProject project;
    FillProject(project);
    const QByteArray unknown = Section("FUTR", QByteArray("\x00\x01\xFFthe future", 13));
    const QByteArray data = Version4(project, Section("NOTE", "hello") + unknown + Section("EMPT", {}));

    TNoteCapability note;
    const auto loaded = LoadProjectFromBytes(Compressed(data), 50, note.Table());
    EXPECT_EQ(note.Note, QByteArray("hello"));
    ASSERT_EQ(loaded->UnknownSections.size(), 2u);
    EXPECT_EQ(SectionTagText(loaded->UnknownSections[0].Tag), QStringLiteral("FUTR"));
    EXPECT_EQ(loaded->FrameRate, 12);
    EXPECT_EQ(loaded->FrameCount(), 2);
    EXPECT_EQ(ProjectData(*loaded, note.Table()), data);

    // Without the capability every section is kept as unknown, and saved back all the same.
    const auto older = LoadProjectFromData(data, 50);
    EXPECT_EQ(older->UnknownSections.size(), 3u);
    EXPECT_EQ(ProjectData(*older), data);

    // The project the editor adopts keeps them too; a new project drops them.
    TProject current;
    current.Adopt(std::move(*LoadProjectFromData(data, 50)));
    EXPECT_EQ(ProjectData(current), data);
    TFigures edited;
    current.NewProject(edited);
    EXPECT_TRUE(current.UnknownSections.empty());
    current.SmoothLines = false;
    EXPECT_EQ(ProjectData(current)[0], 3);

    // A version-4 file with an empty list is read too, and saved as version 3.
    EXPECT_EQ(ProjectData(*LoadProjectFromData(Version4(project, {}), 50)), ProjectData(project));
}

TEST(ProjectSections, DamagedSectionListsAreRefusedWithTheFilesMessage)
{
    TProject project;
    FillProject(project);
    const QByteArray good = Section("GOOD", "1234");
    auto header = [](const char* tag, uint32_t length) {
        QByteArray bytes(tag, 4);
        ByteWriter(bytes).U32(length);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray sections;
    };
    const Case cases[] = {
        {"length past the end", good + header("NEXT", 1000) + "abc"},
        {"length overlapping the end", good + header("NEXT", 4) + "abc"},
        {"length 2^32-1", header("NEXT", 0xFFFFFFFFu) + good},
        {"cut header", good + "NEX"},
        {"same tag twice", good + good},
        {"tag not ASCII", header("\x01\x02\x03\x04", 0)},
    };
    for (const Case& c : cases) {
        const QByteArray data = Version4(project, c.sections);
        EXPECT_EQ(MessageOf([&] { LoadProjectFromData(data, 50); }), Damaged) << c.what;
        EXPECT_EQ(MessageOf([&] { LoadProjectFromBytes(Compressed(data), 50); }), Damaged) << c.what;
    }
    // Sections belong to version 4 only: a version-3 file with more after its data is damaged.
    const QByteArray version3 = ProjectData(project) + good;
    EXPECT_EQ(MessageOf([&] { LoadProjectFromData(version3, 50); }), Damaged);

    // A known section its reader does not consume whole is damaged as well.
    TNoteCapability note;
    TProjectSectionTable strict = note.Table();
    strict[0].Read = [](ByteReader& in, TProject&) { in.U8(); };
    EXPECT_EQ(MessageOf([&] { LoadProjectFromData(Version4(project, Section("NOTE", "ab")), 50, strict); }),
              Damaged);
}

TEST(ProjectSections, SectionsSurviveARecoveryFile)
{
    TProject project;
    FillProject(project);
    const QByteArray data = Version4(project, Section("FUTR", "kept"));
    const auto withSections = LoadProjectFromData(data, 50);
    TRecoveredEdit edit;
    edit.EditedFigures = withSections->Frames[0];

    const TRecovered recovered = ReadRecoveryFile(RecoveryFileBytes(RecoveryData(*withSections, edit)), 50);
    EXPECT_EQ(recovered.Project->UnknownSections, withSections->UnknownSections);
    EXPECT_EQ(ProjectData(*recovered.Project), data);
}
