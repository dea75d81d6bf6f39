#include "game/powerups/CoinScript.h"

#include <cmath>

#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(CoinScript) {}

CoinScript* CoinScript::Instance() {
    return eng::LookUpInstance(instance);
}

void CoinScript::Start() {
    moveCoinTowardsPlayer = false;
    Rest();
}

// A coin a CoinSpin turns has nothing to do in its ticks until it is pulled.
void CoinScript::Rest() {
    PauseTicks(listing_.listed && !moveCoinTowardsPlayer);
}

void CoinScript::OnEnable() {
    if (CoinSpin* spin = CoinSpin::Instance()) spin->Add(*this);
}

void CoinScript::OnDisable() {
    if (listing_.listed)
        if (CoinSpin* spin = CoinSpin::Instance()) spin->Remove(*this);
    moveCoinTowardsPlayer = false;
    SetPulled(false);
    pulledOn_ = false;
    isUpperCoin = false;
}

eng::Quat CoinScript::Spin(double gameTime) {
    static double at = -1;
    static eng::Quat turn;
    if (gameTime != at) {
        at = gameTime;
        const double degrees = std::fmod(gameTime * kSpinDegreesPerSecond, 360.0);
        turn = eng::Quat::Euler(0, static_cast<float>(degrees), 0);
    }
    return turn;
}

// A flying coin is a body, so that an obstacle on its way clears it; the
// few in flight at a time cost the physics step little, unlike every coin.
void CoinScript::SetPulled(bool on) {
    if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>())
        if (body->enabled() != on) body->SetEnabled(on);
}

void CoinScript::Turn(const eng::Quat& q) {
    eng::GameObject* spinning = model.get();
    if (!spinning) spinning = &gameObject();
    spinning->transform().SetLocalRotation(q);
}

void CoinScript::Update() {
    if (!listing_.listed) Turn(Spin(eng::Time::timeAsDouble()));
    if (!moveCoinTowardsPlayer) return;
    const float dt = eng::Time::deltaTime();
    eng::Transform& t = transform();
    if (!pulledOn_) {
        SetPulled(true);
        pulledOn_ = true;
    }
    PlayerScript* runner = PlayerScript::instance();
    if (!runner) return;
    eng::Vec3 target = runner->transform().localPosition();
    eng::Vec3 d = target - t.localPosition();
    float len = d.magnitude();
    float step = speed * dt;
    t.SetLocalPosition(len <= step ? target : t.localPosition() + d * (step / len));
}

void CoinScript::OnTriggerEnter(eng::GameObject& other) {
    if (other.tag == "CoinCollector") {
        PlayerPowerManager* ppm = PlayerPowerManager::instance();
        if (ppm && ppm->isMagnetEnabled) {
            moveCoinTowardsPlayer = true;
            Rest();
        }
    } else if (other.tag == "MagnetOff") {
        gameObject().SetActive(false);
    }
}

ENG_DEFINE_COMPONENT(CoinSpin) {}

CoinSpin* CoinSpin::Instance() {
    return instance.get();
}

void CoinSpin::Awake() {
    instance = this;
    coins_.reserve(512);  // more than the pool and the jetpack trail ever have out
    turned_.reserve(512);
}

eng::Transform& CoinSpin::Turned(CoinScript& c) {
    eng::GameObject* spinning = c.model.get();
    return spinning ? spinning->transform() : c.transform();
}

void CoinSpin::Update() {
    const eng::Quat q = CoinScript::Spin(eng::Time::timeAsDouble());
    if (const uint64_t kills = world().killCount(); kills != seenKills_) {
        seenKills_ = kills;
        for (size_t i = 0; i < coins_.size(); ++i) turned_[i] = &Turned(*coins_[i]);
    }
    for (size_t i = 0; i < coins_.size(); ++i) {
        turned_[i]->SetLocalRotation(q);
        // Pulled by a plain write of its flag: it ticks from this pass on.
        CoinScript* c = coins_[i];
        if (c->moveCoinTowardsPlayer && c->ticksPaused()) c->PauseTicks(false);
    }
}

void CoinSpin::OnDisable() {
    // Switched off, it no longer turns them: they turn themselves again.
    for (CoinScript* c : coins_) {
        c->listing_.listed = false;
        c->Rest();
    }
    coins_.clear();
    turned_.clear();
}

void CoinSpin::Add(CoinScript& c) {
    if (c.listing_.listed || !isActiveAndEnabled()) return;
    c.listing_.listed = true;
    c.listing_.index = static_cast<uint32_t>(coins_.size());
    coins_.push_back(&c);
    turned_.push_back(&Turned(c));
    c.Rest();
}

void CoinSpin::Remove(CoinScript& c) {
    if (!c.listing_.listed) return;
    CoinScript* last = coins_.back();
    coins_[c.listing_.index] = last;
    turned_[c.listing_.index] = turned_.back();
    last->listing_.index = c.listing_.index;
    coins_.pop_back();
    turned_.pop_back();
    c.listing_.listed = false;
    c.Rest();
}
