#pragma once
#include "engine/core/World.h"

class BaseMenu;

namespace scene::ui {

// The missions screen (a template): ten rows, each goal in words, its reward and claim.
BaseMenu* MissionsScreen(eng::World& w);

}  // namespace scene::ui
