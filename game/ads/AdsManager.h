/*
 * Declares the advert enums, a settings record for one network, an adapter base and a manager. The
 * show, hide, sort and initialise calls have empty bodies, so calling them displays nothing and
 * changes no state. What does work is finding the manager, reading and writing the shared static
 * values, debug logging and naming the enums.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"

// The vocabulary of an advert mediation layer. No network is wired behind it:
// working adverts go through the host bridge (AdEmpty).
enum class eGameStates : int32_t {
    // The starting value of showThisAdAt and of both stored game states; GetGameStateName gives
    // "Dummy" for it.
    NONE = 0,
    MAINMENU = 1,
    GAMEPLAY = 2,
    GAMEOVER = 3,
    INCENTIVE = 4
};
enum class eAdsType : int32_t { BANNER = 0, INTERSTITIAL = 1, VIDEO = 2 };
enum class eAdsNetworkType : int32_t { MONETIZATION = 0, CROSSPROMO = 1 };
enum class eBannerAdPosition : int32_t { TOP = 0, BOTTOM = 1 };
enum class eAdsNetwork : int32_t {
    // Stands for no network: the adapter base reports it, and activeBannerAd starts with it.
    NONE = 0,
    ADMOB = 1,
    CHARTBOOST = 2,
    HEYZAP = 3,
    APPLOVIN = 4,
    REVMOB = 5,
    HOUSEADS = 6  // the game's own cross-promotion
};

// One configured network.
struct AdNetworkInfo {
    eGameStates showThisAdAt = eGameStates::NONE;
    eAdsNetworkType adNetworkType = eAdsNetworkType::MONETIZATION;
    eAdsType adType = eAdsType::BANNER;
    int adPriority = 0;

    // Ready and failed are independent flags. Setting one does not clear the other, so code that
    // marks a failed advert ready again has to reset both.
    bool AdReady() const { return adReady; }
    void AdReady(bool v) { adReady = v; }
    bool AdFailedToLoad() const { return adFailedToLoad; }
    void AdFailedToLoad(bool v) { adFailedToLoad = v; }

  private:
    bool adReady = false;
    bool adFailedToLoad = false;
};

// The base of one network's adapter; the base does nothing.
class BaseAdNetwork : public eng::Component {
    ENG_COMPONENT(BaseAdNetwork, eng::Component)
  public:
    AdNetworkInfo configuration;
    // Empty bodies rather than pure virtuals, so the base can exist as a component and an adapter
    // overrides only what it needs. A forgotten override compiles and silently does nothing.
    virtual void InitNetwork() {}
    virtual void ShowAd() {}
    virtual void HideAd() {}
    // Returns the network's enum value, not the AdNetworkInfo record, which is in configuration.
    virtual eAdsNetwork GetAdNetworkInfo() { return eAdsNetwork::NONE; }
};

// Kept across scene loads; its requests do nothing.
class AdsManager : public eng::Component {
    ENG_COMPONENT(AdsManager, eng::Component)
  public:
    using eGameStates = ::eGameStates;
    using Networks = std::vector<eng::Ref<BaseAdNetwork>>;

    eBannerAdPosition bannerAdPosition = eBannerAdPosition::TOP;
    // These lists belong to one manager and are separate from the static lists below: filling
    // androidBannerAds leaves bannerAds as it was. The entries are references, so check each for a
    // destroyed adapter before use.
    Networks androidBannerAds, androidInterstitialAds;
    Networks iOSBannerAds, iOSInterstitialAds;
    Networks WP8BannerAds, WP8InterstitialAds;

    static inline eng::ProcessStatic<Networks> bannerAds{{}};
    static inline eng::ProcessStatic<Networks> interstitialAds{{}};
    static inline eng::ProcessStatic<eBannerAdPosition> bannerAdGravity{eBannerAdPosition::TOP};
    static inline eng::ProcessStatic<bool> isSuperCrossPromoEnabled{false};
    static inline eng::ProcessStatic<bool> isdebugEnabled{false};

    // The one manager: looked up in the scene (and kept across loads) when
    // none is known yet.
    static AdsManager* instance();

    // Getter and setter share a name and differ by argument. The setter does not move the old
    // value into lastGameState: after MAINMENU and then GAMEPLAY, lastGameState still reads NONE
    // unless the caller set it.
    static eGameStates gameState() { return gameState_; }
    static void gameState(eGameStates s) { gameState_ = s; }
    static eGameStates lastGameState() { return lastGameState_; }
    static void lastGameState(eGameStates s) { lastGameState_ = s; }
    static eAdsNetwork activeBannerAd() { return activeBannerAd_; }
    static void activeBannerAd(eAdsNetwork n) { activeBannerAd_ = n; }
    static bool IsSuperCrossPromo() { return isSuperCrossPromoEnabled; }
    static void IsSuperCrossPromo(bool on) { isSuperCrossPromoEnabled = on; }

    // The state passed in is not stored; gameState changes only through its setter.
    static void ShowGameStateAd(eGameStates) {}
    void ShowAds() {}
    void InitAdNetworks() {}
    void ShowInterstitialAd() {}
    void ShowBannerAd() {}
    void HideBannerAd() {}
    void SortAdPriorities() {}
    static void SetInterstitialAdReady(eGameStates, eAdsNetwork) {}
    static void SetBannerAdFailed(eGameStates, eAdsNetwork) {}

    // "AdsManagerX >> " and the message, only while isdebugEnabled.
    static void LogDebug(std::string_view message);
    static void LogErrorDebug(std::string_view message);
    // Drops its message even while isdebugEnabled is on, unlike the two above.
    static void LogMessage(std::string_view) {}

    static const char* GetAdNetworkName(eAdsNetwork network);
    static const char* GetAdTypeName(eAdsType type);
    static const char* GetGameStateName(eGameStates state);

    void Awake() override;

  private:
    // A reference rather than a raw pointer: once the manager is destroyed it tests empty, and
    // instance() looks for another.
    static inline eng::Ref<AdsManager> _instance;
    static inline eng::ProcessStatic<eGameStates> gameState_{eGameStates::NONE};
    static inline eng::ProcessStatic<eGameStates> lastGameState_{eGameStates::NONE};
    static inline eng::ProcessStatic<eAdsNetwork> activeBannerAd_{eAdsNetwork::NONE};
};
