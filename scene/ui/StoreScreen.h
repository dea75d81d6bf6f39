#pragma once
#include "engine/core/World.h"

class BaseMenu;

namespace scene::ui {

// The power-up store's screen template, with its prices and base durations.
BaseMenu* StoreScreen(eng::World& w);

}  // namespace scene::ui
