/*
 * Drives the runner's contact rules by handing objects straight to OnTriggerEnter, so no test has
 * to steer into anything or wait for physics. A fresh scene with a started run is built for each
 * case, flags and lanes are then set by hand, and the contact is made. Results are read back from
 * the game state, the stored prefs, the manager singletons and the recorded sounds. Recording has
 * to start before the contact, because starting it throws away earlier events, and each later read
 * takes the events out. Where a test asks whether an object was destroyed, it runs one more frame
 * first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/animation/Animation.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/CameraFollowScript.h"
#include "game/runner/PlayerCollisionDetector.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using Run = Game::GameState;

namespace {

// A running runner and the rules it meets contacts with.
struct Contacts : LiveRun {
    // The base has already built the scene and emptied the track, so pressing play here leaves a
    // run that has settled for ten frames before the test body begins.
    Contacts() { Play(); }
    PlayerCollisionDetector& rules() { return *PlayerCollisionDetector::Instance(); }
    PlayerPowerManager& power() { return *PlayerPowerManager::instance(); }
    GamePlayGUI& gui() { return *GamePlayGUI::instance(); }
    int stored(const char* key) { return prefs->GetInt(key); }

    // A pickup or obstacle far ahead, so that only the direct call meets it.
    eng::GameObject& Far(const char* tag) { return Place(tag, pos() + eng::Vec3{0, 0, 900}); }
    // A bare object with nothing but a tag. Far copies a scene template and dereferences what the
    // lookup finds, so a tag that may have no template has to come through here.
    eng::GameObject& Tagged(const char* tag) {
        eng::World::BuildScope scope(w());
        eng::GameObject& o = w().CreateObject("Thing");
        o.tag = tag;
        return o;
    }
    // Read from the clip and not from the game state, so a test can check the two separately.
    bool Dying() { return runner().ModelAnimation()->IsPlaying("DeathOne_d1"); }
};

// A jetpack protects from each of the four obstacles, while rolling helps only against
// LargeBarigade.
TEST(CollisionRules, ObstaclesEndTheRunUnlessTheRunnerIsProtected) {
    struct Case {
        const char* tag;
        bool jetpack, rolling, fatal;
    };
    // Three rows per tag: unprotected, jetpack only, rolling only. The two protections are not
    // combined in any row.
    const Case cases[] = {
        {"SmallBarigade", false, false, true},
        {"SmallBarigade", true, false, false},
        {"SmallBarigade", false, true, true},
        {"Train", false, false, true},
        {"Train", true, false, false},
        {"Train", false, true, true},
        {"Car", false, false, true},
        {"Car", true, false, false},
        {"Car", false, true, true},
        {"LargeBarigade", false, false, true},
        {"LargeBarigade", true, false, false},
        {"LargeBarigade", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.jetpack ? " jetpack" : "") +
                     (c.rolling ? " rolling" : ""));
        // A fatal row ends its run, so the next row needs a new scene to start from Playing.
        Contacts t;
        t.power().isJetpackEnabled = c.jetpack;
        t.runner().isRolling = c.rolling;
        // No frame runs between the contact and the checks, so both the state and the death clip
        // must change inside this call.
        t.rules().OnTriggerEnter(t.Far(c.tag));
        EXPECT_EQ(Game::gameState.get(), c.fatal ? Run::GameOver : Run::Playing);
        EXPECT_EQ(t.Dying(), c.fatal);
    }
}

TEST(CollisionRules, ACrashIsHeardOnceWhenItEndsTheRun) {
    Contacts t;
    t.RecordSounds();
    t.rules().OnTriggerEnter(t.Far("Train"));
    // Taking the events empties the recording, so the later call returns only what the second
    // obstacle caused.
    std::vector<eng::SoundEvent> sounds = t.Sounds();
    EXPECT_EQ(LiveRun::Count(sounds, "oneshot", "hit", "oneshot"), 1);
    EXPECT_EQ(LiveRun::Count(sounds, "oneshot", "death", "oneshot"), 1);
    // A second obstacle met while the run is already over is silent.
    t.rules().OnTriggerEnter(t.Far("Car"));
    sounds = t.Sounds();
    EXPECT_EQ(LiveRun::Count(sounds, "oneshot", "hit", "oneshot"), 0);
    EXPECT_TRUE(t.Dying());
}

TEST(CollisionRules, ACrashShakesTheCameraBrieflyAndNotInAPause) {
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused at once" : "running");
        Contacts t;
        auto* follow = t.w().FindObjectOfType<CameraFollowScript>();
        ASSERT_NE(follow, nullptr);
        eng::Transform& cam = follow->transform();
        t.rules().OnTriggerEnter(t.Far("Train"));
        // Stopped after the hit but before any frame, so the shake has begun and none of it has
        // played yet.
        if (paused) eng::Time::SetTimeScale(0);
        std::vector<eng::Vec3> seen;
        for (int i = 0; i < 30; ++i) {  // half a second
            t.Frames(1);
            seen.push_back(cam.position());
        }
        // With the 30 frames above this makes 0.6 s, by which time the shake must be over. The
        // position then serves as the reference for the samples taken earlier.
        t.Frames(6);
        const eng::Vec3 rest = cam.position();
        float most = 0;
        for (const eng::Vec3& p : seen) most = std::max(most, (p - rest).magnitude());
        if (paused) {
            EXPECT_EQ(most, 0.0f) << "the camera moved in a pause";
            EXPECT_TRUE(follow->shaking()) << "the shake does not wait for the resume";
        } else {
            EXPECT_GT(most, 0.1f) << "no shake";
            EXPECT_LT(most, 1.0f) << "a shake that throws the view";
            EXPECT_FALSE(follow->shaking());
            // Two more frames without any movement show that the reference was a true resting
            // place and not a moment within the shake.
            t.Frames(2);
            EXPECT_EQ((cam.position() - rest).magnitude(), 0.0f) << "the shake left the camera off";
        }
        // The scale is set through a static call and not on the session, so it is put back before
        // the next scene is built.
        eng::Time::SetTimeScale(1);
    }
}

TEST(CollisionRules, AHitInTheAirLetsTheRunnerFallToTheGround) {
    Contacts t;
    t.runner().UpSwiped();
    // Twelve frames are 0.2 s, still on the way up: with an apex of about 6.67 after 20 frames the
    // runner is near 6.67 * (1 - 0.4 * 0.4) = 5.6.
    t.Frames(12);
    ASSERT_GT(t.pos().y, 1.0f) << "the jump did not lift the runner";
    const float z = t.pos().z;
    t.rules().OnTriggerEnter(t.Far("SmallBarigade"));
    t.Seconds(1.5f);
    EXPECT_NEAR(t.pos().y, PlayerScript::kFloorHeight, 0.05f);
    EXPECT_TRUE(t.body().isGrounded());
    EXPECT_NEAR(t.pos().z, z, 0.5f) << "she fell straight down, not on along the track";
    EXPECT_EQ(Game::gameState.get(), Run::GameOver);
}

// Unlike an obstacle, the side collider ignores the jetpack, and it never ends the run here.
TEST(CollisionRules, SideColliderSendsTheRunnerBackEvenWhenFlying) {
    for (bool jetpack : {false, true}) {
        SCOPED_TRACE(jetpack ? "jetpack" : "running");
        Contacts t;
        t.power().isJetpackEnabled = jetpack;
        // Lanes 0 and 2 are two apart, so a return to 0 can't be confused with a single step back
        // or a reset to the middle lane.
        t.runner().previousLane = 0;
        t.runner().currentLane = 2;
        t.rules().OnTriggerEnter(t.Tagged("Side Collider"));
        EXPECT_EQ(t.runner().currentLane, 0);
        EXPECT_EQ(t.runner().previousLane, 0);
        EXPECT_EQ(Game::gameState.get(), Run::Playing);
    }
}

TEST(CollisionRules, CoinCountsOnceOrTwiceAndGoesBackToItsPool) {
    for (bool doubled : {false, true}) {
        SCOPED_TRACE(doubled ? "double coins" : "plain");
        Contacts t;
        // A known balance of 40 makes the saved result 41 for a plain coin and 42 for a doubled
        // one. The run's own counter is compared with its earlier value instead.
        t.prefs->SetInt("coins", 40);
        t.power().isDoubleCoinsEnabled = doubled;
        const int run = t.gui().coinsCollected;
        eng::GameObject& coin = t.Far("Coin");
        eng::ObjectRef ref(&coin);
        t.RecordSounds();
        t.rules().OnTriggerEnter(coin);
        const int add = doubled ? 2 : 1;
        EXPECT_EQ(t.gui().coinsCollected, run + add);
        EXPECT_EQ(t.stored("coins"), 40 + add) << "saved with the coin";
        EXPECT_FALSE(coin.activeSelf());
        EXPECT_EQ(LiveRun::Count(t.Sounds(), "oneshot", "coin", "oneshot"), 1);
        // A destroyed pickup is gone after one frame, as the magnet test shows, so a reference
        // that still holds here means the coin was only switched off.
        t.Frames(1);
        EXPECT_TRUE(ref) << "kept for the pool, not destroyed";
    }
}

TEST(CollisionRules, MagnetAndDoubleCoinsStartAndCountTowardsTheirMission) {
    struct Case {
        const char* tag;
        const char* mission;
        // Pointers to members let one loop body check both powers. The counter names run one ahead
        // of the mission keys: Mission2 goes with missionThreeCounter.
        int GameManager::*counter;
        bool PlayerPowerManager::*on;
    };
    for (Case c : {Case{"MagnetPower", "Mission2", &GameManager::missionThreeCounter,
                        &PlayerPowerManager::isMagnetEnabled},
                   {"DoubleCoin", "Mission6", &GameManager::missionSevenCounter,
                    &PlayerPowerManager::isDoubleCoinsEnabled}}) {
        SCOPED_TRACE(c.tag);
        Contacts t;
        GameManager& gm = *GameManager::Instance();
        ScriptDontDestory& flags = *ScriptDontDestory::Instance();
        // Counting depends on this state, since a mission already unlocked or completed is left
        // alone.
        ASSERT_EQ(t.prefs->GetString(c.mission), "locked");
        // Pickups one and two leave the mission locked, the third unlocks it, and the fourth shows
        // that the counter stays at 3 while the power still starts.
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("pickup " + std::to_string(n));
            // Held by ObjectRef because the object is destroyed in the frame below and its absence
            // is then tested.
            eng::ObjectRef pickup(&t.Far(c.tag));
            // Switched off again so that each pickup has to turn the power on by itself.
            t.power().*c.on = false;
            t.RecordSounds();
            t.rules().OnTriggerEnter(*pickup);
            EXPECT_TRUE(t.power().*c.on);
            EXPECT_EQ(gm.*c.counter, std::min(n, 3));
            EXPECT_EQ(t.prefs->GetString(c.mission), n < 3 ? "locked" : "Unlocked");
            EXPECT_EQ(flags.missionCompleteCheck, n >= 3);
            EXPECT_EQ(LiveRun::Count(t.Sounds(), "oneshot", "slide", "oneshot"), 1);
            t.Frames(1);
            EXPECT_FALSE(pickup) << "the pickup is used up";
        }
    }
}

// The power still starts, but the counter stays at 0 and the stored state keeps its exact value,
// so Completed does not fall back to Unlocked.
TEST(CollisionRules, FinishedMissionIsNotCounted) {
    for (const char* state : {"Unlocked", "Completed"}) {
        SCOPED_TRACE(state);
        Contacts t;
        t.prefs->SetString("Mission2", state);
        t.rules().OnTriggerEnter(t.Far("MagnetPower"));
        EXPECT_TRUE(t.power().isMagnetEnabled);
        EXPECT_EQ(GameManager::Instance()->missionThreeCounter, 0);
        EXPECT_EQ(t.prefs->GetString("Mission2"), state);
    }
}

TEST(CollisionRules, JetpackPickupStartsTheFlightUnlessTheRunnerIsDying) {
    for (bool dying : {false, true}) {
        SCOPED_TRACE(dying ? "dying" : "running");
        Contacts t;
        // Only the clip is played and the run is not ended, so the refusal has to come from the
        // death animation.
        if (dying) t.runner().ModelAnimation()->Play("DeathOne_d1");
        eng::GameObject& pickup = t.Far("JatPackPower");
        eng::ObjectRef ref(&pickup);
        t.RecordSounds();
        t.rules().OnTriggerEnter(pickup);
        EXPECT_EQ(t.power().isJetpackEnabled, !dying);
        EXPECT_EQ(LiveRun::Count(t.Sounds(), "otherLoop", "flight", "play"), dying ? 0 : 1);
        if (!dying) {
            EXPECT_EQ(SoundManager::Instance()->BGM->volume, 1.0f);
        }
        t.Frames(1);
        EXPECT_TRUE(ref && ref->activeSelf()) << "the jetpack pickup stays where it was";
    }
}

TEST(CollisionRules, UnknownTagsChangeNothing) {
    // Tags match by exact spelling: "coin" and "train" differ from the real ones only in case, and
    // "JetPackPower" differs from the "JatPackPower" the rules accept.
    for (const char* tag : {"Untagged", "coin", "JetPackPower", "train", "Player"}) {
        SCOPED_TRACE(tag);
        Contacts t;
        // The runner is in lane 1, so a tag wrongly handled as a side collider would show up as a
        // move to lane 0.
        t.runner().previousLane = 0;
        const int coins = t.stored("coins");
        eng::GameObject& thing = t.Tagged(tag);
        t.rules().OnTriggerEnter(thing);
        t.Frames(1);
        EXPECT_EQ(Game::gameState.get(), Run::Playing);
        EXPECT_EQ(t.runner().currentLane, 1);
        EXPECT_EQ(t.stored("coins"), coins);
        EXPECT_FALSE(t.power().isJetpackEnabled || t.power().isMagnetEnabled ||
                     t.power().isDoubleCoinsEnabled);
        EXPECT_TRUE(thing.activeSelf());
    }
}

TEST(CollisionRules, LetterWithoutAnIndexOnlyShowsThePopUp) {
    Contacts t;
    eng::GameObject& letter = t.Far("alphabet");
    letter.name = "A";
    eng::ObjectRef ref(&letter);
    t.RecordSounds();
    t.rules().OnTriggerEnter(letter);
    EXPECT_TRUE(HudController::Instance()->dailyChallengePopUp->activeSelf());
    bool logged = false;
    // An rfind that may only match at position 0 is a prefix test, so this looks for an error line
    // that quotes the letter's name.
    for (const std::string& l : t.log.lines)
        logged |= l.rfind("error: ", 0) == 0 && l.find("'A'") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(LiveRun::Count(t.Sounds(), "oneshot", "letter", "oneshot"), 0);
    // Neither delayed step may be pending, since the contact stops at the error.
    EXPECT_FALSE(t.rules().IsInvoking<&PlayerCollisionDetector::waitLetter>());
    EXPECT_FALSE(t.rules().IsInvoking<&PlayerCollisionDetector::DisableDailyChallengePopUp>());
    t.Frames(1);
    EXPECT_TRUE(ref && ref->activeSelf()) << "the letter stays";
}

}  // namespace
