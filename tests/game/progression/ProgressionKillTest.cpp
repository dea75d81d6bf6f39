// The real game on the real saves, killed with SIGKILL while it claims a
// mission reward or buys a character over and over: on reopening, the coins
// and what they paid for agree, nothing is lost and nothing is granted twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/data/GameStats.h"
#include "game/progression/CharacterSelection.h"
#include "game/progression/MissionsPanel.h"
#include "platform/headless/TempFolder.h"
#include "tests/support/KillChild.h"
#include "tests/support/TestWorld.h"

namespace {

using State = ScreenState;
namespace fs = std::filesystem;

constexpr int kStartCoins = 1 << 30;
// Written with each new round, in one batch with what starts it: the rounds
// the saves hold.
constexpr const char* kRoundKey = "killTestRound";
constexpr float kFrame = 1 / 60.0f;

// The game, started on the saves in `file` as a launch starts it.
struct Game {
    testing_support::LogCapture log;
    std::unique_ptr<eng::PrefStore> prefs;
    eng::ManualClock clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
    eng::ScriptedHost host{"VIVO"};
    std::unique_ptr<GameSession> session;

    explicit Game(const fs::path& file)
        : prefs(eng::OpenSqlitePrefStore(file, [](const std::string&) { _exit(3); })) {
        session = std::make_unique<GameSession>(eng::Services{prefs.get(), &clock, &host}, 7);
        Frames(2);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->Frame(kFrame);
            clock.Advance(kFrame);
        }
    }
    template <class Screen>
    Screen* Open(State state) {
        MenuManager::Instance()->PushMenu(state);
        Frames(1);
        return session->world().FindObjectOfType<Screen>();
    }
};

// Round n unlocks mission 0 again and claims it on the missions screen.
void ClaimUntilKilled(const fs::path& file, int report) {
    Game game(file);
    GameStats::Live()->CoinsCount(kStartCoins);
    MissionsPanel* screen = game.Open<MissionsPanel>(State::MissionsPanel);
    if (!screen || screen->mission.empty() || !screen->mission[0]) _exit(5);
    Mission& row = *screen->mission[0];
    for (std::int32_t n = 1;; ++n) {
        eng::PlayerPrefs::Batch([&] {
            eng::PlayerPrefs::SetString("Mission0", "Unlocked");
            eng::PlayerPrefs::SetInt(kRoundKey, n);
        });
        row.MissionClick(0);
        testing_support::Report(report, n);
        if (n % 50 == 0) game.Frames(1);
    }
}

// Round n gives character 1 back and buys her again on the character screen.
void BuyUntilKilled(const fs::path& file, int report) {
    Game game(file);
    GameStats::Live()->CoinsCount(kStartCoins);
    for (std::int32_t n = 1;; ++n) {
        eng::PlayerPrefs::Batch([&] {
            eng::PlayerPrefs::SetInt("Purchase", 0);
            GameStats::Live()->PlayerSelect(0);
            eng::PlayerPrefs::SetInt(kRoundKey, n);
        });
        auto* screen = game.Open<Character_Selection>(State::CharacterSelection);
        if (!screen) _exit(5);
        screen->Next();
        screen->Play();
        testing_support::Report(report, n);
        MenuManager::Instance()->PurgeNavigationStack();
        MenuManager::Instance()->PushMenu(State::MainMenu);
        game.Frames(1);
    }
}

TEST(ProgressionKill, AMissionClaimKilledAtAnyPointPaysOnceOrNotAtAll) {
    const int reward = [] {
        headless::TempFolder dir;
        Game game(dir.path() / eng::kPrefFileName);
        auto* s = game.Open<MissionsPanel>(State::MissionsPanel);
        return s && !s->mission.empty() && s->mission[0] ? s->mission[0]->coinsOnCompletion : 0;
    }();
    ASSERT_GT(reward, 0);
    for (const int killAfter : {1, 20, 150, 600}) {
        SCOPED_TRACE("kill after " + std::to_string(killAfter) + " claims");
        headless::TempFolder dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        const testing_support::Killed k =
            testing_support::KillAfter(killAfter, [&](int fd) { ClaimUntilKilled(file, fd); });
        ASSERT_TRUE(k.forked);
        ASSERT_TRUE(k.bySigkill()) << "status " << k.status;

        Game reopened(file);
        const std::int64_t gained = std::int64_t{reopened.prefs->GetInt("coins")} - kStartCoins;
        ASSERT_EQ(gained % reward, 0) << gained;
        const auto claims = static_cast<std::int32_t>(gained / reward);
        EXPECT_TRUE(claims == k.last || claims == k.last + 1) << claims << " after " << k.last;
        const int round = reopened.prefs->GetInt(kRoundKey);
        const std::string state = reopened.prefs->GetString("Mission0");
        // Paid for every round it holds, or for all but the last, which is still to claim.
        if (state == "Completed")
            EXPECT_EQ(round, claims);
        else
            EXPECT_TRUE(state == "Unlocked" && round == claims + 1) << state << " " << round;
    }
}

TEST(ProgressionKill, ACharacterPurchaseKilledAtAnyPointTakesHerPriceOnceOrNotAtAll) {
    const int price = [] {
        headless::TempFolder dir;
        Game game(dir.path() / eng::kPrefFileName);
        auto* s = game.Open<Character_Selection>(State::CharacterSelection);
        return s ? s->character1Cost : 0;
    }();
    ASSERT_GT(price, 0);
    for (const int killAfter : {1, 20, 150, 400}) {
        SCOPED_TRACE("kill after " + std::to_string(killAfter) + " purchases");
        headless::TempFolder dir;
        const fs::path file = dir.path() / eng::kPrefFileName;
        const testing_support::Killed k =
            testing_support::KillAfter(killAfter, [&](int fd) { BuyUntilKilled(file, fd); });
        ASSERT_TRUE(k.forked);
        ASSERT_TRUE(k.bySigkill()) << "status " << k.status;

        Game reopened(file);
        const std::int64_t spent = kStartCoins - std::int64_t{reopened.prefs->GetInt("coins")};
        ASSERT_EQ(spent % price, 0) << spent;
        const auto bought = static_cast<std::int32_t>(spent / price);
        EXPECT_TRUE(bought == k.last || bought == k.last + 1) << bought << " after " << k.last;
        const int round = reopened.prefs->GetInt(kRoundKey);
        const bool owned = Character_Selection::Owned(1);
        // She is hers and chosen for the last round paid, or that round is not paid yet.
        if (owned) {
            EXPECT_EQ(round, bought);
            EXPECT_EQ(GameStats::Live()->PlayerSelect(), 1);
        } else {
            EXPECT_EQ(round, bought + 1);
            EXPECT_EQ(GameStats::Live()->PlayerSelect(), 0);
        }
    }
}

}  // namespace
