#pragma once
// The tutorial's three swipe hints on the HUD, with the cues that ask for them.
#include "engine/core/World.h"

namespace scene::ui {
void TutorialHints(eng::World& w, eng::GameObject& hud);
// The hints' pictures, with the other UI pictures.
void RegisterHintPictures();
}  // namespace scene::ui
