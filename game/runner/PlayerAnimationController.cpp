/*
 * Ends a roll and puts the runner model back on the clip that fits its current power. PlayerScript
 * calls it on landing and schedules it after slides and lane changes.
 */
#include "game/runner/PlayerAnimationController.h"

#include "engine/animation/Animation.h"
#include "game/core/RunState.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(PlayerAnimationController) {
    ENG_METHOD(PlayRunAnimation);
}

void PlayerAnimationController::PlayRunAnimation() {
    PlayerScript* runner = PlayerScript::instance();
    // Cleared before the state check, so a roll does not stay set when the run has stopped
    // meanwhile.
    if (runner) runner->isRolling = false;
    if (Game::gameState != Game::GameState::Playing) return;
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    bool unicorn = ppm && ppm->isUnicornRunPower;
    bool jetpack = ppm && ppm->isJetpackEnabled;
    eng::Animation* anim = runner ? runner->ModelAnimation() : nullptr;
    if (!unicorn && !jetpack) {
        if (anim) anim->Play("Run_d2");
        transform().SetLocalRotation(eng::Quat::identity());
    }
    if (jetpack && !unicorn && anim) anim->Play("Flying_d1");
}
