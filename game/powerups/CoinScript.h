#pragma once
#include <cstdint>
#include <vector>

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
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(eng::GameObject& other) override;

  private:
    friend class CoinSpin;
    void SetPulled(bool on);
    void Turn(const eng::Quat& q);
    void Rest();
    bool pulledOn_ = false;  // its body switched on for this flight already
    // Where a CoinSpin lists it; a copy starts unlisted.
    struct Listing {
        bool listed = false;
        uint32_t index = 0;
        Listing() = default;
        Listing(const Listing&) {}
        Listing& operator=(const Listing&) = delete;
    } listing_;
    static inline eng::Ref<CoinScript> instance;
};

// Turns every enabled coin of the scene once a frame, so that a coin itself
// only ticks for the magnet's pull. A coin with no CoinSpin in its scene
// turns itself.
class CoinSpin : public eng::Component {
    ENG_COMPONENT(CoinSpin, eng::Component)
  public:
    static CoinSpin* Instance();
    void Awake() override;
    void Update() override;
    size_t turning() const { return coins_.size(); }

  private:
    friend class CoinScript;
    void OnDisable() override;
    void Add(CoinScript& c);
    void Remove(CoinScript& c);
    static eng::Transform& Turned(CoinScript& c);
    std::vector<CoinScript*> coins_;
    // What each coin turns (its model, or itself), found again after any
    // object is destroyed.
    std::vector<eng::Transform*> turned_;
    uint64_t seenKills_ = 0;
    static inline eng::Ref<CoinSpin> instance;
};
