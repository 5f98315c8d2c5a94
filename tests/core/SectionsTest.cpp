/*
 * Tests the list of tagged sections, each a four-character tag, a 32-bit length and that many
 * bytes. WriteSections and ReadSections write and read such a list. A damaged list is refused
 * whole with the reader's message. ReadKnownSections hands each section that has a table entry to
 * its reader and returns the others. SectionsToWrite puts the handlers' output first, then the
 * kept sections. TTarget and ByteTable supply a one-byte handler.
 */
#include "core/Sections.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The ByteReader is given this message. Comparing an error to it shows the error came from the
// reader's damage check.
const QString Damaged = QStringLiteral("damaged");

QByteArray Written(const TSections& sections)
{
    QByteArray data;
    ByteWriter out(data);
    WriteSections(out, sections);
    return data;
}

QByteArray Header(const char* tag, uint32_t length)
{
    // Builds a bare header, a tag and a length with no content after it, for making lists that
    // don't match their lengths.
    QByteArray data(tag, 4);
    ByteWriter(data).U32(length);
    return data;
}

// Returns an empty string when the whole list reads without error.
QString ErrorOf(const QByteArray& data, qsizetype start = 0)
{
    try {
        ByteReader in(data, Damaged, start);
        ReadSections(in);
    } catch (const KeltoError& e) {
        return e.Message();
    }
    return QString();
}

// A capability for the tests: its section holds one byte, kept in `Value`; nothing is written
// while the value is empty.
struct TTarget {
    std::optional<uint8_t> Value;
};

TSectionTable<TTarget> ByteTable()
{
    // Each table entry holds a tag, a reader into the target and a writer. A writer that returns
    // nullopt means no section is written.
    return {{SectionTag("BYTE"), [](ByteReader& in, TTarget& t) { t.Value = in.U8(); },
             [](const TTarget& t) -> std::optional<QByteArray> {
                 if (!t.Value)
                     return std::nullopt;
                 return QByteArray(1, static_cast<char>(*t.Value));
             }}};
}

}  // namespace

TEST(Sections, TagsAreTheirCharactersInFileOrder)
{
    // The tag's first character is the lowest byte of the number. The section's bytes are the four
    // tag characters in reading order, the length 2 as four bytes low byte first, and then the
    // content.
    EXPECT_EQ(SectionTag("SMTH"), 0x48544D53u);
    EXPECT_EQ(SectionTagText(SectionTag("SMTH")), QStringLiteral("SMTH"));
    EXPECT_EQ(Written({TSection{SectionTag("SMTH"), QByteArray("xy")}}),
              QByteArray("SMTH\x02\x00\x00\x00xy", 10));
}

TEST(Sections, AListReadsBackFromAnyPositionToTheEnd)
{
    const TSections sections{{SectionTag("ABCD"), QByteArray("hello")},
                             {SectionTag("zz 9"), QByteArray()},
                             {SectionTag("~!{}"), QByteArray(300, '\xFF')}};
    const QByteArray data = QByteArray("prefix") + Written(sections);
    // Starting at offset 6 skips "prefix", and the read goes to the end. Empty content, 300 bytes
    // of 0xFF and tags with spaces or punctuation are all valid. Starting at the end gives an
    // empty list, not an error.
    ByteReader in(data, Damaged, 6);
    EXPECT_EQ(ReadSections(in), sections);
    EXPECT_TRUE(in.AtEnd());

    ByteReader empty(data, Damaged, data.size());
    EXPECT_TRUE(ReadSections(empty).empty());
}

TEST(Sections, DamagedListsAreRefusedWhole)
{
    const QByteArray good = Written({{SectionTag("GOOD"), QByteArray("1234")}});
    QByteArray tooMany;
    // MaxSections + 1 headers with distinct numeric tags, 8 bytes each. Dropping the last 8 bytes
    // leaves exactly MaxSections, which must be accepted.
    for (int i = 0; i <= MaxSections; ++i)
        tooMany += Header(QByteArray::number(1000 + i).constData(), 0);
    struct Case {
        const char* what;
        QByteArray data;
    };
    const Case cases[] = {
        {"length past the end", good + Header("NEXT", 100) + "abc"},
        {"length overlapping the end by one", good + Header("NEXT", 4) + "abc"},
        {"length 2^32-1", good + Header("NEXT", 0xFFFFFFFFu) + "abc"},
        {"header cut after the tag", good + "NEXT"},
        {"header cut inside the length", good + "NEXT\x01\x00"},
        {"a lone byte", good + "N"},
        {"tag with a control byte", good + Header("NE\nT", 0)},
        {"tag with a byte above ASCII", good + Header("NE\xC3T", 0)},
        {"the same tag twice", good + good},
        {"more sections than a file may hold", tooMany},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.data), Damaged) << c.what;
    // The largest count is still fine.
    EXPECT_EQ(ErrorOf(tooMany.left(tooMany.size() - 8)), QString());
}

TEST(Sections, KnownSectionsAreReadAndWrittenByTheirHandlersTheOthersKept)
{
    const TSections file{{SectionTag("NEW1"), QByteArray("later")},
                         {SectionTag("BYTE"), QByteArray(1, '\x2A')},
                         {SectionTag("NEW2"), QByteArray()}};
    TTarget target;
    const TSections unknown = ReadKnownSections(file, ByteTable(), target, Damaged);
    EXPECT_EQ(target.Value, uint8_t(42));
    // BYTE went to its handler. The two unknown sections come back in their original order.
    const TSections expected{file[0], file[2]};
    EXPECT_EQ(unknown, expected);

    // Known ones first, then the kept ones in their order; an unknown one whose tag has become
    // known is left to its handler.
    TSections kept = unknown;
    // The stale BYTE among the kept sections is dropped, because the handler writes BYTE from the
    // target.
    kept.push_back(TSection{SectionTag("BYTE"), QByteArray("stale")});
    const TSections written = SectionsToWrite(target, ByteTable(), kept);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], file[1]);
    EXPECT_EQ(written[1], file[0]);
    EXPECT_EQ(written[2], file[2]);

    // An empty target with nothing kept writes no sections at all.
    EXPECT_TRUE(SectionsToWrite(TTarget{}, ByteTable(), {}).empty());
}

TEST(Sections, AKnownSectionWithContentLeftOverOrMissingIsDamaged)
{
    // The handler reads exactly one byte. An empty section (too short) and a two-byte section (one
    // byte left over) must both be reported as damaged.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\x01\x02", 2)}) {
        TTarget target;
        try {
            ReadKnownSections({TSection{SectionTag("BYTE"), bytes}}, ByteTable(), target, Damaged);
            ADD_FAILURE() << bytes.size() << " bytes accepted";
        } catch (const KeltoError& e) {
            EXPECT_EQ(e.Message(), Damaged);
        }
    }
}
