#pragma once
// The pause board standing in the 3D scene, with its three pressable buttons.
#include "engine/core/World.h"

class PauseScreenScript;

namespace scene::ui {
PauseScreenScript* BuildPauseBoard(eng::World& w);
void RegisterPauseBoardArt();
}  // namespace scene::ui
