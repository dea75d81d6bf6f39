/*
 * Keeps the end screens' widgets current by polling: each component reads the screen state or live
 * stats every frame and writes to its widget, skipping a missing one.
 */
#include "game/ui/GameOverLook.h"

#include <string>

#include "game/core/ScreenState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(ContinuePriceLook) {}
ENG_DEFINE_COMPONENT(BestScoreLabel) {}
ENG_DEFINE_COMPONENT(RecordShade) {}

void RecordShade::Update() {
    const bool record = ScreenIs(ScreenState::HighScorePanel);
    if (eng::Image* i = shade.get(); i && i->enabled() == record) i->SetEnabled(!record);
}

// A balance equal to the price is enough: 200 coins against 200 gives false, as do missing stats
// or flags.
bool ContinuePriceLook::Short() {
    GameStats* stats = GameStats::Live();
    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    return stats && flags && stats->CoinsCount() < flags->saveMeCoins;
}

void ContinuePriceLook::Refresh() {
    const bool isShort = Short();
    if (eng::Image* b = button.get()) b->color = isShort ? shortOf : ready;
    if (eng::Text* t = price.get()) t->color.a = isShort ? 0.6f : 1.0f;
}

void BestScoreLabel::OnEnable() {
    // -1 differs from any best of zero or more, so Show writes the text afresh on each enable.
    shown_ = -1;
    Show();
}

void BestScoreLabel::Update() {
    Show();
}

void BestScoreLabel::Show() {
    GameStats* stats = GameStats::Live();
    const int best = stats ? stats->HighScore() : 0;
    if (best == shown_) return;  // text only when it changes: no allocation a frame
    shown_ = best;
    if (eng::Text* t = text.get()) t->text = std::to_string(best);
}
