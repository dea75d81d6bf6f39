#pragma once
#include <string>

// The mission unlock rules that fire during play. The missions screen and
// claiming rewards arrive with the missions' own work.
struct MissionChecks {
    // Writes "Unlocked" under "Mission<n>" when `goal` holds and the mission
    // is still "locked"; true when it unlocked.
    static bool UnlockCheck(int n, bool goal);
    // The end-of-run checks, in their order.
    static void AtGameOver(int score, int coinsCollected, int& missionEightCounter);
    // A unicorn ride bought (after its coins are taken): counts towards mission 5,
    // and switches the menu's mission indicator on when it unlocks.
    static void RidePurchased();
};
