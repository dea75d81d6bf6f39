#pragma once
#include <vector>

#include "engine/core/Math.h"

// The numbers a run is played by. The scene sets every one of them
// (scene/Tuning.cpp); the live game manager carries them, and code that only
// reads them includes this and not the game manager.
struct RunTuning {
    eng::Vec4 platformCurveAmount;  // the curved world's bend
    int powerDuration = 0;          // seconds of a power-up before bought extras
    int unicronPowerDuration = 0;   // seconds of a ride
    std::vector<float> lanePositions;
    float jumpHeight = 0;
    float gravity = 0;
    float jetPackHeight = 0;
    float playerStartSpeed = 0;
    float speedBoostDueToJetPack = 0;
    float playerLeftRightSpeed = 0;
    float gapBetweenCoins = 0;

    // The live game manager's; nothing without one.
    static const RunTuning* Live();
};
