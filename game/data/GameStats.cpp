/*
 * Serves the player's saved numbers and settings from the preference store, with a getter and a
 * setter overloaded on one name for each. The macros stamp out the plain pairs, which copy what
 * they read or write into a member as it passes. Earning and spending go through the coin pair, so
 * the new balance is stored before it is returned. The volume levels use neither the seeding
 * helpers nor a member, and are limited to their range both ways.
 */
#include "game/data/GameStats.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/prefs/PlayerPrefs.h"

using eng::PlayerPrefs;

ENG_DEFINE_COMPONENT(GameStats) {}

namespace {
int ReadInt(const char* key) {
    if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 0);
    return PlayerPrefs::GetInt(key);
}
// A missing float key is seeded with the integer 0, so it reads 0.0 until
// the first float is written.
float ReadFloat(const char* key) {
    if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetInt(key, 0);
    return PlayerPrefs::GetFloat(key);
}
std::string ReadString(const char* key, const char* def) {
    if (!PlayerPrefs::HasKey(key)) PlayerPrefs::SetString(key, def);
    return PlayerPrefs::GetString(key);
}
}  // namespace

// The key string names the saved entry, so changing it leaves the old value behind and the
// property starts again from 0.
#define INT_PROPERTY(Name, field, key) \
    int GameStats::Name() {            \
        return field = ReadInt(key);   \
    }                                  \
    void GameStats::Name(int v) {      \
        field = v;                     \
        PlayerPrefs::SetInt(key, v);   \
    }
#define FLOAT_PROPERTY(Name, field, key) \
    float GameStats::Name() {            \
        return field = ReadFloat(key);   \
    }                                    \
    void GameStats::Name(float v) {      \
        field = v;                       \
        PlayerPrefs::SetFloat(key, v);   \
    }

INT_PROPERTY(CoinsCount, coins, "coins")
INT_PROPERTY(HighScore, highScore, "highScore")
INT_PROPERTY(PlayerSelect, playerSelect, "playerSelect")
INT_PROPERTY(UnicornPurchase, unicornpurchase, "unicornpurchase")
FLOAT_PROPERTY(Magnet_Value, magnetValue, "magnetValue")
FLOAT_PROPERTY(JetFlying_Value, jetValue, "jetValue")
FLOAT_PROPERTY(DoubleCoins_Value, doubleCoinValue, "doubleCoinValue")
INT_PROPERTY(MagnetPowerUpClickCount, magnetpowerupclickCount, "magnetpowerupclickCount")
INT_PROPERTY(JetPowerUpClickCount, jetpowerupclickcount, "jetpowerupclickcount")
INT_PROPERTY(DoubleCoinPowerUpClickCount, doublecoinpowerupclickcount,
             "doublecoinpowerupclickcount")
INT_PROPERTY(VALIDBuyMagnetCoins, validBuyMagnetCoins, "validBuyMagnetCoins")
INT_PROPERTY(VALIDBuyFlyingJetCoins, validBuyFlyingJetCoins, "validBuyFlyingJetCoins")
INT_PROPERTY(VALIDBuyDoubleCoinsDis, validBuyDoubleCoinsDis, "validBuyDoubleCoinsDis")
INT_PROPERTY(RewardDailyChallenge, rewardDailyChallenge, "rewardDailyChallenge")
INT_PROPERTY(GetRewardDailyChallenge, getRewardDailyChallenge, "getRewardDailyChallenge")

int GameStats::EarnCoins(int amount) {
    const int v = eng::SaturatingAdd(CoinsCount(), amount);
    CoinsCount(v);
    return v;
}
int GameStats::SpendCoins(int price) {
    // Raising the price to at least 0 first also keeps the negation from overflowing. Nothing is
    // refused here: 120 coins and a price of 300 give -180, stored as 0, so a caller must check
    // the balance beforehand.
    const int v = std::max(0, eng::SaturatingAdd(CoinsCount(), -std::max(price, 0)));
    CoinsCount(v);
    return v;
}

namespace {
// A level is 0..1; what is not a number counts as full.
float Level(float v) {
    // NaN is tested first because it would slip through the comparisons in clamp. 1.4 becomes 1
    // and -0.2 becomes 0.
    return std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

float GameStats::MusicVolume() {
    // ReadFloat would seed a missing key with 0 and start a new player in silence, so the default
    // goes to the read itself.
    return Level(PlayerPrefs::GetFloat("musicVolume", 1.0f));
}
void GameStats::MusicVolume(float v) {
    PlayerPrefs::SetFloat("musicVolume", Level(v));
}
float GameStats::EffectsVolume() {
    return Level(PlayerPrefs::GetFloat("effectsVolume", 1.0f));
}
void GameStats::EffectsVolume(float v) {
    PlayerPrefs::SetFloat("effectsVolume", Level(v));
}

std::string GameStats::IsSoundOn() {
    return issoundon = ReadString("issoundon", "True");
}
void GameStats::IsSoundOn(const std::string& v) {
    issoundon = v;
    PlayerPrefs::SetString("issoundon", v);
}
