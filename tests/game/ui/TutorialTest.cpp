#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Widgets.h"
#include "game/core/RunState.h"
#include "game/ui/TutorialManager.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;

namespace {

struct Tutorial : LiveRun {
    TutorialManager& tm() { return *TutorialManager::Instance.get(); }
    bool up() { return tm().upArrow->gameObject().activeSelf(); }
    bool down() { return tm().DownArrow->gameObject().activeSelf(); }
    bool sides() { return tm().LeftRight->activeSelf(); }
    // A home trip: the scene loads again and a new run starts.
    void Again() {
        eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
        Reloaded();
        Play();
    }
};

TEST(TutorialManager, AFreshInstallWritesTheKeyAndShowsHintsForTwoSeconds) {
    Tutorial t;
    t.Play();
    ASSERT_NE(TutorialManager::Instance.get(), nullptr);
    EXPECT_EQ(t.prefs->GetInt("Tutorial", -1), 0);
    EXPECT_TRUE(t.tm().isTutorialPlay);
    EXPECT_FALSE(t.up() || t.down() || t.sides());

    t.tm().JumpText();
    EXPECT_TRUE(t.up());
    t.Seconds(1.0f);
    t.tm().SlideText();
    EXPECT_TRUE(t.up() && t.down());
    t.Seconds(0.95f);
    EXPECT_TRUE(t.up() && t.down());
    t.Seconds(0.1f);
    EXPECT_FALSE(t.up() || t.down()) << "both go with the first hint's timer";

    t.tm().TiltLeftRight();
    EXPECT_TRUE(t.sides());
    eng::Time::SetTimeScale(0);
    t.Seconds(3);
    EXPECT_TRUE(t.sides()) << "a pause holds the hide";
    eng::Time::SetTimeScale(1);
    t.Seconds(2.1f);
    EXPECT_FALSE(t.sides());
}

TEST(TutorialManager, OffStaysOffAcrossLoadsAndIgnoresHintRequests) {
    Tutorial t;
    t.Play();
    t.tm().TutorailOff();
    EXPECT_EQ(t.prefs->GetInt("Tutorial"), 1);
    t.Again();
    EXPECT_FALSE(t.tm().isTutorialPlay);
    t.tm().JumpText();
    t.tm().SlideText();
    t.tm().TiltLeftRight();
    EXPECT_FALSE(t.up() || t.down() || t.sides());
}

// The track's first small barricade, large barricade and train in her lane
// each ask for their move once; the end of that first run ends the tutorial.
TEST(TutorialCues, TheFirstObstaclesOfEachKindAskForTheirMoveAndTheRunsEndSwitchesItOff) {
    struct Case {
        const char* tag;
        bool up, down, sides;
    };
    for (Case c : {Case{"SmallBarigade", true, false, false},
                   {"LargeBarigade", false, true, false},
                   {"Train", false, false, true}}) {
        SCOPED_TRACE(c.tag);
        Tutorial t;
        t.Play();
        t.Place(c.tag, t.pos() + eng::Vec3{8, 0, 40});
        t.Frames(2);
        EXPECT_FALSE(t.up() || t.down() || t.sides()) << "another lane asks for nothing";
        t.Place(c.tag, t.pos() + eng::Vec3{0, 0, 90});
        t.Frames(2);
        EXPECT_FALSE(t.up() || t.down() || t.sides()) << "too far ahead yet";
        t.Frames(45);
        EXPECT_EQ(t.up(), c.up);
        EXPECT_EQ(t.down(), c.down);
        EXPECT_EQ(t.sides(), c.sides);
        EXPECT_EQ(t.prefs->GetInt("Tutorial"), 0);

        for (int i = 0; i < 240 && Game::gameState != Game::GameState::GameOver; ++i) t.Frames(1);
        ASSERT_EQ(Game::gameState, Game::GameState::GameOver) << "she ran into it";
        t.Frames(1);
        EXPECT_FALSE(t.up() || t.down() || t.sides());
        EXPECT_EQ(t.prefs->GetInt("Tutorial"), 1);
        EXPECT_FALSE(t.tm().isTutorialPlay);
    }
}

}  // namespace
