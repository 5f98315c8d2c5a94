/*
 * Moves clips along with a renumbering of the stored frames and records that as one step, whose
 * Apply and Revert swap in the whole clip list.
 */
#include "project/SoundChanges.h"

#include "project/Project.h"

#include <algorithm>

void TSoundClipsChanged::Apply(TProject& project, TChangeEffects&) { project.Sounds = after; }

void TSoundClipsChanged::Revert(TProject& project, TChangeEffects&) { project.Sounds = before; }

std::unique_ptr<TProjectChange> ClipsFollowFrames(TProject& project, int framesBefore,
                                                  const std::function<int(int)>& frameAfter)
{
    // With no frames the last index is 0, so the clamp below always has a valid range.
    const int last = std::max(project.FrameCount() - 1, 0);
    std::vector<TSoundClip> before = project.Sounds;  // the encoded bytes are shared, not copied
    bool moved = false;
    for (TSoundClip& clip : project.Sounds) {
        if (clip.StartFrame >= framesBefore)
            continue;
        const int start = std::clamp(frameAfter(clip.StartFrame), 0, last);
        moved = moved || start != clip.StartFrame;
        clip.StartFrame = start;
    }
    // No step is made when every start stayed where it was.
    if (!moved)
        return nullptr;
    return std::make_unique<TSoundClipsChanged>(std::move(before), project.Sounds);
}
