/*
 * Feeds game results, ride purchases and daily word letters into the mission checks, then claims
 * rewards on the missions screen. A mission's state is a string pref that goes from locked to
 * Unlocked to Completed, and a claim pays only on the last of these steps.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/progression/MissionChecks.h"
#include "game/progression/MissionsPanel.h"
#include "game/progression/_DailyChallengeManager.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;

namespace {

// The strings are compared exactly, and "locked" is the one state written in lower case.
std::string StateOf(LiveRun& r, int i) {
    return r.prefs->GetString("Mission" + std::to_string(i));
}

MissionsPanel& OpenMissions(LiveRun& r) {
    MenuManager::Instance()->PushMenu(State::MissionsPanel);
    r.Frames(2);
    return *r.w().FindObjectOfType<MissionsPanel>();
}

TEST(Missions, ARunOf30000UnlocksOneFourAndNineAndEachClaimPaysOnce) {
    LiveRun r;
    r.Frames(2);
    int runs = 0;
    MissionChecks::AtGameOver(30000, 0, runs);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(StateOf(r, i), i == 1 || i == 4 || i == 9 ? "Unlocked" : "locked");
    }
    r.prefs->SetInt("coins", 0);
    MissionsPanel& screen = OpenMissions(r);
    ASSERT_EQ(screen.mission.size(), 10u);
    // The row is found by i and also handed i, so the two must name the same mission.
    auto claim = [&](int i) { screen.mission[static_cast<size_t>(i)]->MissionClick(i); };
    EXPECT_TRUE(screen.mission[9]->coinsBtn->GetComponent<eng::Button>()->interactable);
    EXPECT_FALSE(screen.mission[2]->coinsBtn->GetComponent<eng::Button>()->interactable);
    claim(9);
    claim(9);
    claim(2);  // locked: pays nothing
    // The amount comes from the row itself. A balance of exactly one payment after three presses
    // shows that the repeat and the locked row added nothing.
    const int pay = screen.mission[9]->coinsOnCompletion;
    EXPECT_GT(pay, 0);
    EXPECT_EQ(r.prefs->GetInt("coins"), pay);
    EXPECT_EQ(StateOf(r, 9), "Completed");
    EXPECT_EQ(StateOf(r, 2), "locked");
    EXPECT_FALSE(screen.mission[9]->coinsBtn->activeSelf());
    EXPECT_TRUE(screen.mission[9]->tick->activeSelf());

    // After a relaunch the row still shows its tick; a new 30000 run changes nothing.
    r.w().LoadScene(r.w().activeSceneIndex());
    r.Reloaded();
    MissionChecks::AtGameOver(30000, 0, runs);
    EXPECT_EQ(StateOf(r, 9), "Completed");
    // The reload replaced the scene, so the panel is opened and looked up again instead of using
    // the earlier reference.
    MissionsPanel& again = OpenMissions(r);
    EXPECT_TRUE(again.mission[9]->tick->activeSelf());
    again.mission[9]->MissionClick(9);
    EXPECT_EQ(r.prefs->GetInt("coins"), pay);
}

TEST(Missions, RidesAndTheDailyWordUnlockTheirMissions) {
    LiveRun r;
    r.Frames(2);
    // Four purchases stop one short of the threshold; the fifth must unlock mission 5 and show the
    // splash.
    for (int k = 0; k < 4; ++k) MissionChecks::RidePurchased();
    EXPECT_EQ(StateOf(r, 5), "locked");
    MissionChecks::RidePurchased();
    EXPECT_EQ(StateOf(r, 5), "Unlocked");
    EXPECT_TRUE(MainMenuScreen::Instance()->missionCompleteSplash->activeSelf());

    _DailyChallengeManager& daily = *_DailyChallengeManager::instance();
    EXPECT_EQ(StateOf(r, 8), "locked");
    // No mission check is called here: picking the word's last letter has to unlock mission 8 by
    // itself.
    for (size_t i = 0; i < daily.word->Alphabets.size(); ++i)
        daily.UpdateIndexValue(static_cast<int>(i));
    EXPECT_EQ(StateOf(r, 8), "Unlocked");
}

}  // namespace
