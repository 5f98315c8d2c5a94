#pragma once

#include "project/ProjectFile.h"

// Lowers the most data a project or recovery file may hold for the life of the object, so the
// refusal of a save shows without a project of 1 GiB.
class TProjectDataLimit {
public:
    explicit TProjectDataLimit(qsizetype bytes) { SetProjectDataLimit(bytes); }
    ~TProjectDataLimit() { SetProjectDataLimit(0); }
    TProjectDataLimit(const TProjectDataLimit&) = delete;
    TProjectDataLimit& operator=(const TProjectDataLimit&) = delete;
};
