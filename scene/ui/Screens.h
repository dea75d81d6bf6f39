#pragma once
#include "engine/core/World.h"

class MenuManager;

namespace scene::ui {

// The UI root of the game scene (tagged "Canvas") and its event system.
eng::GameObject& BuildCanvas(eng::World& w);
// Every screen template (made once per process) into the menu manager's list.
void BuildScreens(eng::World& w, MenuManager& mm);
// The advert bridge's own canvas with its loading panel, under `bridge`.
void BuildBridgeCanvas(eng::World& w, eng::GameObject& bridge);

}  // namespace scene::ui
