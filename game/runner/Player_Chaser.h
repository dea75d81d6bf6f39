#pragma once
#include <array>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {
class Animation;
}

// The chaser: his animations, and his way after her. He runs her sideways
// and up-and-down path `lag` seconds after her (scaled time), a little
// behind her as the scene places him, as a pursuer would.
class Player_Chaser : public eng::Component {
    ENG_COMPONENT(Player_Chaser, eng::Component)
  public:
    eng::ObjectRef target;
    float speed = 0;
    float lag = 0.3f;

    void Jump();
    void Slide();
    void PlayRunAnim();
    void PickUpCharacter();
    void pick();
    void Awake() override;
    void LateUpdate() override;

  private:
    eng::Ref<eng::Animation> anim;
    // Where she was (x, y) on the recent frames, by the chaser's clock; enough
    // for `lag` at a few hundred frames a second (beyond, the oldest kept).
    struct Step {
        float t;
        eng::Vec2 at;
    };
    std::array<Step, 128> trail_{};
    size_t newest_ = 0, count_ = 0;
    float clock_ = 0;
    eng::Vec3 home_;  // his place beside her when she stands still
};
