#pragma once
#include "game/core/RunTuning.h"

namespace scene {

// Every tuning value of a run, in one place: the scene gives them to its
// game manager, and tests that build a game manager of their own take them
// from here too.
void Tune(RunTuning& t);

}  // namespace scene
