/*
 * Writes one fixed set of run settings into the RunTuning the caller passes, overwriting earlier
 * values; fields not named here stay untouched.
 */
#include "scene/Tuning.h"

namespace scene {

void Tune(RunTuning& t) {
    t.lanePositions = {-8.0f, 0.0f, 8.0f};
    t.platformCurveAmount = {0.0f, -0.0005f, 0.0f, 0.0f};
    t.powerDuration = 7;
    t.unicronPowerDuration = 10;
    t.jumpHeight = 40;
    t.gravity = 120;
    t.jetPackHeight = 30;
    t.playerStartSpeed = 50;
    t.speedBoostDueToJetPack = 2;
    t.playerLeftRightSpeed = 30;
    t.gapBetweenCoins = 6;
}

}  // namespace scene
