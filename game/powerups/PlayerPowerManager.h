#pragma once
#include <array>

#include "engine/core/Object.h"
#include "game/ui/HudController.h"

class GameManager;
class PlayerPowerManager;

// One timed power-up: its switch, its HUD bar, the stored extra seconds
// bought for it, the delayed call that ends it, its two-second notice, and
// the mission its pickups count towards. Enabling it and taking its pickup
// both read this row.
struct TimedPower {
    void (PlayerPowerManager::*enable)();
    bool PlayerPowerManager::*on;
    PowerBar bar;
    const char* extraKey;
    eng::MethodKey disable;
    eng::ObjectRef HudController::*notice;  // null: none
    eng::MethodKey hideNotice;
    const char* missionKey;  // null: none
    int GameManager::*missionCounter;
};

// Switches the magnet, double coins and jetpack on for their durations and
// drains their HUD bars (and the ride's) every frame.
class PlayerPowerManager : public eng::Component {
    ENG_COMPONENT(PlayerPowerManager, eng::Component)
  public:
    static PlayerPowerManager* instance() { return instance_.get(); }

    bool isMagnetEnabled = false;
    bool isJetpackEnabled = false;
    bool isDoubleCoinsEnabled = false;
    bool isUnicornRunPower = false;
    bool isJetPackJustTurnedOff = false;

    void EnableMagnet();
    void DisableMagnet();
    void EnableDoubleCoin();
    void DisableDoubleCoin();
    void EnableJetPack();
    void DisableJetPack();
    // Ends a ride's looks: its bar and rider go, and the runner model shows
    // again unless a flight's own model is up.
    void DisableUnicornRun();
    // Shows the rider of the selected character (or hides every rider).
    static void ShowRider(bool on);
    void DisableMagnetText();
    void Disable2xText();

    // One frame's drain of a HUD bar: frame time over the power's duration.
    void MagnetShowPowerBar();
    void DoubleCoinsShowPowerBar();
    void FlyingShowPowerBar();
    void DoubleTapPowerBar();

    // Seconds a power-up lasts: the base duration plus the bought extra.
    static float Duration(const char* extraKey);
    static float Duration(const TimedPower& power) { return Duration(power.extraKey); }

    static const TimedPower& Magnet();
    static const TimedPower& DoubleCoins();
    static const TimedPower& Jetpack();

    void Awake() override { instance_ = this; }
    void Update() override;

  private:
    // Switches a magnet or double coins on, or renews it.
    void Enable(const TimedPower& power);
    // A bar drains over the length its power was switched on for, looked up
    // then and not on every frame; 0 until that power is first switched on.
    float BarDuration(const TimedPower& power);
    float StartTimer(const TimedPower& power);
    std::array<float, kPowerBarSlots> barDuration_{};
    static inline eng::Ref<PlayerPowerManager> instance_;
};
