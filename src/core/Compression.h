#pragma once

#include <QByteArray>

// Whole-buffer zlib compression of the project and figure type files.

// Level selects from the table 0 -> none, 1 -> fastest, 2 -> library default, 3 -> best (9).
// Appends one complete zlib stream of all of `source` to `dest`.
void CompressStream(const QByteArray& source, QByteArray& dest, int level);

// Inflates the zlib stream that starts at `position` of `source` and appends the data to `dest`;
// it stops at the end of the stream or of the source. Invalid data raises KeltoError("Error");
// more than `limit` inflated bytes raise a KeltoError that says so, so a small hostile file
// cannot exhaust memory.
inline constexpr qsizetype DefaultInflateLimit = qsizetype(1) << 30;
void DecompressStream(const QByteArray& source, qsizetype position, QByteArray& dest,
                      qsizetype limit = DefaultInflateLimit);
