#pragma once
// The pause board standing in the 3D scene, with its three pressable buttons.
#include "engine/core/World.h"

namespace scene::ui {
void BuildPauseBoard(eng::World& w);
}  // namespace scene::ui
