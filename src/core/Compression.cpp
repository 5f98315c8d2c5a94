/*
 * Compresses and inflates whole buffers with zlib, always appending to the destination and cutting
 * it back to its old size on failure. The plain CompressStream sizes its output once with
 * deflateBound. The variant with stored ranges drives a TDeflater, dropping to level 0 for each
 * range so that its bytes go in stored blocks. InflateAppending and InflateDevice share
 * InflateInto, which grows the output as it fills and stops one byte past the limit.
 * DecompressStream turns that outcome into data or a KeltoError.
 */
#include "core/Compression.h"

#include "core/KeltoError.h"

#include <QIODevice>

#include <zlib.h>

#include <algorithm>
#include <array>

namespace {

int ZlibLevel(int level)
{
    static constexpr std::array<int, 4> table{Z_NO_COMPRESSION, Z_BEST_SPEED, Z_DEFAULT_COMPRESSION,
                                              Z_BEST_COMPRESSION};
    // 2 gives the library default, and anything outside 0 to 3, such as 7 or -1, gives best
    // compression.
    return (level >= 0 && level < 4) ? table[static_cast<size_t>(level)] : Z_BEST_COMPRESSION;
}

// One zlib stream written to the end of a byte array in pieces, each at its own level.
class TDeflater {
public:
    TDeflater(QByteArray& dest, int level, qsizetype expected) : dest(dest), start(dest.size())
    {
        if (deflateInit(&zs, ZlibLevel(level)) != Z_OK)
            throw KeltoError("Error");
        // Bytes before `start` are never touched, and `expected` bytes are made ready at once, so
        // most inputs need no growth.
        dest.resize(start + expected);
        Point();
    }
    ~TDeflater() { deflateEnd(&zs); }
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Later input goes at `level`; what came before is finished at the old one.
    void SetLevel(int level)
    {
        for (;;) {
            Room(MinRoom);
            const int result = deflateParams(&zs, ZlibLevel(level), Z_DEFAULT_STRATEGY);
            if (result == Z_OK)
                return;
            // Z_BUF_ERROR means deflateParams had no room to flush the input taken at the old
            // level, so the room grows and the call is repeated.
            if (result != Z_BUF_ERROR)
                Fail();
            Room(Used() + MinRoom);  // more room, and again
        }
    }

    void Add(const char* data, qsizetype size, int flush)
    {
        // This is set once: deflate advances next_in, so each new chunk continues where the last
        // one ended.
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        qsizetype left = size;
        for (;;) {
            if (zs.avail_in == 0 && left > 0) {
                // avail_in is an unsigned int, so input goes in at most 1 GiB at a time.
                const qsizetype chunk = std::min<qsizetype>(left, MaxChunk);
                zs.avail_in = static_cast<uInt>(chunk);
                left -= chunk;
            }
            Room(MinRoom);
            const int result = deflate(&zs, left > 0 ? Z_NO_FLUSH : flush);
            if (result == Z_STREAM_END)
                return;
            if (result != Z_OK && result != Z_BUF_ERROR)
                Fail();
            // Without a flush, all input taken with output room still free means deflate is
            // waiting for input, so the call is done; a Z_BUF_ERROR result is only a pass without
            // progress.
            if (flush == Z_NO_FLUSH && left == 0 && zs.avail_in == 0 && zs.avail_out > 0)
                return;
        }
    }

    void Finish() { dest.resize(start + Used()); }

private:
    static constexpr qsizetype MinRoom = 1 << 16;
    static constexpr qsizetype MaxChunk = qsizetype(1) << 30;

    qsizetype Used() const { return static_cast<qsizetype>(zs.total_out); }

    // At least `bytes` free after what is written, growing by half at least.
    void Room(qsizetype bytes)
    {
        const qsizetype free = dest.size() - start - Used();
        if (free < bytes)
            dest.resize(dest.size() + std::max(bytes - free, (dest.size() - start) / 2));
        // resize may move the buffer, so the output pointer is set again on every call.
        Point();
    }

    void Point()
    {
        zs.next_out = reinterpret_cast<Bytef*>(dest.data() + start + Used());
        zs.avail_out = static_cast<uInt>(std::min<qsizetype>(dest.size() - start - Used(), MaxChunk));
    }

    [[noreturn]] void Fail()
    {
        // Removes this stream's partial output, leaving dest as it was before the constructor.
        dest.resize(start);
        throw KeltoError("Error");
    }

    QByteArray& dest;
    const qsizetype start;
    z_stream zs{};
};

}  // namespace

