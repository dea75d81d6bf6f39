#pragma once
#include "engine/core/World.h"

class BaseMenu;

namespace scene::ui {

// The character screen (a template): the browsed character in front of the
// menu camera, its name, next / previous, choose or buy, the balance, home.
BaseMenu* CharacterScreen(eng::World& w);

}  // namespace scene::ui
