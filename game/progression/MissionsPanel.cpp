/*
 * Shows each mission's stored state on its row and pays out the claim. The state string under
 * "Mission<i>" decides everything: "locked" greys the button, "Unlocked" makes it pressable and
 * "Completed" swaps it for the tick. MissionsPanel::Start paints the rows from those strings;
 * Mission::MissionClick moves one from "Unlocked" to "Completed", pays the coins and updates its
 * own row without a repaint of the others.
 */
#include "game/progression/MissionsPanel.h"

#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Tween.h"
#include "game/audio/SoundManager.h"
#include "game/core/MenuManager.h"
#include "game/data/GameStats.h"
#include "game/ui/MainMenuScreen.h"

ENG_DEFINE_COMPONENT(Mission) {
    ENG_METHOD(MissionClick);
    ENG_METHOD(DisalbeParticle);
}

ENG_DEFINE_COMPONENT(MissionsPanel) {
    ENG_METHOD(HomeBtnCallBack);
}

namespace {
std::string Key(int i) {
    return "Mission" + std::to_string(i);
}
// The main menu's mission indicator, on or off (and pulsing when on and asked).
void Indicator(bool on, bool pulse) {
    // The menu, its button and the tween may each be absent. Without the tween the splash is still
    // switched, and just the pulse is left out.
    MainMenuScreen* menu = MainMenuScreen::Instance();
    if (!menu) return;
    eng::GameObject* btn = menu->missionBtn.get();
    auto* t = btn ? btn->GetComponent<eng::TweenScale>() : nullptr;
    if (t) t->SetEnabled(on);
    eng::SetActive(menu->missionCompleteSplash, on);
    if (t && on && pulse) t->Play(true, -1);
}
// A claim that cannot be taken yet looks greyed out.
constexpr eng::Color kWaiting{0.42f, 0.45f, 0.52f, 1};
constexpr eng::Color kReady{0.30f, 0.78f, 0.35f, 1};
void Look(eng::GameObject* btn, eng::Color c) {
    if (auto* img = btn ? btn->GetComponent<eng::Image>() : nullptr) img->color = c;
}
}  // namespace

void Mission::MissionClick(int i) {
    if (i < 0 || i >= MissionsPanel::totalMission) return;
    // This is what makes the claim pay once: after the batch below the state is "Completed", so
    // another press ends here.
    if (eng::PlayerPrefs::GetString(Key(i)) != "Unlocked") return;
    GameStats* stats = GameStats::Live();
    int balance = 0;
    // The new state and the coins are stored as one batch, so a claim is not saved as completed
    // without its payment.
    eng::PlayerPrefs::Batch([&] {
        eng::PlayerPrefs::SetString(Key(i), "Completed");
        if (stats) {
            balance = stats->EarnCoins(coinsOnCompletion);
        }
    });
    eng::SetActive(coinsBtn, false);
    eng::SetActive(tick, true);
    MainMenuScreen* menu = MainMenuScreen::Instance();
    if (menu && !menu->lifeTimecoins.empty())
        if (eng::Text* t = menu->lifeTimecoins[0].get()) t->text = std::to_string(balance);
    Indicator(false, false);
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->alphabetSound);
    // If the particle is already showing from another claim, it is left to the timer that was set
    // then, and no second one is started.
    if (menu && menu->doneParticle && !menu->doneParticle->activeSelf()) {
        menu->doneParticle->SetActive(true);
        Invoke<&Mission::DisalbeParticle>(0.52f);
    }
}

void Mission::DisalbeParticle() {
    if (MainMenuScreen* menu = MainMenuScreen::Instance())
        eng::SetActive(menu->doneParticle, false);
}

// Only the rows the screen has: an eleventh key, or a row missing, is skipped.
void MissionsPanel::Start() {
    // Keys and rows share the index i, so the order of the mission list decides which stored state
    // a row shows.
    for (int i = 0; i < totalMission; ++i) {
        Mission* m = static_cast<size_t>(i) < mission.size() ? mission[static_cast<size_t>(i)].get()
                                                             : nullptr;
        if (!m) continue;
        const std::string state = eng::PlayerPrefs::GetString(Key(i));
        eng::GameObject* btn = m->coinsBtn.get();
        auto* b = btn ? btn->GetComponent<eng::Button>() : nullptr;
        if (state == "locked") {
            if (btn) btn->SetActive(true);
            if (b) b->interactable = false;
            Look(btn, kWaiting);
            eng::SetActive(m->tick, false);
        } else if (state == "Unlocked") {
            if (btn) btn->SetActive(true);
            if (b) b->interactable = true;
            Look(btn, kReady);
            eng::SetActive(m->tick, false);
            // One unlocked row is enough to switch the indicator on; the other states leave it as
            // it is.
            Indicator(true, true);
        } else if (state == "Completed") {
            if (btn) btn->SetActive(false);
            eng::SetActive(m->tick, true);
        }
    }
}

void MissionsPanel::HomeBtnCallBack() {
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenu();
}
