#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/ProcessStatic.h"
#include "engine/core/Routine.h"
#include "game/core/ScreenState.h"

// The bridge to the host application's adverts and pages. Kept across scene
// loads; a copy that arrives with a reloaded scene removes itself. Every
// advert operation comes in an instance form (with the platform's rules) and
// a static form (without them).
class AdEmpty : public eng::Component {
    ENG_COMPONENT(AdEmpty, eng::Component)
  public:
    enum class platformName : int32_t { VIVO = 0, MI = 1, OPPO = 2 };

    static AdEmpty* Instance() { return instance.get(); }
    static inline eng::ProcessStatic<platformName> platform{platformName::VIVO};

    std::function<void()> onReward;
    eng::ObjectRef LoadingPanel;

    platformName CurrentPlatform() const { return platform; }
    // A host application is there to show adverts (and answer them).
    static bool AdvertsServed();

    void ADShowKaiPing();
    static void ADShowKaiPing_Static();
    void ADShowBanner();
    static void ADShowBanner_Static();
    void ADShowReward(const std::string& award);
    // Native advert: only on MI unless `apply`.
    void ADShowNative(bool apply);
    static void ADShowNative_Static();
    void ADShowNative_IntervalTime();
    static void ADShowNative_IntervalTime_Static();
    void ADShowNative_IntervalNumber();
    static void ADShowNative_IntervalNumber_Static();
    // Interstitial advert; on OPPO a native advert instead.
    void ADShowChaPing();
    static void ADShowChaPing_Static();
    void ADShowQuit();
    static void ADShowQuit_Static();
    void ADShowMoreExciting();
    static void ADShowMoreExciting_Static();
    void ADShowMobileType();
    static void ADShowMobileType_Static();
    void YinSiZhengCe();
    static void YinSiZhengCe_Static();
    // Button handlers that call the host directly.
    void Btn_DisableShowBanner();
    void Btn_EnableShowBanner();
    void Btn_CloseNativeAd();

    // A rewarded advert whose reward is `action`. With an empty dialog the
    // advert is requested at once; otherwise the reward dialog asks first.
    void ShowRewardPanel(const std::string& dialog, std::function<void()> action);
    // The same with a reward of no game effect.
    void ShowRewardPanel(const std::string& dialog);
    // The host's answer to a rewarded advert. It lifts only a freeze that
    // the bridge made itself, never the player's pause or a panel's.
    void ReceiveRewardFromAndroid(const std::string& rewardIndex);
    // Stops the game while an advert the player accepted plays. The freeze
    // ends with the host's answer, the return to the foreground, or when the
    // screen it was made on closes or a new scene starts; a reward that
    // arrives later still pays.
    void FreezeForAdvert();
    bool HoldsTime() const { return frozeTime_; }
    // Shows the loading panel for 2 s.
    void StartLoadPanel();
    // The host's repeating offer: a native advert and the loop dialog
    // (never in the first scene).
    void ShowLoopDialog();
    void Btn_Yes();
    void Btn_No();
    void Btn_YesLoop();
    void Btn_NoLoop();

    void Awake() override;
    void Start() override;
    void Update() override;
    // Back in front after an advert: a host that took the request but never
    // answered must not leave the game standing still.
    void OnApplicationFocus(bool hasFocus) override;

  private:
    eng::Routine LoadPanelRoutine();
    void LiftOwnFreeze();
    eng::GameObject* Canvas();
    eng::GameObject* RewardDialog();
    eng::GameObject* LoopDialog();
    bool frozeTime_ = false;
    std::optional<ScreenState> frozeOn_;  // the screen the freeze was made on
    eng::ObjectRef frozeScene_;           // an object of the scene it was made in
    bool frozeInScene_ = false;
    eng::ObjectRef loopDialog_, rewardDialog_, canvas_;
    static inline eng::Ref<AdEmpty> instance;
};

// Put on an advert offer (a button that asks for a rewarded advert): where no
// host can serve adverts (the desktop game, the web page) it hides the offer
// as it is made, so that no button asks for what cannot come.
class AdvertOffer : public eng::Component {
    ENG_COMPONENT(AdvertOffer, eng::Component)
  public:
    void Awake() override;
};

// Put on scene objects meant for OPPO only: elsewhere it hides them.
class plat : public eng::Component {
    ENG_COMPONENT(plat, eng::Component)
  public:
    eng::ObjectRef self;
    void Start() override;
};
