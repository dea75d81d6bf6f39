#include "scene/ui/HudBinding.h"

#include <string>

#include "game/ui/GamePlayGUI.h"

namespace scene::ui {

ENG_DEFINE_COMPONENT(HudBinding) {}

void HudBinding::Awake() {
    GamePlayGUI* gui = GamePlayGUI::instance();
    if (!gui) return;
    gui->scoreText = scoreText;
    gui->coinText = coinText;
    gui->highScoreText = highScoreText;
    // A HUD made after a continue shows the counters it takes over.
    if (eng::Text* t = scoreText.get()) t->text = std::to_string(gui->score);
    if (eng::Text* t = coinText.get()) t->text = std::to_string(gui->coinsCollected);
}

}  // namespace scene::ui
