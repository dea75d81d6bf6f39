#include "scene/ui/HudBinding.h"

#include <string>

#include "game/data/GameStats.h"
#include "game/ui/GamePlayGUI.h"

namespace scene::ui {

ENG_DEFINE_COMPONENT(HudBinding) {}

void HudBinding::Awake() {
    GamePlayGUI* gui = GamePlayGUI::instance();
    if (!gui) return;
    gui->scoreText = scoreText;
    gui->coinText = coinText;
    gui->highScoreText = highScoreText;
    // "BEAT YOUR BEST!" needs a best to beat: a first run has none.
    GameStats* stats = GameStats::Live();
    if (stats && stats->HighScore() <= 0) eng::SetActive(highScoreText, false);
    // A HUD made after a continue shows the counters it takes over.
    if (eng::Text* t = scoreText.get()) t->text = std::to_string(gui->score);
    if (eng::Text* t = coinText.get()) t->text = std::to_string(gui->coinsCollected);
}

}  // namespace scene::ui