void CompressStream(const QByteArray& source, QByteArray& dest, int level, const std::vector<TByteRange>& stored)
{
    if (stored.empty()) {
        CompressStream(source, dest, level);
        return;
    }
    // Stored blocks add 5 bytes to every 64 KiB; the rest compresses.
    TDeflater deflater(dest, level, source.size() + source.size() / 4096 + 1024);
    qsizetype position = 0;
    for (const TByteRange& range : stored) {
        // Each gap goes at the caller's level and each range at level 0; ranges that are ascending
        // and apart keep range.Start - position non-negative.
        deflater.Add(source.constData() + position, range.Start - position, Z_NO_FLUSH);
        deflater.SetLevel(0);
        deflater.Add(source.constData() + range.Start, range.Length, Z_NO_FLUSH);
        deflater.SetLevel(level);
        position = range.Start + range.Length;
    }
    // The tail, possibly empty, goes with Z_FINISH, which closes the stream.
    deflater.Add(source.constData() + position, source.size() - position, Z_FINISH);
    deflater.Finish();
}

void CompressStream(const QByteArray& source, QByteArray& dest, int level)
{
    z_stream zs{};
    if (deflateInit(&zs, ZlibLevel(level)) != Z_OK)
        throw KeltoError("Error");
    // deflateBound is the most output deflate can make for this input, so one Z_FINISH call is
    // expected to end the stream; otherwise the appended room is removed.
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

namespace {

// Inflates into `dest` what zs is given, and what `refill` gives whenever zs has taken all it
// was given (false: the source has ended). The room is sized once for data that unpacks to
// at most 8 times `packed`, as projects and figure types do (about 5 times); denser data
// doubles it as it comes. At most one byte past the limit, which shows a stream that goes
// beyond it.
template <typename Refill>
TInflateEnd InflateInto(z_stream& zs, QByteArray& dest, qsizetype limit, qsizetype packed, Refill refill)
{
    const qsizetype start = dest.size();
    const qsizetype most = limit + 1;
    // For example, 100 KiB packed starts with 800 KiB of room and 100 bytes packed starts with
    // 4096, both capped at limit + 1.
    qsizetype room = std::min(most, std::max<qsizetype>(4096, packed * 8));
    for (;;) {
        const qsizetype used = dest.size() - start;
        dest.resize(start + room);
        zs.next_out = reinterpret_cast<Bytef*>(dest.data() + start + used);
        zs.avail_out = static_cast<uInt>(room - used);
        const int result = inflate(&zs, Z_NO_FLUSH);
        dest.resize(start + room - static_cast<qsizetype>(zs.avail_out));
        // This is checked before the result, so even a completed stream beyond the limit is
        // TooLarge. Since room never exceeds most, a full buffer at most fails here, and the loop
        // never runs on with no room.
        if (dest.size() - start > limit)
            return TInflateEnd::TooLarge;
        if (result == Z_STREAM_END)
            return TInflateEnd::Complete;
        if (result != Z_OK && result != Z_BUF_ERROR)
            return TInflateEnd::Invalid;
        // refill runs only once the input is used up. With nothing more to read and free room
        // left, the stream cannot go on; full room is doubled instead, since inflate may hold more
        // output.
        if (zs.avail_in == 0 && !refill() && zs.avail_out > 0)
            return TInflateEnd::SourceEnded;  // the source ends inside the stream
        if (zs.avail_out == 0)
            room = std::min(most, room * 2);
    }
}

}  // namespace

TInflateEnd InflateAppending(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit)
{
    z_stream zs{};
    if (position < 0 || position > source.size() || inflateInit(&zs) != Z_OK)
        return TInflateEnd::Invalid;
    const qsizetype packed = source.size() - position;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(source.constData() + position));
    zs.avail_in = static_cast<uInt>(packed);
    // The whole stream is in memory, so there is nothing to refill.
    const TInflateEnd end = InflateInto(zs, dest, limit, packed, [] { return false; });
    inflateEnd(&zs);
    return end;
}

TInflateEnd InflateDevice(QIODevice& device, QByteArray& dest, qsizetype limit)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return TInflateEnd::Invalid;
    std::vector<char> piece(qsizetype(1) << 20);
    const auto refill = [&] {
        const qint64 got = device.read(piece.data(), qint64(piece.size()));
        zs.next_in = reinterpret_cast<Bytef*>(piece.data());
        // A failed read gives -1, which counts as no input and ends the source.
        zs.avail_in = static_cast<uInt>(std::max<qint64>(got, 0));
        return got > 0;
    };
    // The first piece is read here, as InflateInto refills only after zs has taken all it was
    // given.
    refill();
    const TInflateEnd end = InflateInto(zs, dest, limit, std::max<qsizetype>(device.size(), 0), refill);
    inflateEnd(&zs);
    return end;
}

void DecompressStream(const QByteArray& source, qsizetype position, QByteArray& dest, qsizetype limit)
{
    const qsizetype start = dest.size();
    switch (InflateAppending(source, position, dest, limit)) {
    case TInflateEnd::Complete:
    // A stream cut short keeps the data inflated before the cut.
    case TInflateEnd::SourceEnded:  // keep what came
        return;
    // Both errors drop what this call appended before throwing.
    case TInflateEnd::TooLarge:
        dest.resize(start);
        throw KeltoError("the file inflates to more data than any real file holds");
    case TInflateEnd::Invalid:
        dest.resize(start);
        throw KeltoError("Error");
    }
}
