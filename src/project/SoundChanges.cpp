#include "project/SoundChanges.h"

#include "project/Project.h"

void TSoundClipsChanged::Apply(TProject& project, TChangeEffects&) { project.Sounds = after; }

void TSoundClipsChanged::Revert(TProject& project, TChangeEffects&) { project.Sounds = before; }
