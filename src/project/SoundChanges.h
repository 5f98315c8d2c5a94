#pragma once

#include "project/ProjectChanges.h"
#include "project/SoundClips.h"

#include <functional>
#include <memory>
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

// Clips follow their frames through a change of the stored frames: a clip that starts on one
// of the `framesBefore` frames the project had before the change starts on `frameAfter(start)`
// afterwards, at most on the last frame (a clip whose frame was removed is given the place its
// frame left). A clip starting past the end has no frame to follow and stays. Sets the new
// starts and returns the change that goes back to the old ones, or nothing when no clip moved.
std::unique_ptr<TProjectChange> ClipsFollowFrames(TProject& project, int framesBefore,
                                                  const std::function<int(int)>& frameAfter);
