#pragma once
#include <map>
#include <string>

#include "engine/core/Object.h"

namespace eng {
class Animation;
class ParticleEmitter;
}  // namespace eng

// Judges every trigger contact of the runner by the other object's tag.
class PlayerCollisionDetector : public eng::Component {
    ENG_COMPONENT(PlayerCollisionDetector, eng::Component)
  public:
    static PlayerCollisionDetector* Instance();

    eng::Ref<eng::ParticleEmitter> coinPfx;

    // Tag -> case, built on the first contact and kept for the program's life.
    static const std::map<std::string, int, std::less<>>& TagTable();

    void OnTriggerEnter(eng::GameObject& other) override;
    void StopCoinPfxEmition();
    void waitLetter();
    void DisableDailyChallengePopUp();

    // Counts a pickup towards a mission that is still locked.
    static void MissionCount(const char* key, int& counter);

  private:
    eng::Animation* PlayAnim();
    void FatalHit();

    eng::Ref<eng::Animation> playAnim;
    static inline eng::Ref<PlayerCollisionDetector> instance;
};
