#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "game/core/GameManager.h"
#include "game/powerups/CoinScript.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/powerups/UpperCoinsScript.h"
#include "game/track/ObjectPooling.h"
#include "tests/game/runner/LiveRun.h"

namespace {

using live_run::LiveRun;

TEST(JetpackTrail, LaysTenCoinsASecondOfFlightSwitchingLaneEveryTenthAndClearsAfter) {
    LiveRun run;
    run.Play();
    GameManager* gm = GameManager::Instance();
    UpperCoinsScript* trail = UpperCoinsScript::instance();
    ASSERT_TRUE(gm && trail);
    const float runnerZ = run.runner().transform().position().z;
    PlayerPowerManager::instance()->EnableJetPack();
    // One coin a frame, 6 apart: the first 29 are out before the runner reaches any.
    run.Seconds(0.5f);
    ASSERT_EQ(gm->numberOfUpperCoins, 70) << "7 s of flight";
    ASSERT_GE(trail->UpperCoinList.size(), 29u);
    std::set<float> lanesOfRun[3];
    for (size_t i = 0; i < 29; ++i) {
        eng::GameObject* c = trail->UpperCoinList[i].get();
        ASSERT_TRUE(c && c->activeSelf());
        eng::Vec3 p = c->transform().position();
        EXPECT_FLOAT_EQ(p.y, gm->jetPackHeight);
        lanesOfRun[(i + 1) / 10].insert(p.x);
        if (i == 0) {
            EXPECT_NEAR(p.z, runnerZ + 106, 1.5f) << "100 ahead, then one gap";
        }
    }
    run.Seconds(1.5f);
    EXPECT_EQ(trail->UpperCoinList.size(), 70u);
    EXPECT_EQ(lanesOfRun[0], std::set<float>{0.0f}) << "coins 1 to 9 in the runner's (centre) lane";
    EXPECT_NE(lanesOfRun[1], std::set<float>{0.0f}) << "the tenth starts a run in a side lane";
    EXPECT_EQ(lanesOfRun[2], std::set<float>{0.0f}) << "and the twentieth comes back";

    run.Seconds(5.1f);  // the flight ends at 7 s
    EXPECT_FALSE(PlayerPowerManager::instance()->isJetpackEnabled);
    EXPECT_EQ(trail->UpperCoinList.size(), 70u) << "cleared one second after the end";
    run.Seconds(1.1f);
    EXPECT_TRUE(trail->UpperCoinList.empty());
}

// A trail coin collected during the flight goes back to the pool and may
// lie in a ground row by the time the trail is cleared: it stays there.
TEST(JetpackTrail, ClearingLeavesCoinsThePoolHandedOutAgain) {
    LiveRun run;
    run.Play();
    UpperCoinsScript* trail = UpperCoinsScript::instance();
    ObjectPooling* pool = ObjectPoolingManager::instance()->coinPool.get();
    ASSERT_TRUE(trail && pool);
    PlayerPowerManager::instance()->EnableJetPack();
    run.Seconds(1.5f);
    ASSERT_GE(trail->UpperCoinList.size(), 13u);
    eng::GameObject* collected = trail->UpperCoinList[0].get();
    eng::GameObject* left = trail->UpperCoinList[12].get();  // in a side lane: not flown through
    ASSERT_TRUE(collected && left);
    collected->SetActive(false);  // as a pickup does
    eng::GameObject* reused = nullptr;
    for (int i = 0; i < 2000 && reused != collected; ++i) {
        reused = pool->GetObject();
        ASSERT_NE(reused, nullptr);
        reused->transform().SetPosition({-8, 0, run.pos().z + 600});  // beside the flight
        reused->SetActive(true);
    }
    ASSERT_EQ(reused, collected) << "the pool hands the collected coin out again";

    // The clearing, here while both coins are in play.
    ASSERT_TRUE(left->activeSelf());
    trail->ClearTrail();
    EXPECT_TRUE(trail->UpperCoinList.empty());
    EXPECT_FALSE(left->activeSelf()) << "an uncollected trail coin is cleared";
    EXPECT_TRUE(collected->activeSelf()) << "a coin of a ground row is not";
}

// The clearing falls due a second after a flight ends; a jetpack taken in
// that second lays a trail of its own, which must stay to be flown along.
TEST(JetpackTrail, AFlightStartedWithinTheSecondAfterTheLastKeepsItsOwnTrail) {
    LiveRun run;
    run.Play();
    UpperCoinsScript* trail = UpperCoinsScript::instance();
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    ppm->EnableJetPack();
    run.Seconds(1.5f);
    ASSERT_EQ(trail->UpperCoinList.size(), 70u);
    std::vector<eng::ObjectRef> first = trail->UpperCoinList;
    ppm->DisableJetPack();
    run.Seconds(0.5f);
    ppm->EnableJetPack();
    run.Seconds(1.5f);  // the first trail's clearing has run, the second trail is laid
    ASSERT_EQ(trail->UpperCoinList.size(), 70u) << "the second trail is listed whole";
    int left = 0;
    for (auto& c : trail->UpperCoinList) {
        ASSERT_TRUE(c);
        // The boosted flight has collected the first few by now.
        const bool collected = !c->GetComponent<CoinScript>()->isUpperCoin;
        EXPECT_TRUE(c->activeSelf() || collected) << "a coin of the second trail stays";
        left += c->activeSelf();
    }
    EXPECT_GT(left, 40);
    for (auto& c : first) {
        auto* cs = c ? c->GetComponent<CoinScript>() : nullptr;
        const bool reused = std::count(trail->UpperCoinList.begin(), trail->UpperCoinList.end(), c);
        if (cs && cs->isUpperCoin && !reused) {
            EXPECT_FALSE(c->activeSelf()) << "the first trail is gone";
        }
    }
    run.Seconds(6.7f);  // the second flight ends, and its clearing a second later
    EXPECT_TRUE(trail->UpperCoinList.empty());
}

// Coins the runner has left behind switch off as soon as the camera no
// longer sees them and go back to the pool, ahead of the despawn markers'
// two-second rounds.
TEST(MagnetOffVolume, SwitchesOffCoinsLeftBehindAndNoneAhead) {
    LiveRun run;
    run.Play();
    ObjectPooling* pool = ObjectPoolingManager::instance()->coinPool.get();
    for (auto& c : pool->objectArrayList) eng::SetActive(c, false);
    eng::GameObject& beside = run.Place("Coin", {-8, 0, run.pos().z + 50});
    eng::GameObject& high = run.Place("Coin", {8, 30, run.pos().z + 50});
    eng::GameObject& ahead = run.Place("Coin", {-8, 0, run.pos().z + 160});
    run.Seconds(1.2f);
    EXPECT_TRUE(beside.activeSelf()) << "passed, but still in view";
    run.Seconds(1.0f);
    EXPECT_FALSE(beside.activeSelf());
    EXPECT_FALSE(high.activeSelf()) << "a trail coin left in the air too";
    EXPECT_TRUE(ahead.activeSelf());
}

}  // namespace
