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

void DecompressStream(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit)
{
    if (position < 0 || position > source.size())
        throw KeltoError("Error");
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw KeltoError("Error");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData() + position));
    zs.avail_in = static_cast<uInt>(source.size() - position);

    constexpr qsizetype blockSize = 4096;
    const qsizetype start = dest.size();
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        const qsizetype before = dest.size();
        // At most one byte past the limit, which shows a stream that goes beyond it.
        const qsizetype block = std::min(blockSize, limit + 1 - (before - start));
        dest.resize(before + block);
        zs.next_out = reinterpret_cast<Bytef*>(dest.data() + before);
        zs.avail_out = static_cast<uInt>(block);
        result = inflate(&zs, Z_NO_FLUSH);
        dest.resize(before + block - static_cast<qsizetype>(zs.avail_out));
        if (dest.size() - start > limit) {
            inflateEnd(&zs);
            dest.resize(start);
            throw KeltoError("the file inflates to more data than any real file holds");
        }
        if (result == Z_BUF_ERROR && zs.avail_in == 0)
            break;  // the source ended before the stream did: keep what came
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&zs);
            dest.resize(start);
            throw KeltoError("Error");
        }
    }
    inflateEnd(&zs);
}
