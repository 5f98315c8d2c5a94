#pragma once

#include "core/ByteStream.h"

#include <QByteArray>

#include <cstdint>

// One section as files hold it (4-byte tag, 4-byte little-endian length, bytes), written by hand
// so that the tests do not take the writer's word for the layout.
inline QByteArray Section(const char* tag, const QByteArray& bytes)
{
    QByteArray data(tag, 4);
    ByteWriter out(data);
    out.U32(static_cast<uint32_t>(bytes.size()));
    out.Bytes(bytes);
    return data;
}
