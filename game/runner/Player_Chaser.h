#pragma once
#include "engine/core/Object.h"

namespace eng {
class Animation;
}

// The chaser's animations; nothing in the game logic drives it.
class Player_Chaser : public eng::Component {
    ENG_COMPONENT(Player_Chaser, eng::Component)
  public:
    eng::ObjectRef target;
    float speed = 0;

    void Jump();
    void Slide();
    void PlayRunAnim();
    void PickUpCharacter();
    void pick();
    void Awake() override;

  private:
    eng::Ref<eng::Animation> anim;
};
