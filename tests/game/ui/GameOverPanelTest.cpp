/*
 * Runs into a train and checks the game-over offer that follows: its price, paying to continue,
 * the countdown, refusing, and the way past a new record. Over stages this in a fixed order: it
 * waits for the GameOver state, lets the test change stored values, then runs on until the panel
 * is up. What the panel reads while opening, such as the record, therefore has to be set in that
 * callback; the balance is also read at a tap and can be set later. Results are read from the
 * prefs, the menu stack and the time scale.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "game/ui/GameOverLook.h"
#include "game/ui/GameOverPannel.h"
#include "game/ui/GamePlayGUI.h"
#include "tests/game/runner/LiveRun.h"

using live_run::LiveRun;
using live_run::State;
using live_run::States;

namespace {

// The stack runs from bottom to top, so GameOver is the screen in front.
const States kOver{State::MainMenu, State::HUDController, State::GameOver};

// A run ended by a train; `beforePanel` runs in the second between the hit
// and the game-over screen. The panel is up when this returns.
struct Over : LiveRun {
    template <class F>
    explicit Over(F beforePanel) {
        Play();
        Place("Train", pos() + eng::Vec3{0, 0, 25});
        // The limit of 120 frames keeps a missed train from hanging the test; the checks on the
        // stack then fail instead.
        for (int i = 0; i < 120 && Game::gameState != Game::GameState::GameOver; ++i) Frames(1);
        beforePanel(*this);
        // Sixty frames make up the second before the screen comes, and two more let the panel open
        // and tick.
        Frames(60 + 2);
    }
    Over() : Over([](Over&) {}) {}
    GameOverPannel& panel() { return *GameOverPannel::Instance(); }
    int score() { return GamePlayGUI::instance()->score; }
    int coins() { return prefs->GetInt("coins"); }
    eng::Button& saveButton() { return *panel().saveMeBtn->GetComponent<eng::Button>(); }
    std::string timer() { return panel().timerText->text; }
};

TEST(GameOverPanel, FirstOfferCostsTwoHundred) {
    Over t([](Over& o) { o.prefs->SetInt("coins", 350); });
    ASSERT_EQ(t.stack(), kOver);
    // Opening the offer doubles the stored price, so a first offer of 200 comes from a price of
    // 100.
    EXPECT_EQ(ScriptDontDestory::Instance()->saveMeCoins, 200);
    EXPECT_EQ(t.panel().saveCoinText->text, "200");
    EXPECT_EQ(t.panel().savemetotalCoinText->text, "350");
    EXPECT_TRUE(t.panel().saveMePanel->activeSelf());
    EXPECT_EQ(t.timer(), "5");
}

TEST(GameOverPanel, TheCoinContinueLooksOffWhileTheBalanceIsShortAndStillAnswers) {
    // One coin below the price and exactly the price: the two sides of the comparison.
    for (int coins : {199, 200}) {
        SCOPED_TRACE(std::to_string(coins) + " coins");
        Over t([&](Over& o) { o.prefs->SetInt("coins", coins); });
        t.Frames(1);
        // A tap meant for the run as the offer opens buys nothing.
        EXPECT_FALSE(t.saveButton().interactable);
        t.Seconds(GameOverPannel::kOfferArms);
        const bool isShort = coins < 200;
        auto* look = t.panel().saveMeBtn->GetComponent<ContinuePriceLook>();
        ASSERT_NE(look, nullptr);
        const eng::Color c = t.panel().saveMeBtn->GetComponent<eng::Image>()->color;
        // The colour is compared with both looks, so it has to be exactly the right one and not
        // some third colour.
        EXPECT_EQ(c == look->shortOf, isShort);
        EXPECT_EQ(c == look->ready, !isShort);
        EXPECT_TRUE(t.saveButton().interactable) << "a short balance still gets its answer";
        t.panel().SaveCallBack();
        EXPECT_EQ(t.panel().notEnoughCoin->activeSelf(), isShort);
    }
}

// The frame the panel comes up in is drawn before any of its ticks: it must
// already show the price, the balance and whether the balance pays.
TEST(GameOverPanel, ItsFirstFrameShowsTheOfferAsItStands) {
    for (int coins : {199, 350}) {
        SCOPED_TRACE(std::to_string(coins) + " coins");
        LiveRun t;
        t.Play();
        t.prefs->SetInt("coins", coins);
        t.Place("Train", t.pos() + eng::Vec3{0, 0, 25});
        GameOverPannel* panel = nullptr;
        // The loop steps frame by frame and stops at the first one in which the panel is active.
        // Over would not do here, as it runs past that frame and would hide a panel that fills in
        // its texts late.
        for (int i = 0; i < 240 && !panel; ++i) {
            t.Frames(1);
            GameOverPannel* p = GameOverPannel::Instance();
            if (p && p->gameObject().activeInHierarchy()) panel = p;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->saveCoinText->text, "200");
        EXPECT_EQ(panel->savemetotalCoinText->text, std::to_string(coins));
        auto* look = panel->saveMeBtn->GetComponent<ContinuePriceLook>();
        const eng::Color c = panel->saveMeBtn->GetComponent<eng::Image>()->color;
        EXPECT_EQ(c == look->shortOf, coins < 200);
    }
}

TEST(GameOverPanel, TheFinalViewShowsTheBestScoreBesideTheRuns) {
    Over t([](Over&) { GameStats::Live()->HighScore(99999); });
    // Half a second more than the five-second offer, so the countdown has ended and the final view
    // is up.
    t.Seconds(5.5f);
    ASSERT_TRUE(t.panel().gameOverPanel->activeInHierarchy());
    auto* best = t.panel().gameOverPanel->GetComponentInChildren<BestScoreLabel>();
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->text->text, "99999");
    EXPECT_EQ(t.panel().scoreText->text, std::to_string(t.score()));
}

TEST(GameOverPanel, ContinueByCoinsNeedsThePriceAndChargesItOnce) {
    struct Case {
        int coins, taps, left;
        bool continues;
    };
    // With 400 coins the second tap could be paid for as well, so the 200 left show that it was
    // ignored and not merely refused for lack of coins.
    for (Case c : {Case{200, 1, 0, true}, {400, 2, 200, true}, {199, 1, 199, false}}) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins, " + std::to_string(c.taps) + " taps");
        Over t;
        // The balance changes after the panel has opened, so the tap has to read the current one
        // and not the one shown.
        t.prefs->SetInt("coins", c.coins);
        for (int i = 0; i < c.taps; ++i) t.panel().SaveCallBack();
        EXPECT_EQ(t.coins(), c.left);
        EXPECT_EQ(t.panel().saveMeCheck, c.continues);
        EXPECT_EQ(t.panel().notEnoughCoin->activeSelf(), !c.continues);
        // The message is up for 60 frames: after 58 it still shows, and after 58 + 3 = 61 it is
        // gone.
        t.Frames(60 - 2);
        if (!c.continues) {
            EXPECT_TRUE(t.panel().notEnoughCoin->activeSelf()) << "shown for a second";
            t.Frames(3);
            EXPECT_FALSE(t.panel().notEnoughCoin->activeSelf());
            EXPECT_EQ(t.stack(), kOver) << "the offer goes on";
        } else {
            // A continue leaves the HUD alone on the stack, without the main menu that lay below
            // it.
            EXPECT_EQ(t.stack(), States{State::HUDController});
        }
    }
}

// The price doubles with every offer of a run; after two dozen it stops at
// the largest count instead of wrapping, and a continue never adds coins.
TEST(GameOverPanel, ContinuePriceStopsAtTheLargestCount) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int before, offer, coins, left;
        bool continues;
    };
    // 100 << 23 is 838,860,800 and doubles to 1,677,721,600, which still fits an int. Doubling
    // again would give 3,355,443,200, beyond the largest int of 2,147,483,647, so the price stays
    // at that limit from there on. A balance of exactly the limit still pays and leaves 0.
    const Case cases[] = {
        {100 << 23, 100 << 24, 100 << 24, 0, true},
        {100 << 24, kMax, 1'000'000, 1'000'000, false},
        {kMax, kMax, 1'000'000, 1'000'000, false},
        {kMax, kMax, kMax, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("price before the offer " + std::to_string(c.before) + ", " +
                     std::to_string(c.coins) + " coins");
        const int before = c.before, coins = c.coins;
        Over t([&](Over& o) {
            // This is the price before the offer, so it has to be in place before the panel opens
            // and doubles it.
            ScriptDontDestory::Instance()->saveMeCoins = before;
            o.prefs->SetInt("coins", coins);
        });
        EXPECT_EQ(ScriptDontDestory::Instance()->saveMeCoins, c.offer);
        EXPECT_EQ(t.panel().saveCoinText->text, std::to_string(c.offer));
        t.panel().SaveCallBack();
        EXPECT_EQ(t.coins(), c.left);
        EXPECT_EQ(t.panel().saveMeCheck, c.continues);
    }
}

TEST(GameOverPanel, HighScoreIsStoredAsSoonAsThePanelOpens) {
    Over t([](Over& o) { o.prefs->SetInt("highScore", 3); });
    // The run has to have beaten the stored 3, or the next check would prove nothing.
    ASSERT_GT(t.score(), 3);
    EXPECT_EQ(t.prefs->GetInt("highScore"), t.score());
    EXPECT_EQ(t.timer(), "5") << "before the offer is answered";
}

TEST(GameOverPanel, CountdownEndsOnTheHighScorePathUnlessBelowTheRecord) {
    struct Case {
        const char* name;
        int aboveScore;  // stored record minus the run's score
        bool record;
    };
    for (Case c : {Case{"equal", 0, true}, {"below", 1, false}}) {
        SCOPED_TRACE(c.name);
        const int above = c.aboveScore;
        // The record is set relative to this run's score, which no longer changes after the hit.
        // An equal score still takes the record path; one point short does not.
        Over t([above](Over& o) { o.prefs->SetInt("highScore", o.score() + above); });
        GameOverPannel& panel = t.panel();
        t.RecordSounds();
        // 4.8 and then 5.2 seconds after the panel came up: the two looks lie on either side of
        // the end of the five-second offer.
        t.Seconds(4.8f);
        EXPECT_EQ(t.stack(), kOver);
        EXPECT_TRUE(panel.saveMePanel->activeSelf());
        t.Seconds(0.4f);
        EXPECT_FALSE(panel.saveMePanel->activeSelf());
        EXPECT_FALSE(panel.timerText->gameObject().activeSelf());
        EXPECT_EQ(t.prefs->GetInt("highScore"), t.score() + above)
            << "an equal score is no new one";
        if (c.record) {
            EXPECT_EQ(t.stack(), (States{State::MainMenu, State::HUDController, State::GameOver,
                                         State::HighScorePanel}));
            EXPECT_FALSE(panel.gameOverPanel->activeSelf());
            EXPECT_EQ(SoundManager::Instance()->BGM->volume, 0.2f);
            EXPECT_EQ(LiveRun::Count(t.Sounds(), "oneshot", "highscore", "oneshot"), 1);
            // Together with the next wait this brackets the end of the record's panel: still up
            // after 4.0 seconds, gone after 4.6. The music, lowered to 0.2 meanwhile, is back at
            // full volume by then.
            t.Seconds(4.0f);
            EXPECT_FALSE(panel.gameOverPanel->activeSelf());
            t.Seconds(0.6f);
            EXPECT_EQ(eng::Time::timeScale(), 0.0f);
            EXPECT_EQ(SoundManager::Instance()->BGM->volume, 1.0f);
        } else {
            EXPECT_EQ(LiveRun::Count(t.Sounds(), "oneshot", "highscore", "oneshot"), 0);
            t.Seconds(4.7f);
            // Below the record the final view comes without stopping time, unlike the end of the
            // record path.
            EXPECT_EQ(eng::Time::timeScale(), 1.0f);
        }
        EXPECT_EQ(t.stack(), kOver);
        EXPECT_TRUE(panel.gameOverPanel->activeSelf());
        EXPECT_FALSE(panel.saveMePanel->activeSelf());
    }
}

TEST(GameOverPanel, ContinueButtonStopsReactingWhenOneShows) {
    Over t([](Over& o) { o.prefs->SetInt("coins", 500); });
    // At 3.5 seconds 1.5 are left and show as 2; at 4.2 seconds 0.8 are left and show as 1. The
    // timer rounds up, so the button goes dead for the whole last second.
    t.Seconds(3.5f);
    EXPECT_EQ(t.timer(), "2");
    EXPECT_TRUE(t.saveButton().interactable);
    t.Seconds(0.7f);
    EXPECT_EQ(t.timer(), "1");
    EXPECT_FALSE(t.saveButton().interactable);
    // Click goes through the button, where a direct SaveCallBack would pass it by. With 500 coins
    // the price could be paid, so the button's state alone stops the purchase.
    t.saveButton().Click();
    EXPECT_FALSE(t.panel().saveMeCheck);
    EXPECT_EQ(t.coins(), 500);
}

}  // namespace

namespace {

// NO THANKS ends the offer at once, as its countdown's end would: the
// record's panel after a record (a tap ends it once it has shown a moment,
// the record stored), else the final view. Not over the advert question.
TEST(GameOverPanel, NoThanksEndsTheOfferAndATapEndsTheRecordsPanel) {
    struct Case {
        const char* name;
        // With 0 stored the run sets a record, while 100000 is far beyond what so short a run can
        // score.
        int best;  // stored before the run
        bool record;
    };
    for (const Case& c : {Case{"a record", 0, true}, Case{"below the best", 100000, false}}) {
        SCOPED_TRACE(c.name);
        Over t([&](Over& o) { o.prefs->SetInt("highScore", c.best); });
        t.Seconds(GameOverPannel::kOfferArms);
        // DisPanel opens the advert question and NoButtonAction closes it. The refusal between
        // them has to do nothing; the same call after them ends the offer.
        t.panel().DisPanel();
        t.panel().NoThanksCallBack();
        EXPECT_TRUE(t.panel().saveMePanel->activeSelf()) << "the question is open";
        t.panel().NoButtonAction();
        t.panel().NoThanksCallBack();
        t.Frames(1);
        EXPECT_FALSE(t.panel().saveMePanel->activeSelf());
        if (!c.record) {
            EXPECT_TRUE(t.panel().gameOverPanel->activeSelf());
            EXPECT_EQ(t.stack(), kOver);
            continue;
        }
        EXPECT_EQ(t.stack().back(), State::HighScorePanel);
        EXPECT_EQ(t.prefs->GetInt("highScore"), t.score());
        // This first skip comes too early and has to be ignored, not remembered. The second one,
        // after kRecordAtLeast, is what ends the panel.
        t.panel().SkipRecord();
        t.Frames(1);
        EXPECT_EQ(t.stack().back(), State::HighScorePanel) << "shown a moment first";
        t.Seconds(GameOverPannel::kRecordAtLeast);
        t.panel().SkipRecord();
        t.Frames(1);
        EXPECT_EQ(t.stack(), kOver);
        EXPECT_TRUE(t.panel().gameOverPanel->activeSelf());
        EXPECT_EQ(eng::Time::timeScale(), 0) << "the final view stands still, as ever";
        // The record's panel would end by itself within 4.6 seconds, so five more are enough for a
        // leftover timer to show up as a changed stack.
        t.Seconds(5);
        EXPECT_EQ(t.stack(), kOver) << "the record's own end does not come again";
    }
}

}  // namespace
