#pragma once
// The exit question and the high-score panel.
#include "engine/core/World.h"
#include "game/core/BaseMenu.h"

namespace scene::ui {
BaseMenu* ExitScreen(eng::World& w);
BaseMenu* HighScoreScreen(eng::World& w);
}  // namespace scene::ui
