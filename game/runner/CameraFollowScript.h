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
    // A short shake on top of the follow (a crash), on unscaled time; it
    // stands still, and the camera with it, while the game is paused.
    void Shake(float seconds, float amplitude);
    bool shaking() const { return shakeLeft_ > 0; }

  private:
    void Follow();
    void ApplyShake();

    float shakeLeft_ = 0, shakeLength_ = 0, shakeAmplitude_ = 0;
    eng::Vec3 shakeApplied_;
    float distance = 0;
    float height = 0;
    float currentHeight = 0;
    float currentXPos = 0;
    float currentBaseHeight = 0;
};
