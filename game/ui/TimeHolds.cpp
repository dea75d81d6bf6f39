/*
 * Asks each possible holder whether it still stops time, and restarts time only when none does.
 */
#include "game/ui/TimeHolds.h"

#include "engine/core/World.h"
#include "game/ads/AdEmpty.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/HudController.h"
#include "game/ui/PauseScreenScript.h"

bool TimeHolds::Held() {
    if (HudController* hud = HudController::Instance();
        hud && (hud->PausePanelUp() || hud->CountingDown()))
        return true;
    if (PauseScreenScript* board = PauseScreenScript::Instance(); board && board->isIn())
        return true;
    if (DoubleTapPowerController* ride = DoubleTapPowerController::Instance();
        ride && ride->HoldsRun())
        return true;
    if (GameOverPannel* over = GameOverPannel::Instance(); over && over->HoldsTime()) return true;
    if (AdEmpty* ads = AdEmpty::Instance(); ads && ads->HoldsTime()) return true;
    return false;
}

// A caller must drop its own hold first, or Held() still sees it and nothing happens. A running
// count is itself a hold, so a second call does not restart it.
void TimeHolds::Resume() {
    if (Held()) return;
    // A run being played goes on after a count.
    HudController* hud = HudController::Instance();
    // The count is only for a stopped run that is waiting; otherwise time restarts at once.
    if (hud && eng::Time::timeScale() == 0 && hud->RunWaits()) {
        hud->CountDownToResume();
        return;
    }
    eng::Time::SetTimeScale(1);
}
