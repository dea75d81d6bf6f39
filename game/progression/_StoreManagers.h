#pragma once
#include <array>
#include <string>
#include <vector>

#include "game/core/BaseMenu.h"

namespace eng {
class Image;
class Text;
}  // namespace eng
class GameStats;
class _StoreManagers;

// One power-up of the store: its statistics, its widgets, its stored keys
// and what one level adds. The three buy operations and the price refresh
// all read this row.
struct StoreRow {
    float (*fraction)(GameStats&);
    void (*setFraction)(GameStats&, float);
    int (*count)(GameStats&);
    void (*setCount)(GameStats&, int);
    int (*price)(GameStats&);
    void (*setPrice)(GameStats&, int);
    eng::Ref<eng::Image> _StoreManagers::*bar;
    eng::Ref<eng::Text> _StoreManagers::*label;
    std::string _StoreManagers::*extraKey;
    float _StoreManagers::*working;
    float step;
    std::string _StoreManagers::*fractionKey;
    std::string _StoreManagers::*priceKey;
};

// The power-up store: six levels each of the magnet, the jetpack and double
// coins, bought with coins, and coins offered for a rewarded advert.
class _StoreManagers : public BaseMenu {
    ENG_COMPONENT(_StoreManagers, BaseMenu)
  public:
    static _StoreManagers* Instance();

    std::string FlyingTimeString = "Flying_d1";
    std::string MagnetTimeString = "MagnetTime";
    std::string DoubleCoinsDistanceString = "DoubleCoins";
    std::string validMagnetToBuyString = "ValidCoinsToBuyMagnet";
    std::string validFireEmojiToBuyString = "ValidcoinsToBuyFire";
    std::string validDoubleCoinDistanceToBuyString = "ValidCoinsToBuyDoubleCoins";
    std::string SaveMagnetTime = " SMT";
    std::string SaveFireEmojiTime = "SFET";
    std::string SaveDoubleCoinDistance = "SDCD";

    float _FlyingTime = 0;
    float _MagnetsTime = 0;
    float _DoubleCoinsDistance = 10.0f;

    int firstpowerClick = 0, secondPowerClick = 0, thirdPowerClick = 0, FourthPowerClick = 0,
        fivethPowerClick = 0, sixthPowerClick = 0;

    eng::Ref<eng::Image> fireBar, MagnetBar, DoubleCoinsBar;
    eng::ObjectRef storeImage;
    eng::ObjectRef doneParticle;
    eng::Ref<eng::Text> magnetCoinText, doubleCoinText, jetCoinText;
    std::vector<eng::Ref<eng::Text>> lifeTimecoins;  // 0 the store, 1 the coin offers
    eng::ObjectRef notEnoughCoin;

    static constexpr int kRewardCoins = 15000;
    static constexpr float kUpgradeStep = 0.167f;

    void BuyMagnet();
    void BuyFlyingJet();
    void BuyDoubleCoins();
    void StoreShowCallBack();
    void CrossStoreShowCallBack();
    void CloseStoreCallBack();
    void CoinsPack1CallBack();

    void UpdatePowerUps();
    void MagnetPowerUpCoinUpgrade();
    void JetPowerUpCoinUpgrade();
    void DoubleCoinPowerUpCoinUpgrade();
    void dondParticleEffect();
    void OffDoneParticle();
    void ShowPopUp();

    static const StoreRow& Magnet();
    static const StoreRow& Jetpack();
    static const StoreRow& DoubleCoins();
    // The price of level `level` (1 to 6).
    int LadderPrice(int level) const;

    void Awake() override;

  private:
    void Buy(const StoreRow& row);
    void NextPrice(const StoreRow& row);
    void ShowBalance(size_t label);
    static inline eng::Ref<_StoreManagers> instance_;
};
