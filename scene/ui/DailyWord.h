#pragma once
#include "engine/core/World.h"

class BaseMenu;

namespace scene::ui {

// The word list, one word a day in order, each letter dropped as the track's letter pickup.
void BuildDailyWords(eng::World& w);
// The daily word screen (a template).
BaseMenu* DailyScreen(eng::World& w);
// The run's letter panel on the HUD and the word's slots on the pause board.
void LetterPanels(eng::World& w, eng::GameObject& hud, eng::GameObject& pauseBoard);

}  // namespace scene::ui
