#pragma once

#include "core/ByteStream.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// File sections: how project and figure type files grow without breaking older readers. A file
// of a sectioned version is the data of the version before it followed by a list of sections
// that runs to the end of the uncompressed data:
//
//   4 bytes   tag: four printable ASCII characters (0x20..0x7E) in file order, e.g. "SMTH"
//   4 bytes   length L, unsigned little-endian
//   L bytes   the section's content, laid out by the capability that owns the tag
//
// A list is refused whole (with the file's "damaged" message) when a length runs past the end
// of the data, a tag is not printable ASCII, a tag appears twice (which of the two would count
// is unclear, so neither does) or it holds more than MaxSections entries. Lengths are checked
// against the bytes left before anything is allocated.

struct TSection {
    uint32_t Tag = 0;
    QByteArray Bytes;

    bool operator==(const TSection&) const = default;
};

using TSections = std::vector<TSection>;

// What a reader found in a file besides the object it loaded: the version byte and every
// section, known and unknown, in file order.
struct TFileLayout {
    int Version = 0;
    TSections Sections;
};

// Far above what any real file carries; it keeps a hostile list of empty sections from
// costing more memory than the file's own bytes.
inline constexpr int MaxSections = 256;

// The tag of four characters as stored: the first character in the lowest byte.
constexpr uint32_t SectionTag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 | uint32_t(uint8_t(name[2])) << 16 |
           uint32_t(uint8_t(name[3])) << 24;
}

// The tag's four characters ("SMTH").
QString SectionTagText(uint32_t tag);

// Reads sections from the reader's position to the end of its data. Throws the reader's
// message for a damaged list.
TSections ReadSections(ByteReader& in);
void WriteSections(ByteWriter& out, const TSections& sections);

// One capability's section: its tag, how its content is read into the object being loaded
// and how it is written from an object. Write gives nothing when the object does not need the
// section, so that an object needing none is saved in the older version, byte for byte. Read
// gets a reader over the section's bytes alone (with the file's "damaged" message); content it
// leaves unread makes the file damaged.
template <typename Target>
struct TSectionHandler {
    uint32_t Tag = 0;
    std::function<void(ByteReader& in, Target& target)> Read;
    std::function<std::optional<QByteArray>(const Target& target)> Write;
};

template <typename Target>
using TSectionTable = std::vector<TSectionHandler<Target>>;

// Hands each section with a known tag to its handler and returns the others, in file order.
template <typename Target>
TSections ReadKnownSections(const TSections& sections, const TSectionTable<Target>& table, Target& target,
                            const QString& damagedMessage)
{
    TSections unknown;
    for (const TSection& section : sections) {
        const TSectionHandler<Target>* handler = nullptr;
        for (const TSectionHandler<Target>& entry : table)
            if (entry.Tag == section.Tag)
                handler = &entry;
        if (handler == nullptr) {
            // A copy of its own, so that keeping it does not keep the whole file's data.
            unknown.push_back(TSection{section.Tag, QByteArray(section.Bytes.constData(), section.Bytes.size())});
            continue;
        }
        ByteReader in(section.Bytes, damagedMessage);
        handler->Read(in, target);
        in.Require(in.AtEnd());
    }
    return unknown;
}

// The sections a save writes: the known ones the object needs, in table order, then the
// unknown ones kept from the file it came from, in their order. An unknown section whose tag
// has become known is left out: its handler speaks for it now.
template <typename Target>
TSections SectionsToWrite(const Target& target, const TSectionTable<Target>& table, const TSections& unknown)
{
    TSections sections;
    for (const TSectionHandler<Target>& entry : table)
        if (std::optional<QByteArray> bytes = entry.Write(target))
            sections.push_back(TSection{entry.Tag, std::move(*bytes)});
    for (const TSection& section : unknown) {
        bool known = false;
        for (const TSectionHandler<Target>& entry : table)
            known = known || entry.Tag == section.Tag;
        if (!known)
            sections.push_back(section);
    }
    return sections;
}
