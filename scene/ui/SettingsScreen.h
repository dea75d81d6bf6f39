#pragma once
// The sound levels: a pop-up over the main menu or a paused run.
#include "engine/core/World.h"
#include "game/core/BaseMenu.h"

namespace scene::ui {
BaseMenu* SettingsScreen(eng::World& w);
}  // namespace scene::ui
