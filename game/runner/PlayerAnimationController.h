#pragma once
#include "engine/core/Object.h"

// Returns the runner model to its running (or flying) clip after a jump,
// a slide or a lane change.
class PlayerAnimationController : public eng::Component {
    ENG_COMPONENT(PlayerAnimationController, eng::Component)
  public:
    static PlayerAnimationController* instance() { return instance_.get(); }
    void PlayRunAnimation();
    void Awake() override { instance_ = this; }

  private:
    static inline eng::Ref<PlayerAnimationController> instance_;
};
