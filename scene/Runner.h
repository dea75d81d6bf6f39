#pragma once
#include "engine/core/World.h"

namespace scene {

// The runner, its models, the chaser, the main camera and the run's managers
// (run lifecycle, power-ups, HUD counters, sound). Part of the game scene.
void BuildRunner(eng::World& w, eng::GameObject& canvas);

// Clip lengths of the runner model's animation player, in seconds.
inline constexpr float kRunClip = 0.7f, kJumpClip = 2.0f / 3.0f, kRollClip = 1.0f, kFlyClip = 1.0f,
                       kDeathClip = 1.5f;

}  // namespace scene
