#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

// The time left until the next local midnight, when the daily word changes,
// on a text widget: "H : MM : SS", refreshed every second of real time, so it
// keeps moving under a paused run (time scale 0).
class _Timer : public eng::Component {
    ENG_COMPONENT(_Timer, eng::Component)
  public:
    eng::Ref<eng::Text> timerText;

    void OnEnable() override;
    void Update() override;
    void UpdateTimer();

    // "H : MM : SS" for the seconds left until midnight.
    static std::string Format(int secondsLeft);
    // Seconds from the clock's local time to the next midnight (1..86400).
    static int SecondsToMidnight();

  private:
    int hours = 0;
    int mints = 0;
    int seconds = 0;
    double nextUpdate_ = 0;  // unscaled time of the next refresh
};

// A rewarded-coins offer worth 200 coins and a relay that starts the game.
class Timer : public eng::Component {
    ENG_COMPONENT(Timer, eng::Component)
  public:
    static constexpr int kRewardCoins = 200;
    static inline eng::Ref<Timer> instance;
    static inline eng::Ref<Timer> time;
    eng::ObjectRef videoAdsPopUp;
    bool rewardforCoinCheck = false;

    void Awake() override { time = this; }
    void RewardedBtnClick();
    // Asks the host for the rewarded video; its reward is
    // RewardAfterVideoForCoins. The offer's button calls it after
    // RewardedBtnClick.
    void ShowRewardedVideo();
    // Pays once per taken offer, and shows videoAdsPopUp for a moment.
    void RewardAfterVideoForCoins();
    void disableAdsPopUp();
    void StartTimer();
    void RestartWait() {}
};
