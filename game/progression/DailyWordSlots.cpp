/*
 * Points the daily word's manager at this screen's slots and panels, replacing those of the screen
 * made before.
 */
#include "game/progression/DailyWordSlots.h"

#include "game/progression/_DailyChallengeManager.h"

ENG_DEFINE_COMPONENT(DailyWordSlots) {}

void DailyWordSlots::Awake() {
    _DailyChallengeManager* daily = _DailyChallengeManager::instance();
    if (!daily) return;
    daily->DailyChallengeText_Image = letters;
    daily->pauseImagesChanges = pauseLetters;
    daily->dailyChallengePanel = letterPanel;
    daily->timerPanel = timerPanel;
    // Last, so that it works on the slots just handed over.
    daily->Initialize_Challenge_Data();
}
