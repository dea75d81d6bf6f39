/*
 * Checks the HUD of a live run: the score with the speed and view steps that hang on it, the
 * best-score marker, the power-up bars, and the ways to pause and resume. Most score tests use
 * Hud, which holds the runner still and moves it by hand, so the score follows from the position
 * alone. The pause tests let a plain LiveRun go on and judge it by the time scale, the runner's
 * position and the open panels. A resume starts a countdown first; time runs again when that ends,
 * which CountIn waits for.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/audio/SoundManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/RunState.h"
#include "game/data/GameStats.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/runner/PlayerCollisionDetector.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "game/ui/PauseScreenScript.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;

namespace {

// A run whose runner stands still (run state Pause), so that the tests put
// it where they want; the HUD keeps counting from its position.
struct Hud : LiveRun {
    Hud() {
        Play();
        // The run state changes but the time scale does not, so frames still pass for the HUD.
        // Play comes first, because the run has to have begun before its state can be overridden.
        Game::gameState = Game::GameState::Pause;
    }
    GamePlayGUI& gui() { return *GamePlayGUI::instance(); }
    HudController& hud() { return *HudController::Instance(); }
    float far() {
        return GamePlayManager::Instance()->mainCamera->GetComponent<eng::Camera>()->farClipPlane;
    }
    // Moves the runner along the track and keeps its lane and height. The frame afterwards is
    // needed for the HUD to read the new position.
    void At(float z) {
        eng::Vec3 p = pos();
        p.z = z;
        runner().transform().SetPosition(p);
        Frames(1);
    }
    // The score is the distance less 2, cut to a whole number. The extra half lands in the middle
    // of a point, away from rounding trouble: score 3001 means z 3003.5, and 3001.5 is cut to
    // 3001.
    void AtScore(int score) { At(static_cast<float>(score) + 2.5f); }
};

TEST(HudScore, IsTheDistanceRunPastTwoTruncatedAndNeverNegative) {
    Hud t;
    struct Case {
        float z;
        int score;
    };
    // Worked through: 2.99 - 2 = 0.99 gives 0, 3.0 - 2 gives 1, and 58.01 - 2 = 56.01 gives 56. At
    // -40 the difference is -42, which has to be held at 0.
    for (Case c : {Case{-40, 0},
                   {0, 0},
                   {1.5f, 0},
                   {2.0f, 0},
                   {2.99f, 0},
                   {3.0f, 1},
                   {3.99f, 1},
                   {1002.7f, 1000},
                   {58.01f, 56}}) {
        SCOPED_TRACE("z " + std::to_string(c.z));
        t.At(c.z);
        EXPECT_EQ(t.gui().score, c.score);
        EXPECT_EQ(t.gui().scoreText->text, std::to_string(c.score));
    }
}

// The four values that the score steps change, kept together so that a step can be compared with
// the state before it.
struct View {
    float speed, far, fogStart, fogEnd;
};

TEST(HudScore, SpeedAndViewStepsApplyOnceEachAtTheirThresholds) {
    Hud t;
    // The fog distances are read from the running scene, because the first step leaves them alone
    // and is checked against these very values.
    const View start{t.runner().speed, t.far(), eng::RenderSettings::fogStartDistance,
                     eng::RenderSettings::fogEndDistance};
    ASSERT_EQ(start.speed, 50.0f);
    ASSERT_EQ(start.far, 220.0f);
    struct Case {
        int score;
        View view;
    };
    // The first step slows the run from 50 to 40, and later ones bring it up to 52, while the view
    // shortens at every step. Fog moves at 6001 and 14001; the step at 9001 repeats the distances
    // already set.
    const Case steps[] = {
        {3001, {40, 200, start.fogStart, start.fogEnd}},
        {6001, {45, 190, 120.6f, 165.6f}},
        {9001, {50, 180, 120.6f, 165.6f}},
        {14001, {52, 160, 100.6f, 145.6f}},
    };
    View before = start;
    for (const Case& c : steps) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        // One point below the threshold nothing may have changed, so 3000 still has the speed from
        // before and 3001 the new one.
        t.AtScore(c.score - 1);
        EXPECT_EQ(t.runner().speed, before.speed) << "one short of the step";
        EXPECT_EQ(t.far(), before.far);
        t.AtScore(c.score);
        EXPECT_EQ(t.runner().speed, c.view.speed);
        EXPECT_EQ(t.far(), c.view.far);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogStartDistance, c.view.fogStart);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogEndDistance, c.view.fogEnd);
        // Applied once: later ticks leave a speed set by others alone.
        t.runner().speed = 7;
        // 500 points on is still short of the next threshold (3501 is below 6001, 9501 below
        // 14001), so a change of speed here could only come from the same step applied again.
        t.AtScore(c.score + 500);
        EXPECT_EQ(t.runner().speed, 7.0f);
        before = c.view;
        // The runner keeps the 7 set by hand until the next step, so that is the speed to expect
        // one point before it.
        before.speed = 7;
    }
}

TEST(HudScore, JumpingPastSeveralThresholdsAppliesThemAllInOrder) {
    struct Case {
        int score;
        View view;
    };
    // A jump to 9001 passes three steps in one tick and has to end with the speed 50 of the third,
    // not the 40 or 45 of the earlier ones. 90000 gives the same as 14001, as no step follows.
    for (Case c : {Case{9001, {50, 180, 120.6f, 165.6f}},
                   {14001, {52, 160, 100.6f, 145.6f}},
                   {90000, {52, 160, 100.6f, 145.6f}}}) {
        SCOPED_TRACE("score " + std::to_string(c.score));
        // The steps apply once per run, so every case needs a new one.
        Hud t;
        t.AtScore(c.score);
        EXPECT_EQ(t.runner().speed, c.view.speed);
        EXPECT_EQ(t.far(), c.view.far);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogStartDistance, c.view.fogStart);
        EXPECT_FLOAT_EQ(eng::RenderSettings::fogEndDistance, c.view.fogEnd);
        // The flags are not numbered in the order of the thresholds: speedCheck3 belongs to the
        // last step at 14001, and the other three are set by 9001.
        EXPECT_TRUE(t.gui().speedCheck1 && t.gui().speedCheck2 && t.gui().speedCheck4);
        EXPECT_EQ(t.gui().speedCheck3, c.score >= 14001);
    }
}

// "BEAT YOUR BEST!" asks for a best to beat: a first run has none, so the
// marker stays away; with one it shows until 1.5 s after the run passes it.
TEST(HudScore, TheBestMarkerShowsOnlyWhileThereIsABestToBeat) {
    for (int best : {0, 50}) {
        SCOPED_TRACE("best " + std::to_string(best));
        LiveRun t;
        t.Frames(1);
        // The best is stored before the run starts, because the marker's first state is checked
        // right after Play. A single frame of play keeps the score at 0.
        GameStats::Live()->HighScore(best);
        t.Play(1);
        Game::gameState = Game::GameState::Pause;
        GamePlayGUI& gui = *GamePlayGUI::instance();
        EXPECT_EQ(gui.score, 0);
        eng::GameObject* marker = gui.highScoreText.get();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->activeSelf(), best > 0) << "at the start";
        eng::Vec3 p = t.pos();
        // For a best of 50 this is z 53.5, and 53.5 - 2 is cut to 51.
        p.z = static_cast<float>(best) + 3.5f;  // one past the best
        t.runner().transform().SetPosition(p);
        t.Frames(1);
        EXPECT_FALSE(marker->activeSelf()) << "once passed";
        // Longer than the 1.5 seconds after which the passing of the best is finished with, so the
        // marker has to stay hidden from here on.
        t.Seconds(1.6f);
        EXPECT_TRUE(gui.oneTimeShowHighScoreText);
        EXPECT_FALSE(marker->activeSelf());
    }
}

// The bars are driven through one table, so the same drain and hide rules are checked for all
// four. The steps are member functions held in std::function, which takes the HUD as its first
// argument.
TEST(HudBars, StepDrainsTheFillAndHidesTheGroupOnceNearlyEmpty) {
    struct Bar {
        const char* name;
        std::function<void(HudController&, float)> step;
        std::function<eng::Image&(HudController&)> fill;
        std::function<eng::GameObject&(HudController&)> group;
    };
    const Bar bars[] = {
        {"magnet", &HudController::ShowMagnetPowerUpBar,
         [](HudController& h) -> eng::Image& { return *h.FillBar(PowerBar::Magnet); },
         [](HudController& h) -> eng::GameObject& { return *h.BarGroup(PowerBar::Magnet); }},
        {"double coins", &HudController::ShowDoubleCoinsPowerUpBar,
         [](HudController& h) -> eng::Image& { return *h.FillBar(PowerBar::DoubleCoins); },
         [](HudController& h) -> eng::GameObject& { return *h.BarGroup(PowerBar::DoubleCoins); }},
        {"jetpack", &HudController::ShowFlyingPowerUpBar,
         [](HudController& h) -> eng::Image& { return *h.FillBar(PowerBar::Jetpack); },
         [](HudController& h) -> eng::GameObject& { return *h.BarGroup(PowerBar::Jetpack); }},
        {"unicorn", &HudController::ShowDoubleTapPowerUpBar,
         [](HudController& h) -> eng::Image& { return *h.doubleTapPowerBar; },
         [](HudController& h) -> eng::GameObject& { return *h.doubleTapPower; }},
    };
    Hud t;
    HudController& hud = t.hud();
    for (const Bar& b : bars) {
        SCOPED_TRACE(b.name);
        eng::Image& fill = b.fill(hud);
        eng::GameObject& group = b.group(hud);
        // The group starts hidden, so the first step has to show it as well as drain the fill.
        group.SetActive(false);
        // The first step takes 0.012 to 0.007. The second finds the bar nearly empty, hides the
        // group and takes nothing off.
        fill.fillAmount = 0.012f;
        b.step(hud, 0.005f);
        EXPECT_NEAR(fill.fillAmount, 0.007f, 1e-6f);
        EXPECT_TRUE(group.activeSelf());
        b.step(hud, 0.005f);
        EXPECT_NEAR(fill.fillAmount, 0.007f, 1e-6f) << "an empty bar is left as it is";
        EXPECT_FALSE(group.activeSelf());

        group.SetActive(true);
        // Exactly 0.01 already counts as nearly empty, whereas 0.012 did not: the bar drains only
        // from a fill above the limit.
        fill.fillAmount = 0.01f;
        b.step(hud, 0.005f);
        EXPECT_EQ(fill.fillAmount, 0.01f);
        EXPECT_FALSE(group.activeSelf());
    }
}

TEST(HudPause, FreezesTheRunAndSilencesOnlyAFlight) {
    for (bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "flying" : "running");
        LiveRun r;
        r.Play();
        if (flying) {
            // The pickup is placed 900 ahead, out of the runner's reach, and handed to the
            // collision handler directly, so the flight starts at a known moment and not by a
            // chance touch.
            eng::GameObject& pickup = r.Place("JatPackPower", r.pos() + eng::Vec3{0, 0, 900});
            PlayerCollisionDetector::Instance()->OnTriggerEnter(pickup);
            r.Frames(10);
        }
        eng::AudioSource& loop = *SoundManager::Instance()->otherLoop;
        ASSERT_EQ(loop.isPlaying(), flying);
        HudController& hud = *HudController::Instance();
        // Recording begins after the flight's sound has started, so the counts below hold just the
        // stop from the pause and the play from the resume.
        r.RecordSounds();
        hud.PauseCallBack();
        EXPECT_EQ(eng::Time::timeScale(), 0.0f);
        EXPECT_TRUE(hud.pausePanel->activeSelf());
        EXPECT_TRUE(hud.wordPannel->activeSelf());
        EXPECT_FALSE(hud.pauseTimer->activeSelf());
        EXPECT_FALSE(loop.isPlaying());
        EXPECT_EQ(LiveRun::Count(r.Sounds(), "otherLoop", "", "stop"), flying ? 1 : 0);
        const eng::Vec3 at = r.pos();
        // Frames go on while time stands still; a runner moved by frames and not by scaled time
        // would show here.
        r.Frames(30);
        EXPECT_EQ(r.pos(), at);

        hud.ResumeCallBack();
        EXPECT_FALSE(hud.pausePanel->activeSelf());
        EXPECT_FALSE(loop.isPlaying()) << "the flight is heard again when it moves again";
        r.CountIn();
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        // The runner has not moved during the count, so the player takes over at the very place
        // where the run was paused.
        EXPECT_EQ(r.pos(), at);
        EXPECT_EQ(loop.isPlaying(), flying);
        EXPECT_EQ(LiveRun::Count(r.Sounds(), "otherLoop", "", "play"), flying ? 1 : 0);
        r.Frames(2);
        EXPECT_GT(r.pos().z, at.z);
    }
}

// Losing focus (the engine's event, from a window, a minimise or a phone
// going to the background) pauses a run as the pause button would; regaining
// it leaves the pause for the player to end; in the menus it does nothing.
TEST(HudPause, FocusLossPausesARunAndOnlyARun) {
    LiveRun r;
    // In the menu focus is lost and regained before any run exists, and the time scale has to stay
    // at 1.
    r.w().SetApplicationFocus(false);
    r.w().SetApplicationFocus(true);
    r.Frames(2);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f) << "in the menu";
    r.Play();
    ASSERT_EQ(Game::gameState.get(), Game::GameState::Playing);
    HudController& hud = *HudController::Instance();
    r.w().SetApplicationFocus(false);
    // No frame passes between losing focus and this check, so the pause has to act within the call
    // itself. An application in the background may not get another frame.
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(hud.pausePanel->activeSelf());
    r.w().SetApplicationFocus(true);
    r.Frames(5);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    EXPECT_TRUE(hud.pausePanel->activeSelf());
    hud.ResumeCallBack();
    r.CountIn();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

// The application pauses the run when it loses focus, whenever that comes:
// nothing may stay over the pause panel, nor wait for a clock that stopped.
TEST(HudPause, APauseRightAfterAStartOrAContinueCanBeResumed) {
    for (bool afterContinue : {false, true}) {
        SCOPED_TRACE(afterContinue ? "0.1 s after a continue" : "0.5 s into a run");
        LiveRun r;
        // Thirty frames are half a second, with the loading panel still up. The other case needs
        // just enough of a run to meet the train.
        r.Play(afterContinue ? 10 : 30);
        if (afterContinue) {
            r.prefs->SetInt("coins", 500);
            r.Place("Train", r.pos() + eng::Vec3{0, 0, 25});
            for (int i = 0; i < 120 && Game::gameState != Game::GameState::GameOver; ++i)
                r.Frames(1);
            r.Frames(62);
            ASSERT_EQ(r.stack().back(), live_run::State::GameOver);
            GameOverPannel::Instance()->SaveCallBack();
            // Six frames are 0.1 seconds: the continue has been paid for, but what follows from it
            // is still under way when the pause comes.
            r.Frames(6);
        } else {
            ASSERT_TRUE(AdEmpty::Instance()->LoadingPanel->activeSelf());
        }
        HudController& hud = *HudController::Instance();
        hud.PauseCallBack();
        // These 2.5 seconds pass at a time scale of 0. The loading panel and the game-over screen
        // have to go all the same, so their closing cannot wait for scaled time.
        r.Seconds(2.5f);
        EXPECT_EQ(eng::Time::timeScale(), 0.0f);
        EXPECT_FALSE(AdEmpty::Instance()->LoadingPanel->activeSelf());
        EXPECT_EQ(r.stack().back(), live_run::State::HUDController);
        EXPECT_EQ(GameOverPannel::Instance(), nullptr) << "the game-over screen is closed";
        EXPECT_TRUE(hud.pausePanel->activeInHierarchy());

        const eng::Vec3 at = r.pos();
        hud.ResumeCallBack();
        r.CountIn();
        // The continue leaves the runner without collisions for a while. This wait runs on moving
        // time, so that the grace can end before the last check.
        r.Seconds(1.5f);
        EXPECT_EQ(Game::gameState.get(), Game::GameState::Playing);
        EXPECT_GT(r.pos().z, at.z);
        EXPECT_TRUE(r.body().detectCollisions) << "the continue's grace has run out";
    }
}

}  // namespace

namespace {

// Every way back into a paused run counts "3", "2", "1" on the wall clock
// before time runs; the pause board has gone by then. A pause during the
// count stops it, and the next resume counts from 3 again.
TEST(HudPause, EveryResumeCountsThreeTwoOneBeforeTimeRuns) {
    struct Way {
        const char* name;
        std::function<void(LiveRun&)> pause, resume;
    };
    // The lambdas below capture this pointer by reference. They are built before a run exists, so
    // it has to be set again for each new LiveRun before pause or resume is called.
    HudController* hud = nullptr;
    const Way ways[] = {
        {"the pause panel", [&](LiveRun&) { hud->PauseCallBack(); },
         [&](LiveRun&) { hud->ResumeCallBack(); }},
        {"focus lost and back",
         [&](LiveRun& r) {
             r.w().SetApplicationFocus(false);
             r.w().SetApplicationFocus(true);
         },
         [&](LiveRun&) { hud->ResumeCallBack(); }},
        {"the pause board", [&](LiveRun&) { PauseBoardBackKey::PauseOnBoard(); },
         [&](LiveRun&) { PauseScreenScript::Instance()->ResumeButtonClicked(); }},
        {"the ride buyer", [&](LiveRun&) { hud->OpenDoubleTapPopUp(); },
         [&](LiveRun&) { DoubleTapPowerController::Instance()->closeDoubleTapPopUp(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        LiveRun r;
        r.Play(30);
        hud = HudController::Instance();
        way.pause(r);
        r.Frames(30);
        ASSERT_EQ(eng::Time::timeScale(), 0.0f);
        const eng::Vec3 at = r.pos();
        way.resume(r);
        for (const char* n : {"3", "2", "1"}) {
            SCOPED_TRACE(n);
            // Two frames into a number its text has to be up. The wait at the end of the loop is
            // shorter by the same two frames, so one round takes exactly one kResumeStep and the
            // checks do not drift towards the next number.
            r.Frames(2);
            ASSERT_TRUE(hud->CountingDown());
            EXPECT_TRUE(hud->resumeCount->gameObject().activeInHierarchy());
            EXPECT_EQ(hud->resumeCount->text, n);
            EXPECT_EQ(eng::Time::timeScale(), 0.0f);
            EXPECT_EQ(r.pos(), at);
            r.Seconds(HudController::kResumeStep - 2 * live_run::kFrame);
        }
        r.CountIn();
        EXPECT_FALSE(hud->resumeCount->gameObject().activeInHierarchy());
        EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        if (std::string(way.name) == "the pause board") {
            EXPECT_EQ(PauseScreenScript::Instance(), nullptr) << "the board went before she moves";
        }
        r.Frames(2);
        EXPECT_GT(r.pos().z, at.z);
    }

    // A pause in the middle of the count.
    LiveRun r;
    r.Play(30);
    hud = HudController::Instance();
    hud->PauseCallBack();
    hud->ResumeCallBack();
    // One second in, the count is at its second number, so a step lasts at most a second and more
    // than half of one.
    r.Seconds(1);
    ASSERT_EQ(hud->resumeCount->text, "2");
    hud->PauseCallBack();
    EXPECT_FALSE(hud->CountingDown());
    EXPECT_FALSE(hud->resumeCount->gameObject().activeInHierarchy());
    // Long enough for the rest of the old count to have run out, so a count that was hidden but
    // not stopped would have started time again.
    r.Seconds(5);
    EXPECT_EQ(eng::Time::timeScale(), 0.0f) << "the pause holds";
    hud->ResumeCallBack();
    r.Frames(1);
    // The count starts over and does not pick up at the 2 where it was broken off.
    EXPECT_EQ(hud->resumeCount->text, "3");
    r.CountIn();
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
