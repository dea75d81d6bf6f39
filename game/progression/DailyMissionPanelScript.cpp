/*
 * Runs the daily word screen's claim, driven by the reward state in GameStats: 0 is locked, 1 is
 * due, 2 is paid. Start lets the daily manager settle the date and then shows the button for that
 * state. A claim pays the current ladder step, celebrates on the main menu's widgets and closes
 * the screen a second later.
 */
#include "game/progression/DailyMissionPanelScript.h"

#include <string>

#include "engine/core/Singleton.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/audio/SoundManager.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"
#include "game/progression/_DailyChallengeManager.h"
#include "game/ui/MainMenuScreen.h"

ENG_DEFINE_COMPONENT(DailyMissionPanelScript) {
    ENG_METHOD(rewardBtnClick);
    ENG_METHOD(CloseDailyChallengeBtn);
    ENG_METHOD(RewardGain);
    ENG_METHOD(DisalbeParticle);
}

DailyMissionPanelScript* DailyMissionPanelScript::Instance() {
    return eng::LookUpInstance(instance);
}

void DailyMissionPanelScript::Start() {
    GameStats* stats = GameStats::Live();
    if (!stats) return;
    // The two overloads differ by argument: without one it reads the ladder step, with one it
    // stores it. The ladder ends at step 7, so a higher stored step starts again from 0.
    if (stats->GetRewardDailyChallenge() > 7) stats->GetRewardDailyChallenge(0);
    _DailyChallengeManager* daily = _DailyChallengeManager::instance();
    // Must come before the switch: on a new day this call sets the reward state to 0, and the
    // buttons have to follow the new state.
    if (daily) daily->Init_Challenge();
    switch (stats->RewardDailyChallenge()) {
        case 0:
            eng::SetActive(lockbtn, true);
            break;
        case 1:
            eng::SetActive(lockbtn, false);
            break;
        case 2:
            RewardGain();
            break;
        default:
            break;
    }
    if (daily) {
        daily->Initialize_Challenge_Data();
        daily->SetActiveDefaultPanels();
        daily->ShowCoins();
    }
}

void DailyMissionPanelScript::rewardBtnClick() {
    GameStats* stats = GameStats::Live();
    if (!stats || stats->RewardDailyChallenge() != 1) return;
    int step = stats->GetRewardDailyChallenge();
    if (step < 0 || step > 7) step = 0;
    const int pay = _DailyChallengeManager::LadderCoins(step);
    int balance = 0;
    // Coins and state 2 are written together. State 2 makes a second press return at the check
    // above, so the step is paid once.
    eng::PlayerPrefs::Batch([&] {
        balance = stats->EarnCoins(pay);
        stats->RewardDailyChallenge(2);
    });
    RewardGain();
    if (MainMenuScreen* menu = MainMenuScreen::Instance()) {
        if (!menu->lifeTimecoins.empty())
            if (eng::Text* t = menu->lifeTimecoins[0].get()) t->text = std::to_string(balance);
        eng::SetActive(menu->doneParticle, true);
    }
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->alphabetSound);
    Invoke<&DailyMissionPanelScript::DisalbeParticle>(1.0f);
}

void DailyMissionPanelScript::RewardGain() {
    eng::SetActive(rewardBtn, false);
}

void DailyMissionPanelScript::DisalbeParticle() {
    if (MainMenuScreen* menu = MainMenuScreen::Instance())
        eng::SetActive(menu->doneParticle, false);
    CloseDailyChallengeBtn();
}

void DailyMissionPanelScript::CloseDailyChallengeBtn() {
    if (MenuManager* mm = MenuManager::Instance()) {
        mm->PopMenu();
        mm->PushMenu(ScreenState::MainMenu);
    }
}
