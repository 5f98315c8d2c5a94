#pragma once

#include <QByteArray>

// The project of the loading benchmarks: `frames` frames at 505 x 425 with `figures` Stickmen
// each, every frame posed differently (each figure turns one limb and steps a little from the
// frame before, like an animation). Returns the uncompressed project data; ProjectFileBytes of
// the same project is its file.
struct TStickmenProject {
    QByteArray Data;  // uncompressed
    QByteArray File;  // compressed, as written
};
TStickmenProject MakeStickmenProject(int frames, int figures);
