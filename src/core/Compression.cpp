#include "core/Compression.h"

#include "core/KeltoError.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

int ZlibLevel(int level)
{
    static constexpr std::array<int, 4> table{Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                                              Z_BEST_COMPRESSION};
    return (level >= 0 && level < 4) ? table[static_cast<size_t>(level)] : Z_BEST_COMPRESSION;
}

}  // namespace

void CompressStream(const QByteArray& source, QByteArray& dest, int level)
{
    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(level)) != Z_OK)
        throw KeltoError("Error");
    const uLong bound = deflateBound(&zs, static_cast<uLong>(source.size()));
    const qsizetype start = dest.size();
    dest.resize(start + static_cast<qsizetype>(bound));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData()));
    zs.avail_in = static_cast<uInt>(source.size());
    zs.next_out = reinterpret_cast<Bytef*>(dest.data() + start);
    zs.avail_out = static_cast<uInt>(bound);
    const int result = deflate(&zs, Z_FINISH);
    const uLong written = zs.total_out;
    deflateEnd(&zs);
    if (result != Z_STREAM_END) {
        dest.resize(start);
        throw KeltoError("Error");
    }
    dest.resize(start + static_cast<qsizetype>(written));
}

TInflateEnd InflateAppending(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit)
{
    z_stream zs{};
    if (position < 0 || position > source.size() || inflateInit(&zs) != Z_OK)
        return TInflateEnd::Invalid;
    const qsizetype packed = source.size() - position;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData() + position));
    zs.avail_in = static_cast<uInt>(packed);

    // Room for everything in one go when the data unpacks to at most 8 times its packed size, as
    // projects and figure types do (about 5 times); denser data doubles the room as it comes. At
    // most one byte past the limit, which shows a stream that goes beyond it.
    const qsizetype start = dest.size();
    const qsizetype most = limit + 1;
    qsizetype room = std::min(most, std::max<qsizetype>(4096, packed * 8));
    TInflateEnd end = TInflateEnd::Complete;
    for (;;) {
        const qsizetype used = dest.size() - start;
        dest.resize(start + room);
        zs.next_out = reinterpret_cast<Bytef*>(dest.data() + start + used);
        zs.avail_out = static_cast<uInt>(room - used);
        const int result = inflate(&zs, Z_NO_FLUSH);
        dest.resize(start + room - static_cast<qsizetype>(zs.avail_out));
        if (dest.size() - start > limit) {
            end = TInflateEnd::TooLarge;
            break;
        }
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK && result != Z_BUF_ERROR) {
            end = TInflateEnd::Invalid;
            break;
        }
        if (zs.avail_out > 0 && zs.avail_in == 0) {
            end = TInflateEnd::SourceEnded;  // the source ends inside the stream
            break;
        }
        if (zs.avail_out == 0)
            room = std::min(most, room * 2);
    }
    inflateEnd(&zs);
    return end;
}

void DecompressStream(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit)
{
    const qsizetype start = dest.size();
    switch (InflateAppending(source, position, dest, limit)) {
    case TInflateEnd::Complete:
    case TInflateEnd::SourceEnded:  // keep what came
        return;
    case TInflateEnd::TooLarge:
        dest.resize(start);
        throw KeltoError("the file inflates to more data than any real file holds");
    case TInflateEnd::Invalid:
        dest.resize(start);
        throw KeltoError("Error");
    }
}
