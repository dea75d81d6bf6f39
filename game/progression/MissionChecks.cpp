/*
 * Moves missions from "locked" to "Unlocked" in PlayerPrefs when their goals are met in play. The
 * callers here go through UnlockCheck, which also raises a shared flag that a mission was
 * completed.
 */
#include "game/progression/MissionChecks.h"

#include "engine/core/Math.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Tween.h"
#include "game/core/GameManager.h"
#include "game/core/ScriptDontDestory.h"
#include "game/ui/MainMenuScreen.h"

namespace {
std::string Key(int n) {
    return "Mission" + std::to_string(n);
}
bool Locked(int n) {
    return eng::PlayerPrefs::GetString(Key(n)) == "locked";
}
}  // namespace

bool MissionChecks::UnlockCheck(int n, bool goal) {
    // Only "locked" can change, so a mission already unlocked or claimed is never set back.
    if (!goal || !Locked(n)) return false;
    eng::PlayerPrefs::SetString(Key(n), "Unlocked");
    if (ScriptDontDestory* flags = ScriptDontDestory::Instance())
        flags->missionCompleteCheck = true;
    return true;
}

void MissionChecks::AtGameOver(int score, int coins, int& missionEightCounter) {
    // Counted before the checks below, so the run that takes the counter from 4 to 5 unlocks
    // mission 7 at once. The counter stops rising at 6.
    if (Locked(7) && missionEightCounter <= 5)
        missionEightCounter = eng::SaturatingAdd(missionEightCounter, 1);
    UnlockCheck(1, score >= 1000);
    UnlockCheck(4, score >= 3000);
    UnlockCheck(0, coins >= 500);
    UnlockCheck(3, coins >= 1000);
    UnlockCheck(9, score >= 30000);
    UnlockCheck(7, missionEightCounter >= 5);
}

void MissionChecks::RidePurchased() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    if (gm->missionSixCounter <= 5 && Locked(5))
        gm->missionSixCounter = eng::SaturatingAdd(gm->missionSixCounter, 1);
    // True just on the purchase that unlocks the mission, so later rides leave the menu's
    // indicator alone.
    if (UnlockCheck(5, gm->missionSixCounter >= 5))
        if (MainMenuScreen* menu = MainMenuScreen::Instance()) {
            if (eng::GameObject* btn = menu->missionBtn.get())
                if (auto* t = btn->GetComponent<eng::TweenScale>()) t->SetEnabled(true);
            eng::SetActive(menu->missionCompleteSplash, true);
        }
}
