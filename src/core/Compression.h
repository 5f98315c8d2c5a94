#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <vector>

// Whole-buffer zlib compression of the project and figure type files.

// Level selects from the table 0 -> none, 1 -> fastest, 2 -> library default, 3 -> best (9).
// Appends one complete zlib stream of all of `source` to `dest`.
void CompressStream(const QByteArray& source, QByteArray& dest, int level);

// The same, but the bytes of each range in `stored` (ascending, apart, inside `source`) go in
// stored blocks, as they are: still one zlib stream that any inflater reads, and those bytes
// cost only a copy to inflate. For data that does not compress, such as encoded sound.
struct TByteRange {
    qsizetype Start = 0;
    qsizetype Length = 0;
};
void CompressStream(const QByteArray& source, QByteArray& dest, int level, const std::vector<TByteRange>& stored);

// Inflates the zlib stream that starts at `position` of `source` and appends the data to `dest`,
// at most `limit` bytes of it; the buffer is sized once for data that unpacks to up to 8 times its
// packed size and grows by doubling beyond. Tells how the stream ended; on Invalid or TooLarge
// `dest` may hold part of the data.
enum class TInflateEnd {
    Complete,     // the stream ended, its checksum matched
    SourceEnded,  // the source ended inside the stream
    TooLarge,     // more than `limit` bytes
    Invalid,      // not a zlib stream, or damaged
};
TInflateEnd InflateAppending(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit);
// The same for a stream read from `device` a piece at a time, so that its packed bytes are
// never held whole beside the data; the room is sized by the device's size. A failed read ends
// the source: the caller tells it by the device's error.
TInflateEnd InflateDevice(QIODevice& device, QByteArray& dest, qsizetype limit);

// Inflates the zlib stream that starts at `position` of `source` and appends the data to `dest`;
// it stops at the end of the stream or of the source. Invalid data raises KeltoError("Error");
// more than `limit` inflated bytes raise a KeltoError that says so, so a small hostile file
// cannot exhaust memory.
// The message of data that is not a zlib stream; the commands name the file around it
// (FileRefusal.h).
inline const QString NotCompressedMessage = QStringLiteral("Error");
inline constexpr qsizetype DefaultInflateLimit = qsizetype(1) << 30;
void DecompressStream(const QByteArray& source, qsizetype position, QByteArray& dest,
                      qsizetype limit = DefaultInflateLimit);
