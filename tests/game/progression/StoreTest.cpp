/*
 * Exercises the power-up store, first inside a LiveRun and then in a child process that is killed
 * while it buys. A purchase changes several saved values together: coins, bought seconds, bar
 * value, level count and next price. The tests check that these agree with each other and with the
 * labels. The kill test rebuilds the expected balance from the seconds alone, as they keep growing
 * when the level ladder is restarted.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/progression/_StoreManagers.h"
#include "platform/headless/TempFolder.h"
#include "tests/game/runner/LiveRun.h"
#include "tests/support/KillChild.h"

namespace {

using live_run::LiveRun;

// The store opened from the main menu with `coins` to spend.
struct Store : LiveRun {
    // The frames come first because stats() needs a live GameStats, and the coins are set before
    // the store opens so that it opens on that balance.
    explicit Store(int coins = 0) {
        Frames(2);
        stats().CoinsCount(coins);
        Open();
    }
    // Kept apart from the constructor because a scene reload closes the store and a test then has
    // to open it again.
    void Open() {
        MainMenuScreen::Instance()->StoreCallBack();
        Frames(1);
    }
    GameStats& stats() { return *GameStats::Live(); }
    _StoreManagers& store() { return *_StoreManagers::Instance(); }
    // Level counts from 1: P(1) is the price of the first purchase and P(6) that of the last.
    int P(int level) { return store().LadderPrice(level); }
    bool PopupShown() { return store().notEnoughCoin->activeSelf(); }
};

TEST(Store, AFreshStoreShowsTheFirstPriceAndEmptyBars) {
    Store t;
    // A row holds pointers to members of the store, so label and bar are reached with .* and one
    // loop can check all three power-ups.
    for (const StoreRow* row :
         {&_StoreManagers::Magnet(), &_StoreManagers::Jetpack(), &_StoreManagers::DoubleCoins()}) {
        EXPECT_EQ((t.store().*row->label)->text, std::to_string(t.P(1)));
        EXPECT_EQ(row->price(t.stats()), t.P(1));
        EXPECT_EQ((t.store().*row->bar)->fillAmount, 0);
    }
    for (int level = 2; level <= 6; ++level) EXPECT_GT(t.P(level), t.P(level - 1));
}

TEST(Store, ABuyTakesThePriceAndAddsItsStepToTheBoughtSeconds) {
    Store t;
    // Read before buying, because the purchase raises _MagnetsTime itself.
    const float base = t.store()._MagnetsTime;
    // Exactly the first price, so a correct purchase leaves 0 and any other charge shows.
    t.stats().CoinsCount(t.P(1));
    t.store().BuyMagnet();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), 0);
    EXPECT_EQ(t.store().magnetCoinText->text, std::to_string(t.P(2)));
    EXPECT_EQ(t.store().lifeTimecoins[0]->text, "0");
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("MagnetTime"), base + 1.0f);
    // The key begins with a space, which is part of its name. One level adds 0.167, about a sixth
    // of the bar.
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat(" SMT"), 0.167f);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("ValidCoinsToBuyMagnet"), t.P(2));
    EXPECT_EQ(t.stats().MagnetPowerUpClickCount(), 1);
    EXPECT_TRUE(t.store().doneParticle->activeSelf()) << "the purchase effect";
    t.Seconds(0.6f);
    EXPECT_FALSE(t.store().doneParticle->activeSelf());
    // The jetpack and double coins rows each add two seconds.
    t.stats().CoinsCount(2 * t.P(1));
    t.store().BuyFlyingJet();
    t.store().BuyDoubleCoins();
    // The saved seconds must match the live fields the purchase has just raised.
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("Flying_d1"), t.store()._FlyingTime);
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("DoubleCoins"), t.store()._DoubleCoinsDistance);
    EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), 0);
}

TEST(Store, TooFewCoinsShowTheNoticeForHalfASecondAndChangeNothing) {
    Store t;
    t.stats().CoinsCount(t.P(1) - 1);
    t.store().BuyMagnet();
    EXPECT_TRUE(t.PopupShown());
    EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), t.P(1) - 1);
    EXPECT_FALSE(eng::PlayerPrefs::HasKey("MagnetTime"));
    EXPECT_EQ(t.stats().MagnetPowerUpClickCount(), 0);
    // Sampled at 0.4 s and 0.6 s, on either side of the half second the notice lasts.
    t.Seconds(0.4f);
    EXPECT_TRUE(t.PopupShown());
    t.Seconds(0.2f);
    EXPECT_FALSE(t.PopupShown());
}

// Six steps of 0.167 make 1.002: the bar shows it full, so a maxed power-up
// ignores its button whatever the balance, without a word about coins.
TEST(Store, SixLevelsFillTheBarAndASeventhPressDoesNothing) {
    Store t(100000);
    for (int i = 0; i < 6; ++i) t.store().BuyMagnet();
    EXPECT_NEAR(t.stats().Magnet_Value(), 1.002f, 1e-5f);
    EXPECT_EQ(t.stats().MagnetPowerUpClickCount(), 6);
    EXPECT_EQ(t.store().MagnetBar->fillAmount, 1.0f);
    // There is no seventh price, so the label stays on the sixth.
    EXPECT_EQ(t.store().magnetCoinText->text, std::to_string(t.P(6)));
    int spent = 0;
    for (int level = 1; level <= 6; ++level) spent += t.P(level);
    EXPECT_EQ(t.stats().CoinsCount(), 100000 - spent);
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("MagnetTime"), t.store()._MagnetsTime);
    t.Seconds(0.6f);
    // Each balance catches a different mistake: with 0 the notice would appear if coins were
    // checked before the full bar, and with 100000 a seventh level would be sold if the bar were
    // not checked.
    for (int balance : {0, 100000}) {
        SCOPED_TRACE(balance);
        t.stats().CoinsCount(balance);
        t.store().BuyMagnet();
        EXPECT_FALSE(t.PopupShown());
        EXPECT_EQ(t.stats().CoinsCount(), balance);
        EXPECT_EQ(t.stats().MagnetPowerUpClickCount(), 6);
    }
}

TEST(Store, TheBoughtSecondsGoOnAcrossAReloadAndLengthenTheNextRun) {
    Store t(100000);
    const float base = t.store()._MagnetsTime;
    t.store().BuyMagnet();
    // The reload builds a new store, so the second purchase must go on from the saved seconds.
    // Starting from the scene's base again would give base + 1, not base + 2.
    eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
    t.Frames(3);
    t.Open();
    t.store().BuyMagnet();
    EXPECT_FLOAT_EQ(eng::PlayerPrefs::GetFloat("MagnetTime"), base + 2.0f);
    // The run's magnet lasts its own 7 seconds plus all the saved ones, the base included.
    EXPECT_FLOAT_EQ(PlayerPowerManager::Duration(PlayerPowerManager::Magnet()), 7 + base + 2.0f);
}

TEST(Store, TheRewardedOfferPaysFifteenThousandOnceOnlyOnAReward) {
    struct Case {
        const char* what;
        bool accept;
        const char* answer;  // the host's, if any
        int paid;
    };
    const Case cases[] = {{"watched", true, "Reward", 15000},
                          {"declined", false, nullptr, 0},
                          {"failed", true, "fail", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 40 shows that the reward is added to the balance: the watched case must
        // end on 15040.
        Store t(40);
        t.store().StoreShowCallBack();
        EXPECT_TRUE(t.store().storeImage->activeSelf());
        EXPECT_EQ(t.store().lifeTimecoins[1]->text, "40");
        t.store().CoinsPack1CallBack();
        AdEmpty* ads = AdEmpty::Instance();
        if (c.accept)
            ads->Btn_Yes();
        else
            ads->Btn_No();
        // Declined, no advert is asked for, so the host has nothing to answer.
        if (c.answer) {
            // The first answer has to use up the pending request, or the repeat would pay again.
            ads->ReceiveRewardFromAndroid(c.answer);
            ads->ReceiveRewardFromAndroid(c.answer);  // a second answer pays nothing more
        }
        t.Frames(2);
        EXPECT_EQ(eng::PlayerPrefs::GetInt("coins"), 40 + c.paid);
        EXPECT_EQ(t.store().lifeTimecoins[0]->text, std::to_string(40 + c.paid));
        t.store().CrossStoreShowCallBack();
        EXPECT_FALSE(t.store().storeImage->activeSelf());
    }
}

TEST(Store, CloseGoesBackToTheMenu) {
    Store t;
    EXPECT_EQ(ScreenNow(), ScreenState::STORE);
    t.store().CloseStoreCallBack();
    EXPECT_EQ(ScreenNow(), ScreenState::MainMenu);
}

// ---------------------------------------------------------------- kill

// The real store screen on the real store, buying magnet levels until it is
// killed: after each sixth level one batch starts the ladder again. Reports
// every purchase that returned.
void BuyUntilKilled(const std::filesystem::path& file, int report) {
    // A failed save exits with 3 and a missing store with 5, so the parent sees an ordinary exit
    // instead of SIGKILL and fails with that status.
    auto prefs = eng::OpenSqlitePrefStore(file, [](const std::string&) { _exit(3); });
    eng::ManualClock clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
    eng::ScriptedHost host{"VIVO"};
    GameSession session(eng::Services{prefs.get(), &clock, &host}, 7);
    session.Frame(1 / 60.0f);
    session.Frame(1 / 60.0f);
    // Enough for every round: one ladder of six costs 12250, so even 2500 purchases take only
    // about 5.1 million of these 1073741824 coins.
    GameStats::Live()->CoinsCount(1 << 30);
    MainMenuScreen::Instance()->StoreCallBack();
    session.Frame(1 / 60.0f);
    _StoreManagers* store = _StoreManagers::Instance();
    if (!store) _exit(5);
    for (std::int32_t n = 1;; ++n) {
        store->BuyMagnet();
        // Sent only after the purchase has returned, so the parent's count can be one behind the
        // saves but never ahead of them.
        testing_support::Report(report, n);
        // Count and bar value go back to 0 in one batch, so that a kill cannot leave one reset
        // without the other. The bought seconds are left alone and keep counting purchases across
        // ladders.
        if (n % 6 == 0)
            eng::PlayerPrefs::Batch([] {
                GameStats& s = *GameStats::Live();
                s.MagnetPowerUpClickCount(0);
                s.Magnet_Value(0);
            });
        if (n % 50 == 0) session.Frame(1 / 60.0f);
    }
}

TEST(StoreKill, APurchaseKilledAtAnyPointLosesNoCoinAndGrantsNoLevel) {
    for (const int killAfter : {5, 60, 250, 600, 1200, 2500}) {
        SCOPED_TRACE("kill after " + std::to_string(killAfter) + " purchases");
        headless::TempFolder dir;
        const std::filesystem::path file = dir.path() / eng::kPrefFileName;
        const testing_support::Killed k =
            testing_support::KillAfter(killAfter, [&](int fd) { BuyUntilKilled(file, fd); });
        ASSERT_TRUE(k.forked);
        ASSERT_TRUE(k.bySigkill()) << "status " << k.status;
        const std::int32_t last = k.last;

        // The saves are read directly, without starting a game on them, so the values are those
        // the killed process left.
        auto prefs = eng::OpenSqlitePrefStore(file, [](const std::string& e) { FAIL() << e; });
        // Which purchase the saves hold, from the seconds bought: each adds one.
        const float base = 2.0f;  // the scene's magnet base
        // Adding 0.5 rounds to the nearest whole number before the cast cuts the fraction: 62
        // saved seconds give 60.5 and so 60 purchases.
        const int bought = static_cast<int>(prefs->GetFloat("MagnetTime") - base + 0.5f);
        // One more than reported means the kill fell between the save and the report.
        EXPECT_TRUE(bought == last || bought == last + 1) << bought << " after " << last;
        int spent = 0;
        for (int i = 0; i < bought; ++i) {
            // The price list starts again after each sixth purchase: 7 purchases cost 12250 + 250
            // = 12500.
            const int ladder[] = {250, 500, 1000, 2000, 3500, 5000};
            spent += ladder[i % 6];
        }
        EXPECT_EQ(prefs->GetInt("coins"), (1 << 30) - spent) << "coins and levels agree";
        const int level = prefs->GetInt("magnetpowerupclickCount");
        const int sinceReset = bought % 6;
        // At a multiple of six both values are right: 6 if the kill came before the reset batch
        // was saved, 0 if after. Elsewhere the level must equal the remainder.
        EXPECT_TRUE(level == sinceReset || (sinceReset == 0 && level == 6)) << level;
        // This is the price of the next level, 500 after the first purchase. After the sixth it
        // stays at 5000, and the reset batch does not touch it, so it changes only with purchase
        // 7, which makes it 500 again.
        EXPECT_EQ(
            prefs->GetInt("ValidCoinsToBuyMagnet"),
            bought == 0 ? 0 : (std::array{500, 1000, 2000, 3500, 5000, 5000})[(bought - 1) % 6]);
    }
}

}  // namespace
