#pragma once
#include "engine/core/Object.h"

// Switches the magnet, double coins and jetpack on for their durations.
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
    void DisableUnicornRun();
    void DisableMagnetText();
    void Disable2xText();

    // Seconds a power-up lasts: the base duration plus the bought extra.
    static float Duration(const char* extraKey);

    void Awake() override { instance_ = this; }
    void Update() override;

  private:
    static inline eng::Ref<PlayerPowerManager> instance_;
};
