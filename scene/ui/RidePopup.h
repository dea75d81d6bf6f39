#pragma once
#include "engine/core/World.h"

namespace scene::ui {

// The ride buyer popup on a canvas of its own above the screens, hidden
// until the main menu or the run's ride counter opens it.
void BuildRidePopup(eng::World& w);

}  // namespace scene::ui
