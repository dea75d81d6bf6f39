#pragma once
#include "engine/core/Object.h"

// A coin spins and, once the magnet volume reaches it while the magnet is
// on, flies straight to the runner.
class CoinScript : public eng::Component {
    ENG_COMPONENT(CoinScript, eng::Component)
  public:
    float speed = 50;
    bool moveCoinTowardsPlayer = false;
    // Laid by the jetpack trail and not taken since; a coin leaves the
    // trail when it is switched off (collected, cleared, despawned).
    bool isUpperCoin = false;
    eng::ObjectRef model;  // what spins; the coin itself when unset

    static CoinScript* Instance();
    static constexpr float kSpinDegreesPerSecond = 120.0f;
    // Every coin shows the same turn: one rotation per game time.
    static eng::Quat Spin(double gameTime);

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(eng::GameObject& other) override;

  private:
    void SetPulled(bool on);
    bool pulledOn_ = false;  // its body switched on for this flight already
    static inline eng::Ref<CoinScript> instance;
};
