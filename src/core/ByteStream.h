#pragma once

#include "core/KeltoError.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <bit>
#include <cstring>
#include <utility>

// Little-endian memory streams for the file formats. The writer appends to a byte array;
// the reader is bounds-checked and throws KeltoError with the message it was given
// (for example "that .stk file is damaged") when the data ends too early.

class ByteWriter {
public:
    explicit ByteWriter(QByteArray& target) : out(target) {}

    void U8(uint8_t v) { out.append(static_cast<char>(v)); }
    void U16(uint16_t v) { Raw(v); }
    void I16(int16_t v) { Raw(v); }
    void U32(uint32_t v) { Raw(v); }
    void I32(int32_t v) { Raw(v); }
    void F32(float v) { Raw(v); }
    void F64(double v) { Raw(v); }
    void Bytes(const void* data, qsizetype size) { out.append(static_cast<const char*>(data), size); }
    void Bytes(const QByteArray& data) { out.append(data); }
    void Zeros(qsizetype count) { out.append(count, '\0'); }
    qsizetype Position() const { return out.size(); }
    QByteArray& Buffer() { return out; }

private:
    // Every supported platform is little-endian, which the static_assert below pins down.
    template <typename T>
    void Raw(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        out.append(reinterpret_cast<const char*>(&v), sizeof v);
    }

    QByteArray& out;
};

// Bytes [pos, pos + count) of `whole`, sharing its buffer (see ByteReader::SharedBytes); a
// copy when `whole` wraps foreign memory.
inline QByteArray SharedSlice(const QByteArray& whole, qsizetype pos, qsizetype count)
{
    QByteArray slice = whole;
    QByteArray::DataPointer& d = slice.data_ptr();
    if (!d.isMutable())
        return whole.mid(pos, count);
    d.setBegin(d.data() + pos);
    d.size = count;
    return slice;
}

class ByteReader {
public:
    ByteReader(const QByteArray& source, QString damagedMessage, qsizetype start = 0)
        : data(source), damaged(std::move(damagedMessage)), pos(start) {}

    uint8_t U8() { return Raw<uint8_t>(); }
    uint16_t U16() { return Raw<uint16_t>(); }
    int16_t I16() { return Raw<int16_t>(); }
    uint32_t U32() { return Raw<uint32_t>(); }
    int32_t I32() { return Raw<int32_t>(); }
    float F32() { return Raw<float>(); }
    double F64() { return Raw<double>(); }

    QByteArray Bytes(qsizetype count)
    {
        Need(count);
        QByteArray result = data.mid(pos, count);
        pos += count;
        return result;
    }
    // The same bytes without a copy: the result shares the source's buffer (and keeps all of
    // it alive), so that a large block, such as a sound file inside a project, is in memory
    // once. Unlike other byte arrays it is not followed by a terminating zero.
    QByteArray SharedBytes(qsizetype count)
    {
        Need(count);
        QByteArray result = SharedSlice(data, pos, count);
        pos += count;
        return result;
    }
    void Skip(qsizetype count)
    {
        Need(count);
        pos += count;
    }

    qsizetype Position() const { return pos; }
    void Seek(qsizetype position)
    {
        if (position < 0 || position > data.size())
            Fail();
        pos = position;
    }
    qsizetype Remaining() const { return data.size() - pos; }
    bool AtEnd() const { return pos >= data.size(); }
    const QByteArray& Data() const { return data; }
    const QString& DamagedMessage() const { return damaged; }

    // Throws the reader's message unless `condition` holds; for checks of what was read.
    void Require(bool condition) const
    {
        if (!condition)
            Fail();
    }
    [[noreturn]] void Fail() const { throw KeltoError(damaged); }

private:
    void Need(qsizetype count) const
    {
        if (count < 0 || count > data.size() - pos)
            Fail();
    }

    template <typename T>
    T Raw()
    {
        static_assert(std::endian::native == std::endian::little);
        Need(static_cast<qsizetype>(sizeof(T)));
        T v;
        std::memcpy(&v, data.constData() + pos, sizeof v);
        pos += static_cast<qsizetype>(sizeof v);
        return v;
    }

    const QByteArray& data;
    QString damaged;
    qsizetype pos;
};
