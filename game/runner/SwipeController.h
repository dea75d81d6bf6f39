#pragma once
#include "engine/core/Math.h"
#include "engine/core/Object.h"

enum class SwipeDirection : int32_t { Up = 0, Left = 1, Right = 2, Down = 3 };

// Touch swipes, decided while the finger is still moving.
class SwipeController : public eng::Component {
    ENG_COMPONENT(SwipeController, eng::Component)
  public:
    static constexpr float kThreshold = 0.02f;  // of the screen width
    void Update() override;

  private:
    bool m_IsSwiping = false;
    eng::Vec2 m_StartingTouch;
};

// Pointer swipes (mouse button 0), decided on release.
class SwipeControl : public eng::Component {
    ENG_COMPONENT(SwipeControl, eng::Component)
  public:
    static constexpr float kMinLength = 20.0f;  // pixels
    eng::Vec2 touchStartingPos, touchEndingPos;
    float touchStartingTime = 0, touchEndingTime = 0;
    void Update() override;

  private:
    void Swiped(SwipeDirection d);
};
