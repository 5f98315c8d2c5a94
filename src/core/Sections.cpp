/*
 * Reads and writes the section list. Each entry is a tag word, a length word and that many bytes.
 * Entries are read in turn until the reader's data ends, and each is checked before the next is
 * taken.
 */
#include "core/Sections.h"

namespace {

bool IsTagCharacter(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

bool IsValidTag(uint32_t tag)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (!IsTagCharacter(static_cast<uint8_t>(tag >> shift)))
            return false;
    return true;
}

}  // namespace

QString SectionTagText(uint32_t tag)
{
    QByteArray text;
    // Lowest byte first, the inverse of SectionTag. The bytes are taken as Latin-1, so any tag
    // gives four characters.
    for (int shift = 0; shift < 32; shift += 8)
        text.append(static_cast<char>(static_cast<uint8_t>(tag >> shift)));
    return QString::fromLatin1(text);
}

TSections ReadSections(ByteReader& in)
{
    TSections sections;
    while (!in.AtEnd()) {
        // The count is checked before each entry, so a 257th entry is refused even when it is
        // empty.
        in.Require(static_cast<int>(sections.size()) < MaxSections);
        const uint32_t tag = in.U32();
        in.Require(IsValidTag(tag));
        // Comparing with every earlier tag costs at most MaxSections comparisons per entry.
        for (const TSection& earlier : sections)
            in.Require(earlier.Tag != tag);
        const uint32_t length = in.U32();
        // The length is checked against the bytes left before any bytes are taken.
        in.Require(length <= static_cast<uint64_t>(in.Remaining()));
        // Shared with the file's data: a section may hold most of it (sound files).
        sections.push_back(TSection{tag, in.SharedBytes(static_cast<qsizetype>(length))});
    }
    return sections;
}

void WriteSections(ByteWriter& out, const TSections& sections)
{
    for (const TSection& section : sections) {
        out.U32(section.Tag);
        out.U32(static_cast<uint32_t>(section.Bytes.size()));
        out.Bytes(section.Bytes);
    }
}
