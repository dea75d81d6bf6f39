/*
 * Measures the timed power-ups by stepping a live run frame by frame and reading two things that
 * must agree: the on flag in the power manager and the fill of the matching HUD bar. Durations,
 * restarts, overlap and pausing are checked against a base of seven seconds plus a stored extra.
 * Further tests end a flight at a chosen score to check the camera and fog, and call the bar steps
 * by name to check the drain of a single frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/core/RunTuning.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/ui/GamePlayGUI.h"
#include "tests/game/runner/LiveRun.h"

namespace {

using live_run::kFrame;
using live_run::LiveRun;

// A run on an empty track, a few frames in.
struct Timers : LiveRun {
    Timers() { Play(); }
    PlayerPowerManager& ppm() { return *PlayerPowerManager::instance(); }
    HudController& hud() { return *HudController::Instance(); }
    float Fill(PowerBar bar) { return hud().FillBar(bar)->fillAmount; }
    bool BarShown(PowerBar bar) { return hud().BarGroup(bar)->activeSelf(); }
};

// How long a power-up stays on after its pickup, to the frame.
float SecondsOn(Timers& t, bool PlayerPowerManager::*on) {
    // Counts the frames until the flag drops, so a power that is already off gives 0. The cap of
    // 3600 frames keeps a power that never ends from hanging the test; the caller's comparison
    // then fails instead.
    int frames = 0;
    while (t.ppm().*on && frames < 60 * 60) {
        t.Frames(1);
        ++frames;
    }
    return static_cast<float>(frames) * kFrame;
}

TEST(PowerUpTimers, EachLastsTheBaseSevenSecondsPlusItsBoughtExtra) {
    struct Case {
        const TimedPower& power;
        float extra;  // < 0: key missing
        float expected;
    };
    const Case cases[] = {
        {PlayerPowerManager::Magnet(), -1, 7},      {PlayerPowerManager::Magnet(), 3.0f, 10},
        {PlayerPowerManager::DoubleCoins(), -1, 7}, {PlayerPowerManager::DoubleCoins(), 4.0f, 11},
        {PlayerPowerManager::Jetpack(), 2.0f, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.power.extraKey) + " extra " + std::to_string(c.extra));
        Timers t;
        // A negative extra leaves the key unwritten, which tests the default: 7 s without a key, 7
        // + 3 = 10 s with an extra of 3. The key is written before the power is enabled.
        if (c.extra >= 0) eng::PlayerPrefs::SetFloat(c.power.extraKey, c.extra);
        (t.ppm().*c.power.enable)();
        // One and a half frames of tolerance accepts an end one frame early or late, but not two.
        EXPECT_NEAR(SecondsOn(t, c.power.on), c.expected, 1.5f * kFrame);
        EXPECT_LE(t.Fill(c.power.bar), 0.02f) << "the bar empties as the power ends";
        t.Frames(2);
        EXPECT_FALSE(t.BarShown(c.power.bar));
    }
}

TEST(PowerUpTimers, APickupWhileOnRestartsTheFullDurationAndRefillsTheBar) {
    Timers t;
    t.ppm().EnableMagnet();
    t.Seconds(5);
    // Five of the seven seconds are gone, so 2/7 of the bar, about 0.29, is left.
    EXPECT_NEAR(t.Fill(PowerBar::Magnet), 2.0f / 7.0f, 0.01f);
    t.ppm().EnableMagnet();
    EXPECT_FLOAT_EQ(t.Fill(PowerBar::Magnet), 1.0f);
    EXPECT_TRUE(t.hud().magnetText->activeSelf()) << "the notice shows again";
    EXPECT_NEAR(SecondsOn(t, &PlayerPowerManager::isMagnetEnabled), 7.0f, 1.5f * kFrame)
        << "it ends 12 s after the first pickup, not 7 s after it";
}

TEST(PowerUpTimers, TwoPowerUpsDrainAndEndIndependently) {
    Timers t;
    t.ppm().EnableMagnet();
    t.Seconds(1);
    t.ppm().EnableDoubleCoin();
    t.Seconds(3);
    // Four seconds in, the magnet has 7 - 4 = 3 s left; the double coins came a second later and
    // have 4.
    EXPECT_NEAR(t.Fill(PowerBar::Magnet), 3.0f / 7.0f, 0.01f);
    EXPECT_NEAR(t.Fill(PowerBar::DoubleCoins), 4.0f / 7.0f, 0.01f);
    // Stops three frames short of the magnet's end; the six frames further down then cross it, so
    // the end is pinned from both sides.
    t.Seconds(3.0f - 3 * kFrame);
    EXPECT_TRUE(t.ppm().isMagnetEnabled);
    t.Seconds(6 * kFrame);
    EXPECT_FALSE(t.ppm().isMagnetEnabled);
    EXPECT_TRUE(t.ppm().isDoubleCoinsEnabled) << "it has a second left";
    EXPECT_NEAR(t.Fill(PowerBar::DoubleCoins), 1.0f / 7.0f, 0.02f);
    t.Seconds(1.1f);
    EXPECT_FALSE(t.ppm().isDoubleCoinsEnabled);
}

TEST(PowerUpTimers, WhilePausedNothingDrainsAndNothingEnds) {
    Timers t;
    t.ppm().EnableMagnet();
    t.ppm().EnableJetPack();
    t.Seconds(2);
    const float magnet = t.Fill(PowerBar::Magnet), jet = t.Fill(PowerBar::Jetpack);
    t.hud().PauseCallBack();
    // Thirty seconds is far more than the five each power has left, so a timer that ignored the
    // pause would have run out.
    t.Seconds(30);
    EXPECT_TRUE(t.ppm().isMagnetEnabled);
    EXPECT_TRUE(t.ppm().isJetpackEnabled);
    EXPECT_FLOAT_EQ(t.Fill(PowerBar::Magnet), magnet);
    EXPECT_FLOAT_EQ(t.Fill(PowerBar::Jetpack), jet);
    t.hud().ResumeCallBack();
    t.CountIn();
    EXPECT_TRUE(t.ppm().isMagnetEnabled) << "nothing drains during the count";
    EXPECT_FLOAT_EQ(t.Fill(PowerBar::Magnet), magnet);
    EXPECT_NEAR(SecondsOn(t, &PlayerPowerManager::isMagnetEnabled), 5.0f, 1.5f * kFrame)
        << "the five seconds left run after the resume";
}

TEST(PowerUpTimers, AFlightsEndSetsTheViewForTheScoreReached) {
    struct Case {
        int score;
        float far, fogStart, fogEnd;
    };
    // Up to 3000 the flight's own view stays until the HUD's next score step.
    const Case cases[] = {{1000, 160, 100.6f, 145.6f},
                          {5000, 200, 100.6f, 145.6f},
                          {8000, 180, 120.6f, 165.6f},
                          {20000, 160, 100.6f, 145.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        Timers t;
        t.ppm().EnableJetPack();
        EXPECT_FLOAT_EQ(eng::Camera::main()->farClipPlane, 160);
        t.Frames(1);
        // The score must be in place before the flight is ended, because the view checked below is
        // chosen at that moment.
        GamePlayGUI::instance()->score = c.score;
        t.ppm().DisableJetPack();
        EXPECT_FLOAT_EQ(eng::Camera::main()->farClipPlane, c.far);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogStartDistance, c.fogStart);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogEndDistance, c.fogEnd);
        EXPECT_FALSE(t.ppm().isJetpackEnabled);
        EXPECT_TRUE(t.runner().playerFBX->activeSelf());
        EXPECT_FALSE(t.runner().jetPackObject->activeSelf());
    }
}

TEST(PowerUpTimers, EachBarStepByNameDrainsOneFrameOfItsPower) {
    Timers t;
    // The extra makes the magnet last 10 s against 7 for the others, so a step that used the wrong
    // duration would show.
    eng::PlayerPrefs::SetFloat("MagnetTime", 3.0f);
    t.ppm().EnableMagnet();
    t.ppm().EnableDoubleCoin();
    t.ppm().EnableJetPack();
    // No ride is started here, so its bar is filled by hand to have something to drain.
    t.hud().doubleTapPowerBar->fillAmount = 1;
    const float ride = static_cast<float>(RunTuning::Live()->unicronPowerDuration);
    // The ride's duration is a divisor in the last check, so zero has to be ruled out first.
    ASSERT_GT(ride, 0);
    struct Case {
        const char* step;
        eng::Image* bar;
        float seconds;
    };
    const Case cases[] = {
        {"MagnetShowPowerBar", t.hud().FillBar(PowerBar::Magnet), 10},
        {"DoubleCoinsShowPowerBar", t.hud().FillBar(PowerBar::DoubleCoins), 7},
        {"FlyingShowPowerBar", t.hud().FillBar(PowerBar::Jetpack), 7},
        {"DoubleTapPowerBar", t.hud().doubleTapPowerBar.get(), ride},
    };
    const eng::TypeInfo& type = PlayerPowerManager::StaticType();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const eng::MethodInfo* m = type.FindMethod(c.step);
        ASSERT_NE(m, nullptr);
        const float before = c.bar->fillAmount;
        std::string error;
        // No frame runs between the two readings of the bar, so the difference is the work of this
        // one call: deltaTime / 10 for the magnet, deltaTime / 7 for the coins.
        ASSERT_TRUE(m->invoke(t.ppm(), {}, &error)) << error;
        EXPECT_NEAR(before - c.bar->fillAmount, eng::Time::deltaTime() / c.seconds, 1e-6f);
    }
}

}  // namespace
