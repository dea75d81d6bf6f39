#pragma once
#include <string>

#include "engine/core/Object.h"

// The player's lasting statistics, each a typed property over one key of the
// preference store. Getters always read the store again; a missing key is
// first written with its default.
class GameStats : public eng::Component {
    ENG_COMPONENT(GameStats, eng::Component)
  public:
    // The live game manager's statistics (GameManager::Stats); nothing
    // without one.
    static GameStats* Live();

    int CoinsCount();
    void CoinsCount(int v);
    // The purse: an earning stops at the largest balance, a payment at zero
    // (a price below zero costs nothing). Both return the new balance.
    int EarnCoins(int amount);
    int SpendCoins(int price);
    int HighScore();
    void HighScore(int v);
    int PlayerSelect();
    void PlayerSelect(int v);
    int UnicornPurchase();
    void UnicornPurchase(int v);
    // "True" or "False".
    std::string IsSoundOn();
    void IsSoundOn(const std::string& v);
    // The player's music and effects levels, 0..1: full until first set, and
    // a missing key stays missing until then.
    float MusicVolume();
    void MusicVolume(float v);
    float EffectsVolume();
    void EffectsVolume(float v);
    float Magnet_Value();
    void Magnet_Value(float v);
    float JetFlying_Value();
    void JetFlying_Value(float v);
    float DoubleCoins_Value();
    void DoubleCoins_Value(float v);
    int MagnetPowerUpClickCount();
    void MagnetPowerUpClickCount(int v);
    int JetPowerUpClickCount();
    void JetPowerUpClickCount(int v);
    int DoubleCoinPowerUpClickCount();
    void DoubleCoinPowerUpClickCount(int v);
    int VALIDBuyMagnetCoins();
    void VALIDBuyMagnetCoins(int v);
    int VALIDBuyFlyingJetCoins();
    void VALIDBuyFlyingJetCoins(int v);
    int VALIDBuyDoubleCoinsDis();
    void VALIDBuyDoubleCoinsDis(int v);
    int RewardDailyChallenge();
    void RewardDailyChallenge(int v);
    int GetRewardDailyChallenge();
    void GetRewardDailyChallenge(int v);

  private:
    // Mirrors of the last value read or written; never read back.
    int coins = 0;
    int highScore = 0;
    int playerSelect = 0;
    int unicornpurchase = 0;
    std::string issoundon;
    float magnetValue = 0;
    float jetValue = 0;
    float doubleCoinValue = 0;
    int magnetpowerupclickCount = 0;
    int jetpowerupclickcount = 0;
    int doublecoinpowerupclickcount = 0;
    int validBuyMagnetCoins = 0;
    int validBuyFlyingJetCoins = 0;
    int validBuyDoubleCoinsDis = 0;
    int rewardDailyChallenge = 0;
    int getRewardDailyChallenge = 0;
};
