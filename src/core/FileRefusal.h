#pragma once

#include "core/KeltoError.h"

#include <QString>

// What a reader's refusal tells the user about a file that is not `what` ("a Kelto project"):
// data that is not the zlib stream every Kelto file is becomes "not a Kelto project (it is not
// compressed data)"; other refusals keep their own words.
QString RefusalReason(const QString& what, const QString& refusal);

// The refusal with the file's name: "walk.klt is not a Kelto project (it is not compressed
// data)", or "walk.klt: that .klt file is damaged" for a refusal that does not name it yet.
KeltoError RefusalNamingTheFile(const QString& path, const QString& what, const KeltoError& refusal);

// Runs `read` (a reader of `path`) and names the file in whatever it refuses.
template <typename Read>
auto ReadNamingTheFile(const QString& path, const QString& what, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const KeltoError& refusal) {
        throw RefusalNamingTheFile(path, what, refusal);
    }
}
