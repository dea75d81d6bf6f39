/*
 * Checks that GameStats is a thin layer over the preference store, with each property kept under
 * its own key and in its own type. The table kStats describes each property once, and the
 * parameterised fixture runs the same three checks on every row: the first read, the setter, and
 * reads after the store changed behind the component's back. Two further tests cover values
 * outside the usual range and the limits of earning and spending coins. A fresh fixture per test
 * gives each one its own store, which the counts of entries rely on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "game/data/GameStats.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

using eng::PrefValue;
using game_testing::Entry;
using game_testing::Put;
using testing_support::TestWorld;

namespace {

// One property as a row of data. PrefValue is a variant, and two variants are equal only if they
// hold the same type, so an integer 0 does not match a float 0.0.
struct StatCase {
    const char* name;
    const char* key;
    PrefValue seeded;     // the entry a first read writes into an empty store
    PrefValue firstRead;  // what that read answers
    PrefValue written;    // given to the setter, in the stored type
    PrefValue direct;     // written straight into the store
    std::function<PrefValue(GameStats&)> get;
    std::function<void(GameStats&, const PrefValue&)> set;
    friend void PrintTo(const StatCase& c, std::ostream* os) { *os << c.name; }
};

// Name serves both as the test label and as the overloaded method: without an argument it reads,
// with one it writes. `written` must hold exactly Type, because std::get throws on any other
// alternative.
#define STAT(Name, key, Type, seeded, firstRead, written, direct)                           \
    StatCase {                                                                              \
#Name, key, seeded, firstRead, written, direct,                                     \
            [](GameStats &                                                                  \
               s) { return PrefValue(s.Name()); }, [](GameStats & s,                        \
                                                      const PrefValue&                      \
                                                          v) { s.Name(std::get<Type>(v)); } \
    }
// For example, CoinsCount under "coins" must read 0 from an empty store, store 12 through its
// setter and answer 34 once that is put into the store directly.
#define INT_STAT(Name, key) STAT(Name, key, int, 0, 0, 12, 34)
// A fresh float key holds the integer 0 and reads 0.0 until a float is written.
#define FLOAT_STAT(Name, key) STAT(Name, key, float, 0, 0.0f, 0.167f, 2.5f)

const StatCase kStats[] = {
    INT_STAT(CoinsCount, "coins"),
    INT_STAT(HighScore, "highScore"),
    INT_STAT(PlayerSelect, "playerSelect"),
    INT_STAT(UnicornPurchase, "unicornpurchase"),
    STAT(IsSoundOn, "issoundon", std::string, "True", "True", "False", "True"),
    FLOAT_STAT(Magnet_Value, "magnetValue"),
    FLOAT_STAT(JetFlying_Value, "jetValue"),
    FLOAT_STAT(DoubleCoins_Value, "doubleCoinValue"),
    INT_STAT(MagnetPowerUpClickCount, "magnetpowerupclickCount"),
    INT_STAT(JetPowerUpClickCount, "jetpowerupclickcount"),
    INT_STAT(DoubleCoinPowerUpClickCount, "doublecoinpowerupclickcount"),
    INT_STAT(VALIDBuyMagnetCoins, "validBuyMagnetCoins"),
    INT_STAT(VALIDBuyFlyingJetCoins, "validBuyFlyingJetCoins"),
    INT_STAT(VALIDBuyDoubleCoinsDis, "validBuyDoubleCoinsDis"),
    INT_STAT(RewardDailyChallenge, "rewardDailyChallenge"),
    INT_STAT(GetRewardDailyChallenge, "getRewardDailyChallenge"),
};

class GameStatsTest : public ::testing::Test {
  protected:
    void SetUp() override { stats = tw.world->CreateObject("Stats").AddComponent<GameStats>(); }
    eng::PrefStore& store() { return *tw.prefs; }

    TestWorld tw;
    GameStats* stats = nullptr;
};

class GameStatsProperty : public GameStatsTest, public ::testing::WithParamInterface<StatCase> {};

// The read has to come first, since it is the read that creates the entry checked on the next
// line.
TEST_P(GameStatsProperty, FirstReadOnAFreshStoreWritesTheDefault) {
    const StatCase& p = GetParam();
    EXPECT_EQ(p.get(*stats), p.firstRead);
    EXPECT_EQ(Entry(store(), p.key), p.seeded);
    EXPECT_EQ(store().All().size(), 1u) << "only its own key";
}

TEST_P(GameStatsProperty, SetterWritesAtOnceInTheStoredType) {
    const StatCase& p = GetParam();
    p.set(*stats, p.written);
    EXPECT_EQ(Entry(store(), p.key), p.written);
    EXPECT_EQ(store().All().size(), 1u);
}

// Alternates between the setter and direct writes. For an integer row the reads must give 34, 12
// and 34 again; a getter that remembered its last value would still answer 12 at the end.
TEST_P(GameStatsProperty, GetterReadsTheStoreEveryTime) {
    const StatCase& p = GetParam();
    Put(store(), p.key, p.direct);  // a value from an earlier session
    EXPECT_EQ(p.get(*stats), p.direct);
    EXPECT_EQ(Entry(store(), p.key), p.direct);

    p.set(*stats, p.written);
    EXPECT_EQ(p.get(*stats), p.written);
    Put(store(), p.key, p.direct);
    EXPECT_EQ(p.get(*stats), p.direct);
}

INSTANTIATE_TEST_SUITE_P(Properties, GameStatsProperty, ::testing::ValuesIn(kStats),
                         [](const auto& p) { return std::string(p.param.name); });

// Neither a negative balance nor a plain larger number is altered, so any limit has to be applied
// by the caller.
TEST_F(GameStatsTest, ValuesAreStoredAsGivenWithoutClamping) {
    stats->CoinsCount(-50);
    stats->GetRewardDailyChallenge(8);
    EXPECT_EQ(Entry(store(), "coins"), PrefValue(-50));
    EXPECT_EQ(Entry(store(), "getRewardDailyChallenge"), PrefValue(8));
    EXPECT_EQ(stats->CoinsCount(), -50);
    EXPECT_EQ(stats->GetRewardDailyChallenge(), 8);
}

TEST_F(GameStatsTest, ThePurseStopsAtTheLargestBalanceAndNeverPaysBelowZero) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int balance;
        bool earn;
        int amount, after;
    };
    // 2147480000 + 15000 would be 2147495000, above the int limit of 2147483647, so the purse
    // stops at the limit instead of wrapping. The smallest int is listed as a price because it
    // cannot be negated within an int; like -50 it must leave the 100 as it is.
    const Case cases[] = {
        {100, true, 15000, 15100},
        {2147480000, true, 15000, kMax},
        {kMax, true, 1, kMax},
        {kMax, true, kMax, kMax},
        {500, false, 300, 200},
        {300, false, 300, 0},
        {100, false, 300, 0},    // more than the purse holds
        {100, false, -50, 100},  // a price below zero pays nothing out
        {100, false, std::numeric_limits<int>::min(), 100},
        {kMax, false, kMax, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.balance << (c.earn ? " earns " : " spends ") << c.amount);
        // Each row sets its own starting balance, so the rows do not depend on one another.
        stats->CoinsCount(c.balance);
        const int got = c.earn ? stats->EarnCoins(c.amount) : stats->SpendCoins(c.amount);
        EXPECT_EQ(got, c.after);
        // The stored entry must agree with the returned balance, so the result is written back and
        // not merely computed.
        EXPECT_EQ(Entry(store(), "coins"), PrefValue(c.after));
    }
}

}  // namespace
