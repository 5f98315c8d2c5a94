#pragma once

#include "project/ProjectChanges.h"
#include "project/SoundClips.h"

#include <utility>
#include <vector>

// The project's sound clips before and after one change (load, move, remove, volume, mute).
// The clips' encoded bytes are shared between the two lists, not copied, so a step costs the
// few fields of each clip.
class TSoundClipsChanged : public TProjectChange {
public:
    TSoundClipsChanged(std::vector<TSoundClip> before, std::vector<TSoundClip> after)
        : before(std::move(before)), after(std::move(after)) {}
    void Apply(TProject& project, TChangeEffects& effects) override;
    void Revert(TProject& project, TChangeEffects& effects) override;

private:
    std::vector<TSoundClip> before;
    std::vector<TSoundClip> after;
};
