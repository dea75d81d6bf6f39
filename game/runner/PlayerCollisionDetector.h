#pragma once

#include "engine/core/Object.h"
#include "game/core/ContactKinds.h"

namespace eng {
class Animation;
class ParticleEmitter;
}  // namespace eng

struct TimedPower;

// Judges every trigger contact of the runner by the other object's tag.
class PlayerCollisionDetector : public eng::Component {
    ENG_COMPONENT(PlayerCollisionDetector, eng::Component)
  public:
    static PlayerCollisionDetector* Instance();

    eng::Ref<eng::ParticleEmitter> coinPfx;

    void OnTriggerEnter(eng::GameObject& other) override;
    void StopCoinPfxEmition();
    void waitLetter();
    void DisableDailyChallengePopUp();

    // Counts a pickup towards a mission that is still locked.
    static void MissionCount(const char* key, int& counter);

    // The camera's shake when a crash ends the run.
    static constexpr float kCrashShakeSeconds = 0.45f, kCrashShakeAmplitude = 0.45f;

  private:
    eng::Animation* PlayAnim();
    void FatalHit();
    // A magnet or double-coins pickup.
    void TakePower(const TimedPower& power, eng::GameObject& pickup);

    eng::Ref<eng::Animation> playAnim;
    static inline eng::Ref<PlayerCollisionDetector> instance;
};
