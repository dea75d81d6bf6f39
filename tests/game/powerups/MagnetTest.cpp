/*
 * Runs the coin magnet over live frames and compares the collected count before and after. The
 * fixture puts the runner in a lane, switches off the pooled coins and turns the magnet on; each
 * test then lays its own coins, so a change in the count comes from them. One test wants a whole
 * row collected, the other wants a coin stopped by a train and left uncounted.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/RunTuning.h"
#include "game/powerups/CoinScript.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/track/ObjectPooling.h"
#include "game/ui/GamePlayGUI.h"
#include "tests/game/runner/LiveRun.h"

namespace {

using live_run::LiveRun;

// A run in `lane` with the magnet on and no coin on the track but the
// ones a test lays.
struct Magnet : LiveRun {
    explicit Magnet(int lane) {
        Play();
        // Both lane fields and the x below are set together, so the runner's position agrees with
        // its lane before the next frame runs.
        runner().currentLane = runner().previousLane = lane;
        eng::Vec3 p = pos();
        p.x = RunTuning::Live()->lanePositions[static_cast<size_t>(lane)];
        runner().transform().SetPosition(p);
        if (ObjectPooling* pool = ObjectPoolingManager::instance()->coinPool.get())
            for (auto& c : pool->objectArrayList) eng::SetActive(c, false);
        PlayerPowerManager::instance()->EnableMagnet();
        Frames(1);
    }
    int collected() { return GamePlayGUI::instance()->coinsCollected; }
    eng::GameObject& CoinAt(int lane, float ahead) {
        const float x = RunTuning::Live()->lanePositions[static_cast<size_t>(lane)];
        return Place("Coin", {x, 0, pos().z + ahead});
    }
};

TEST(Magnet, PullsInARowAcrossAllThreeLanesFromAnyLane) {
    for (int lane : {0, 1, 2})
        for (float speed : {40.0f, 50.0f, 52.0f}) {
            SCOPED_TRACE("runner in lane " + std::to_string(lane) + " at " + std::to_string(speed));
            Magnet t(lane);
            t.runner().speed = speed;
            const int before = t.collected();
            for (int coinLane : {0, 1, 2}) t.CoinAt(coinLane, 60);
            t.Seconds(2.0f);
            EXPECT_EQ(t.collected() - before, 3);
        }
}

TEST(Magnet, APulledCoinThatMeetsATrainIsClearedThere) {
    Magnet t(1);
    const float z = t.pos().z;
    t.Place("Train", {-8, 0, z + 10});  // its body ends 34.5 ahead
    eng::GameObject& coin = t.CoinAt(0, 37);
    const int before = t.collected();
    // Set by hand, so the test does not depend on when the magnet would take this coin, which lies
    // 2.5 beyond the train's end.
    coin.GetComponent<CoinScript>()->moveCoinTowardsPlayer = true;
    t.Seconds(1.0f);
    EXPECT_FALSE(coin.activeSelf());
    EXPECT_EQ(t.collected(), before) << "it does not fly through to the runner";
}

}  // namespace
