// Figure type files that grow: version 2 is version 1 followed by sections.

#include "core/ByteStream.h"
#include "core/Compression.h"
#include "core/KeltoError.h"
#include "figure/BuiltinTypes.h"
#include "figure/FigureType.h"
#include "support/SectionBytes.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Damaged = QStringLiteral("that .stk file is damaged");

// A known capability for the tests: its section "NOTE" holds a note kept outside the type.
struct TNoteCapability {
    std::optional<QByteArray> Note;

    TSectionTable<TFigureType> Table()
    {
        return {{SectionTag("NOTE"), [this](ByteReader& in, TFigureType&) { Note = in.Bytes(in.Remaining()); },
                 [this](const TFigureType&) { return Note; }}};
    }
};

QByteArray Inflated(const QByteArray& data)
{
    QByteArray content;
    DecompressStream(data, 0, content);
    return content;
}

// The uncompressed version-1 content of the Stickman's file, made version 2 with the sections.
QByteArray Version2(const QByteArray& sections)
{
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    QByteArray content = Inflated(stickman.ToFileData());
    EXPECT_EQ(content[0], 1);
    content[0] = 2;
    return content + sections;
}

QString ErrorOf(TFigureType& type, const QByteArray& data)
{
    try {
        type.LoadFromFileData(data);
    } catch (const KeltoError& e) {
        return e.Message();
    }
    return QString();
}

}  // namespace

TEST(FigureTypeSections, KnownAndUnknownSectionsSaveBackUnchanged)
{
    const QByteArray content = Version2(Section("NOTE", "hi") + Section("FUTR", QByteArray("\x00\x7F", 2)));
    QByteArray compressed;
    CompressStream(content, compressed, 3);

    TNoteCapability note;
    TFigureType type;
    const TFileLayout layout = type.LoadFromFileData(compressed, note.Table());
    EXPECT_EQ(layout.Version, 2);
    EXPECT_EQ(layout.Sections.size(), 2u);
    EXPECT_EQ(note.Note, QByteArray("hi"));
    ASSERT_EQ(type.UnknownSections.size(), 1u);
    EXPECT_EQ(SectionTagText(type.UnknownSections[0].Tag), QStringLiteral("FUTR"));
    EXPECT_EQ(type.SegmentCount, 10);
    EXPECT_EQ(Inflated(type.ToFileData(note.Table())), content);

    // Uncompressed, and without the capability: both kept as unknown and written back.
    TFigureType older;
    older.LoadFromFileData(content);
    EXPECT_EQ(Inflated(older.ToFileData()), content);

    // A copy (the builder's working type, the type handed to the animation) keeps them.
    TFigureType copy;
    copy.Assign(older);
    EXPECT_EQ(Inflated(copy.ToFileData()), content);

    // Dropping them gives the version-1 file of the type again.
    copy.UnknownSections.clear();
    TFigureType stickman;
    CreateOldStickmanType(stickman);
    EXPECT_EQ(copy.ToFileData(), stickman.ToFileData());
}

TEST(FigureTypeSections, DamagedSectionListsAreRefusedAndTheTypeStays)
{
    auto header = [](const char* tag, uint32_t length) {
        QByteArray bytes(tag, 4);
        ByteWriter(bytes).U32(length);
        return bytes;
    };
    const QByteArray good = Section("GOOD", "1234");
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
    };
    TFigureType type;
    CreateOldStickmanType(type);
    type.UnknownSections.push_back(TSection{SectionTag("MINE"), QByteArray("x")});
    const QByteArray before = type.ToFileData();
    for (const Case& c : cases) {
        const QByteArray content = Version2(c.sections);
        QByteArray compressed;
        CompressStream(content, compressed, 3);
        EXPECT_EQ(ErrorOf(type, content), Damaged) << c.what;
        EXPECT_EQ(ErrorOf(type, compressed), Damaged) << c.what;
    }
    EXPECT_EQ(type.ToFileData(), before);

    // Version 3 is not known.
    QByteArray version3 = Version2({});
    version3[0] = 3;
    QByteArray compressed;
    CompressStream(version3, compressed, 3);
    EXPECT_EQ(ErrorOf(type, compressed), QStringLiteral("that .stk file is not compatible with this version of Kelto"));
}
