/*
 * Follows a run from a fatal hit to the game-over screen and on through a continue or a restart.
 * Crash drives a live run into a train, and the tests then step to just before and just after a
 * delay, comparing the menu stack and run state on both sides. Delays are counted in frames, 60 to
 * the second, so the steps within a test add up and changing one shifts those after it. After a
 * restart, Reloaded has to run before the new scene is examined.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/core/GamePlayManager.h"
#include "game/core/RunState.h"
#include "game/core/ScreenState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/runner/PlayerCollisionDetector.h"
#include "game/runner/SwipeController.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;
using Run = Game::GameState;

namespace {

// Stacks are listed from the bottom up; the last entry is the screen on top.
const States kPlaying{State::MainMenu, State::HUDController};
const States kOver{State::MainMenu, State::HUDController, State::GameOver};

// A run that has just hit a train standing in its lane.
struct Crash : LiveRun {
    // Also bounds the wait: without a hit the loop gives up at 120 and Hit() stays false.
    int hitFrame = 0;  // frames since the train was placed
    Crash() {
        Play();
        Place("Train", pos() + eng::Vec3{0, 0, 25});
        while (Game::gameState != Run::GameOver && hitFrame < 120) {
            Frames(1);
            ++hitFrame;
        }
    }
    bool Hit() const { return Game::gameState == Run::GameOver; }
    // Counts the panels in the world itself, which also finds a duplicate or leftover that the
    // menu stack does not list.
    int Panels() {
        std::vector<GameOverPannel*> all;
        w().FindObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    // Frames to the game-over screen, which comes one second after the hit.
    void ToGameOver() { Frames(60 + 2); }
};

TEST(RunLifecycle, FatalHitStopsTheRunnerAndShowsGameOverASecondLater) {
    Crash r;
    ASSERT_TRUE(r.Hit());
    EXPECT_EQ(r.Clip(), "DeathOne_d1");
    const eng::Vec3 at = r.pos();
    // 58 frames is just short of the second; the 3 below make 61, just past it.
    r.Frames(60 - 2);
    EXPECT_EQ(r.stack(), kPlaying);
    EXPECT_EQ(r.pos(), at) << "the runner stays where it hit";
    r.Frames(3);
    EXPECT_EQ(r.stack(), kOver);
    EXPECT_EQ(ScreenNow(), State::GameOver);
    EXPECT_EQ(r.Panels(), 1);
    EXPECT_FALSE(r.w().FindObjectOfType<SwipeController>()->enabled());
}

TEST(RunLifecycle, SecondHitInTheSameSecondShowsOneGameOver) {
    Crash r;
    ASSERT_TRUE(r.Hit());
    r.Frames(30);
    // The barricade stands 900 ahead, out of reach, so the second hit comes from this direct call
    // alone.
    PlayerCollisionDetector::Instance()->OnTriggerEnter(
        r.Place("SmallBarigade", r.pos() + eng::Vec3{0, 0, 900}));
    EXPECT_EQ(Game::gameState.get(), Run::GameOver);
    r.Frames(30 + 2);
    EXPECT_EQ(r.stack(), kOver);
    // A panel started by the second hit would be due at frame 90; this runs to 30 + 32 + 60 = 122.
    r.Frames(60);
    EXPECT_EQ(r.stack(), kOver);
    EXPECT_EQ(r.Panels(), 1);
}

TEST(RunLifecycle, ContinueReturnsToTheHudAndGivesCollisionsBackAfterAGracePeriod) {
    Crash r;
    ASSERT_TRUE(r.Hit());
    r.ToGameOver();
    ASSERT_EQ(r.stack(), kOver);
    GamePlayGUI& gui = *GamePlayGUI::instance();
    const int score = gui.score;
    const float hitAt = r.pos().z;

    GameOverPannel::Instance()->ContinioueInGameCallBack();
    EXPECT_EQ(Game::gameState.get(), Run::Playing);
    EXPECT_FALSE(r.body().detectCollisions);
    EXPECT_TRUE(r.w().FindObjectOfType<SwipeController>()->enabled());
    EXPECT_EQ(r.Clip(), "Run_d2");

    r.Frames(18 - 2);  // 0.3 s to the HUD
    EXPECT_EQ(r.stack(), kOver);
    r.Frames(3);
    // The main menu is gone from the stack too, unlike in kPlaying.
    EXPECT_EQ(r.stack(), States{State::HUDController});
    EXPECT_EQ(r.Panels(), 0);
    EXPECT_TRUE(GamePlayManager::Instance()->playerSaveParticle->activeSelf());
    EXPECT_FALSE(r.body().detectCollisions);

    // 19 frames have passed since the continue, so this stops at 82, and the 3 below reach 85,
    // past the 84 that make 1.4 s.
    r.Frames(84 - 19 - 2);  // 1.4 s after the continue
    EXPECT_FALSE(r.body().detectCollisions);
    r.Frames(3);
    EXPECT_TRUE(r.body().detectCollisions);
    EXPECT_EQ(Game::gameState.get(), Run::Playing) << "the train it stopped at is passed";
    EXPECT_GT(r.pos().z, hitAt + 50);
    EXPECT_GE(gui.score, score) << "a continue keeps the run's counters";
}

TEST(RunLifecycle, RestartStartsARunAtOnceOverTheMainMenu) {
    Crash r;
    r.ToGameOver();
    // Taken before the reload and read after it, so this object has to outlive the scene change.
    ScriptDontDestory& flags = *ScriptDontDestory::Instance();
    r.w().SetTimeScale(0);  // as on the final view
    GameOverPannel::Instance()->ReStart();
    r.Reloaded();
    EXPECT_EQ(r.stack(), kPlaying);
    EXPECT_EQ(ScreenNow(), State::HUDController);
    EXPECT_EQ(Game::gameState.get(), Run::Playing);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    EXPECT_FALSE(flags.checkFromGameOver) << "consumed by the new scene";
    EXPECT_EQ(GamePlayGUI::instance()->score, 0);
    const float z = r.pos().z;
    r.Frames(10);
    EXPECT_GT(r.pos().z, z) << "running without a tap on play";
}

TEST(RunLifecycle, RestartBeforeTheGameOverScreenLeavesItOutOfTheNewScene) {
    Crash r;
    ASSERT_TRUE(r.Hit());
    r.Frames(30);
    // The panel does not exist yet half a second after the hit, so the restart goes through the
    // HUD.
    HudController::Instance()->ReStart();
    r.Reloaded();
    ASSERT_EQ(r.stack(), kPlaying);
    // The old run's game-over screen was due about 30 frames after the restart; 90 would bring out
    // one still pending.
    r.Frames(90);
    EXPECT_EQ(r.stack(), kPlaying);
    EXPECT_EQ(r.Panels(), 0);
    EXPECT_EQ(Game::gameState.get(), Run::Playing);
}

}  // namespace
