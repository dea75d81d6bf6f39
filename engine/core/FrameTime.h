#pragma once
// Frame time: what the frame loop advances and the Time facade reads.
#include <cstdint>

namespace eng {

struct TimeState {
    double time = 0;  // scaled game time
    double unscaledTime = 0;
    float deltaTime = 0;  // scaled, clamped
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;

    // A new frame of `unscaledDt` seconds; scaled time moves by it clamped,
    // times the scale.
    void Advance(float unscaledDt);
    // Fixed steps on scaled time: the frame's scaled time joins the backlog,
    // and each whole step of it runs between these two, with deltaTime
    // reading the step; `frameDelta` is the frame's own, put back after.
    bool BeginFixedStep();
    void EndFixedStep(float frameDelta);
};

// Static facade over the current world's time, in the game's vocabulary.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float fixedDeltaTime();
    static int64_t frameCount();
};

}  // namespace eng
