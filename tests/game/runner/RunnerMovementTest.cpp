/*
 * Checks the runner's motion by sending swipes or setting its state directly, stepping frames, and
 * comparing positions with values worked out from the live tuning. The tuning and the ground
 * height are read after the run has started, since both come from the running scene. Jumps, falls,
 * lane changes, slides and jetpack flight are covered, along with the swipes that must be refused.
 * Most tests step at a fixed 60 Hz, and one repeats the jump at other and uneven rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "game/core/GamePlayManager.h"
#include "game/core/RunTuning.h"
#include "game/powerups/PlayerPowerManager.h"
#include "tests/game/runner/LiveRun.h"

using live_run::kFrame;
using live_run::LiveRun;

namespace {

// Empties the recording as it counts, so a second call sees only newer sounds. Lane changes play
// this sound too, not just jumps.
int JumpSounds(LiveRun& r) {
    return LiveRun::Count(r.Sounds(), "oneshot", "jump", "oneshot");
}

TEST(RunnerMovement, JumpPeaksAtSixAndTwoThirdsAfterAThirdAndLandsAfterTwoThirds) {
    LiveRun r;
    r.Play();
    ASSERT_TRUE(r.body().isGrounded());
    const float ground = r.pos().y;
    const RunTuning& gm = *RunTuning::Live();
    // jumpHeight acts as the take-off speed v, so the apex is v * v / (2 * g), reached after v / g
    // seconds. With v = 40 and g = 120 that is 6.67 units after a third of a second, or 20 frames.
    const float apex = gm.jumpHeight * gm.jumpHeight / (2 * gm.gravity);
    const int apexFrame = static_cast<int>(gm.jumpHeight / gm.gravity / kFrame + 0.5f);
    ASSERT_NEAR(apex, 6.67f, 0.01f);
    ASSERT_EQ(apexFrame, 20);

    r.runner().UpSwiped();
    float top = 0;
    int topFrame = 0, landFrame = 0;
    // landFrame stays 0 until the first grounded frame, which ends the loop. If there is none in
    // 90 frames, the 0 fails the landing check.
    for (int f = 1; f <= 90 && !landFrame; ++f) {
        r.Frames(1);
        const float h = r.pos().y - ground;
        if (h > top) {
            top = h;
            topFrame = f;
        }
        if (r.body().isGrounded()) landFrame = f;
    }
    // One frame of climb at take-off speed is the most a 60 Hz step may miss.
    EXPECT_NEAR(top, apex, gm.jumpHeight * kFrame);
    EXPECT_NEAR(topFrame, apexFrame, 1);
    EXPECT_NEAR(landFrame, 2 * apexFrame, 1);
    EXPECT_FALSE(r.runner().hasJumpedFromGround);
    EXPECT_EQ(r.Clip(), "Run_d2") << "a plain landing goes back to running";
}

// A phone's frames are neither 60 Hz nor even: the jump's height and air
// time must not depend on them.
TEST(RunnerMovement, JumpHeightAndAirTimeHoldAtEveryFrameRate) {
    struct Case {
        std::string name;
        std::vector<float> steps;  // repeated
    };
    std::vector<Case> cases;
    for (int fps : {30, 45, 50, 60, 90, 120, 144})
        cases.push_back({std::to_string(fps) + " fps", {1.0f / static_cast<float>(fps)}});
    cases.push_back({"uneven frames",
                     {1 / 60.f, 1 / 31.f, 1 / 144.f, 1 / 75.f, 1 / 40.f, 1 / 120.f, 1 / 33.f,
                      1 / 97.f, 1 / 58.f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRun r;
        r.Play();
        ASSERT_TRUE(r.body().isGrounded());
        const RunTuning& gm = *RunTuning::Live();
        const float apex = gm.jumpHeight * gm.jumpHeight / (2 * gm.gravity);
        const float airTime = 2 * gm.jumpHeight / gm.gravity;
        const float ground = r.pos().y;
        const float longest = *std::max_element(c.steps.begin(), c.steps.end());

        r.runner().UpSwiped();
        float top = 0, t = 0, landed = -1;
        for (size_t i = 0; i < 400 && landed < 0; ++i) {
            const float dt = c.steps[i % c.steps.size()];
            // Steps the session directly because Frames always uses 1/60 s.
            r.session->Frame(dt);
            t += dt;
            top = std::max(top, r.pos().y - ground);
            if (r.body().isGrounded()) landed = t;
        }
        // Frames sample the arc: the top may fall between two of them, by at
        // most what gravity takes off in half the longest frame.
        EXPECT_LE(top, apex + 1e-3f);
        // At 30 fps with a gravity of 120, half a frame is 1/60 s and the allowed shortfall is 0.5
        // * 120 / 3600, about 0.017 units.
        EXPECT_GE(top, apex - 0.5f * gm.gravity * (longest / 2) * (longest / 2) - 1e-3f);
        // Back on the ground in the first frame that ends at or after the air time.
        EXPECT_GE(landed, airTime - 1e-3f);
        // At 30 fps and an air time of 0.667 s the landing must be seen before about 0.7 s.
        EXPECT_LT(landed, airTime + longest + 1e-3f);
    }
}

TEST(RunnerMovement, AFallNeverGetsFasterThanEightyAndEndsOnTheGround) {
    LiveRun r;
    r.Play();
    eng::Vec3 p = r.pos();
    p.y = 30;  // the flight ceiling; the tick clamps anything higher
    r.runner().transform().SetPosition(p);
    float slowest = 0;
    int frames = 0;
    // Moves before it tests, since the body may still report the ground it stood on before it was
    // lifted.
    do {
        r.Frames(1);
        ++frames;
        slowest = std::min(slowest, r.runner().velocity().y);
        ASSERT_GE(r.runner().velocity().y, -80.0f) << "frame " << frames;
        ASSERT_GE(r.pos().y, 0.0f);
    } while (!r.body().isGrounded() && frames < 120);
    EXPECT_TRUE(r.body().isGrounded());
    // With a gravity of 120, an unlimited fall of 30 units would reach sqrt(2 * 120 * 30), about
    // 85, so the limit does come into play and the speed must stop at exactly 80.
    EXPECT_EQ(slowest, -80.0f) << "a fall from the ceiling reaches the limit";
}

TEST(RunnerMovement, LaneChangeCrossesAtThirtyUnitsASecond) {
    LiveRun r;
    r.Play();
    ASSERT_EQ(r.pos().x, 0.0f);
    r.runner().LeftSwiped();
    for (int f = 1; f <= 18; ++f) {
        r.Frames(1);
        // Thirty units a second is 0.5 a frame, so lane 0 at x = -8 is reached in frame 16, and
        // the last two frames show that she does not overshoot.
        EXPECT_NEAR(r.pos().x, std::max(-8.0f, -0.5f * static_cast<float>(f)), 1e-4f)
            << "frame " << f;
    }

    // Quick swipes move the target lane by lane; only the last origin is kept.
    r.runner().RightSwiped();
    r.runner().RightSwiped();
    EXPECT_EQ(r.runner().currentLane, 2);
    EXPECT_EQ(r.runner().previousLane, 1);
    // From -8 to 8 is 16 units, exactly 32 frames at 0.5 each.
    r.Frames(32);
    EXPECT_NEAR(r.pos().x, 8.0f, 1e-4f);
}

TEST(RunnerMovement, LaneChangesStopAtTheOuterLanesSilently) {
    struct Case {
        int from;
        bool left;
        int to;
        int sounds;
    };
    // The first two rows push outwards from an outer lane and must change nothing, while the last
    // two leave the middle lane and play one sound.
    for (Case c : {Case{0, true, 0, 0}, {2, false, 2, 0}, {1, true, 0, 1}, {1, false, 2, 1}}) {
        SCOPED_TRACE("lane " + std::to_string(c.from) + (c.left ? " left" : " right"));
        LiveRun r;
        r.Play();
        r.runner().currentLane = c.from;
        r.runner().previousLane = 1;
        r.RecordSounds();
        if (c.left)
            r.runner().LeftSwiped();
        else
            r.runner().RightSwiped();
        EXPECT_EQ(r.runner().currentLane, c.to);
        // A refused swipe must not overwrite the lane a side collider would send her back to.
        EXPECT_EQ(r.runner().previousLane, c.sounds ? c.from : 1);
        EXPECT_EQ(JumpSounds(r), c.sounds);
    }
}

TEST(RunnerMovement, JumpIsRefusedUnlessRunningOnTheGround) {
    struct Case {
        const char* name;
        std::function<void(LiveRun&)> setUp;
    };
    const Case cases[] = {
        {"in the air",
         [](LiveRun& r) {
             r.runner().UpSwiped();
             r.Frames(5);
         }},
        {"with the jetpack", [](LiveRun&) { PlayerPowerManager::instance()->EnableJetPack(); }},
        {"while flying plays", [](LiveRun& r) { r.runner().ModelAnimation()->Play("Flying_d1"); }},
        {"after a fatal hit", [](LiveRun&) { GamePlayManager::Instance()->GameIsOver(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRun r;
        r.Play();
        c.setUp(r);
        // Taken after the set-up, since each one leaves its own speed and clip, and a refused
        // swipe has to leave both as they were.
        const float vy = r.runner().velocity().y;
        const std::string clip = r.Clip();
        // Starts after the set-up so that the first, accepted jump of the airborne case is not
        // counted.
        r.RecordSounds();
        r.runner().UpSwiped();
        EXPECT_EQ(r.runner().velocity().y, vy);
        EXPECT_EQ(r.Clip(), clip);
        EXPECT_EQ(JumpSounds(r), 0);
    }
}

TEST(RunnerMovement, SlideInTheAirFallsFastAndLeavesTheRunClipToItsOwnReset) {
    LiveRun r;
    r.Play();
    const RunTuning& gm = *RunTuning::Live();
    r.runner().UpSwiped();
    r.Frames(6);
    ASSERT_FALSE(r.body().isGrounded());
    r.runner().DownSwiped();
    EXPECT_TRUE(r.runner().isRolling);
    EXPECT_EQ(r.Clip(), "Roll");
    int frames = 0;
    while (!r.body().isGrounded() && frames < 60) {
        // The slide raises gravity to 1000 for the rest of the fall, and it must hold in each
        // frame until the landing.
        EXPECT_EQ(r.runner().currentGravity(), 1000.0f) << "frame " << frames;
        r.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(r.body().isGrounded());
    EXPECT_LT(frames, 15) << "far sooner than a plain landing";
    EXPECT_EQ(r.runner().currentGravity(), gm.gravity) << "the landing restores gravity";
    EXPECT_EQ(r.Clip(), "Roll") << "the landing leaves the roll playing";
    EXPECT_TRUE(r.runner().isRolling);

    // One second after the slide its own reset runs.
    r.Frames(60 - frames + 1);
    EXPECT_EQ(r.Clip(), "Run_d2");
    EXPECT_FALSE(r.runner().isRolling);
}

TEST(RunnerMovement, JetpackLiftsToTheCeilingAndDoublesTheForwardSpeed) {
    LiveRun r;
    r.Play();
    const float speed = r.runner().speed;
    PlayerPowerManager::instance()->EnableJetPack();
    float y = r.pos().y, z = r.pos().z;
    int climb = 0;
    for (int f = 1; f <= 120; ++f) {
        r.Frames(1);
        const eng::Vec3 p = r.pos();
        EXPECT_NEAR(p.z - z, 2 * speed * kFrame, 1e-3f) << "frame " << f;
        // The frame that meets the ceiling is cut short, so it falls to the other branch and is
        // not held to the climb rate.
        if (p.y < 30) {
            EXPECT_NEAR(p.y - y, 1.6f * speed * kFrame, 1e-3f) << "frame " << f;
            ++climb;
        } else {
            EXPECT_EQ(p.y, 30.0f) << "frame " << f;
        }
        y = p.y;
        z = p.z;
    }
    // At a speed of 40 each frame climbs 1.6 * 40 / 60, about 1.07 units, so 30 units take 28
    // whole frames. The margin of one covers the starting height and the shortened last step.
    EXPECT_NEAR(climb, static_cast<int>(30 / (1.6f * speed * kFrame)), 1);
    EXPECT_EQ(r.pos().y, 30.0f);
}

}  // namespace
