#pragma once
#include "engine/core/Object.h"

// Keeps the camera behind the runner, smoothing its sideways and vertical moves.
class CameraFollowScript : public eng::Component {
    ENG_COMPONENT(CameraFollowScript, eng::Component)
  public:
    eng::ObjectRef target;
    float horizontalSpeed = 2;
    float baseHeight = 0;

    static constexpr float kMaxHeightSpeed = 50.0f;

    void Awake() override;
    void LateUpdate() override;

  private:
    float distance = 0;
    float height = 0;
    float currentHeight = 0;
    float currentXPos = 0;
    float currentBaseHeight = 0;
};
