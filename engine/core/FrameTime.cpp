/*
 * Turns each frame's real duration into scaled game time and lets components read it from the
 * current world. Advance sets the frame's deltas and totals; fixed steps then borrow deltaTime, so
 * each BeginFixedStep that returns true is paired with an EndFixedStep that puts it back.
 */
#include "engine/core/FrameTime.h"

#include <algorithm>

#include "engine/core/World.h"

namespace eng {

void TimeState::Advance(float unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    // Only scaled time is clamped: at timeScale 2 and a limit of 1/3, a 1 s frame gives deltaTime
    // about 0.67 but unscaledDeltaTime 1.
    float clamped = std::min(unscaledDt, maximumDeltaTime);
    unscaledDeltaTime = unscaledDt;
    unscaledTime += unscaledDt;
    deltaTime = clamped * timeScale;
    time += deltaTime;
    ++frameCount;
}

bool TimeState::BeginFixedStep() {
    // A backlog of 0.05 with steps of 0.02 runs two steps and keeps about 0.01 for later.
    if (!(fixedAccumulator >= fixedDeltaTime)) return false;
    fixedAccumulator -= fixedDeltaTime;
    inFixedStep = true;
    deltaTime = fixedDeltaTime;
    return true;
}

void TimeState::EndFixedStep(float frameDelta) {
    inFixedStep = false;
    deltaTime = frameDelta;
}

namespace {
// What the facade reads with no world: a clock that has not started.
const TimeState kStopped{};
const TimeState& Now() {
    World* w = World::Current();
    return w ? w->time() : kStopped;
}
}  // namespace

float Time::deltaTime() {
    return Now().deltaTime;
}
float Time::unscaledDeltaTime() {
    return Now().unscaledDeltaTime;
}
float Time::time() {
    return static_cast<float>(Now().time);
}
double Time::timeAsDouble() {
    return Now().time;
}
float Time::unscaledTime() {
    return static_cast<float>(Now().unscaledTime);
}
float Time::timeScale() {
    return Now().timeScale;
}
void Time::SetTimeScale(float s) {
    if (World* w = World::Current()) w->SetTimeScale(s);
}
float Time::fixedDeltaTime() {
    return Now().fixedDeltaTime;
}
int64_t Time::frameCount() {
    return Now().frameCount;
}

}  // namespace eng
