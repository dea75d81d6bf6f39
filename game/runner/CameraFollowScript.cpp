/*
 * Places the camera at a fixed distance behind the target, with eased sideways and vertical
 * movement and an optional shake on top. LateUpdate takes off the old shake, follows, then adds
 * the new one, so the offset never enters the follow's own state.
 */
#include "game/runner/CameraFollowScript.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "game/core/ScreenState.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"

ENG_DEFINE_COMPONENT(CameraFollowScript) {}

namespace {
float LerpClamped(float a, float b, float t) {
    return a + (b - a) * eng::Clamp01(t);
}
}  // namespace

void CameraFollowScript::Awake() {
    eng::Vec3 p = transform().position();
    height = p.y;
    eng::GameObject* t = target.get();
    distance = p.z - (t ? t->transform().position().z : 0.0f);
    currentHeight = height;
}

void CameraFollowScript::LateUpdate() {
    // The follow works on the true position: last frame's shake comes off first.
    if (!(shakeApplied_ == eng::Vec3{})) {
        // Follow may return without setting a position; without this step the offsets would then
        // pile up.
        transform().SetPosition(transform().position() - shakeApplied_);
        shakeApplied_ = {};
    }
    Follow();
    ApplyShake();
}

void CameraFollowScript::Shake(float seconds, float amplitude) {
    // A new shake replaces one still running. Both values start equal, so the fade begins near 1.
    shakeLeft_ = shakeLength_ = seconds;
    shakeAmplitude_ = amplitude;
}

void CameraFollowScript::ApplyShake() {
    if (shakeLeft_ <= 0 || eng::Time::timeScale() == 0) return;
    shakeLeft_ -= eng::Time::unscaledDeltaTime();
    if (shakeLeft_ <= 0) return;
    // Two unrelated wobbles that die away; no draw from the game's random
    // generator, so a seeded run stays the same run.
    const float t = shakeLength_ - shakeLeft_, fade = shakeLeft_ / shakeLength_;
    // The square makes the shake die away quickly: with amplitude 0.45 and half the time left, it
    // is 0.45 * 0.25 = 0.1125.
    const float a = shakeAmplitude_ * fade * fade;
    shakeApplied_ = {std::sin(t * 71.0f) * a, std::sin(t * 53.0f + 1.3f) * a * 0.6f, 0};
    transform().SetPosition(transform().position() + shakeApplied_);
}

void CameraFollowScript::Follow() {
    eng::GameObject* t = target.get();
    if (!ScreenIs(ScreenState::HUDController) || !t) return;
    const float dt = eng::Time::deltaTime();
    eng::Vec3 tp = t->transform().position();
    // At speed 2 and a 0.02 s frame, 4% of the gap is closed; the clamp stops a long frame from
    // overshooting.
    currentXPos = LerpClamped(currentXPos, tp.x, horizontalSpeed * dt);
    baseHeight = LerpClamped(baseHeight, tp.y, horizontalSpeed * dt);

    PlayerScript* runner = PlayerScript::instance();
    eng::CharacterController* cc = runner ? runner->controller.get() : nullptr;
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    bool grounded = cc && cc->isGrounded();
    bool jetpack = ppm && ppm->isJetpackEnabled;
    bool justOff = ppm && ppm->isJetPackJustTurnedOff;
    // Only an ordinary jump is eased. On the ground or around a flight the height is taken over
    // directly, limited just by the 50 units per second below.
    if (grounded || jetpack || justOff) baseHeight = tp.y;

    currentBaseHeight = eng::MoveTowards(currentBaseHeight, baseHeight, kMaxHeightSpeed * dt);
    transform().SetPosition({currentXPos, currentHeight + currentBaseHeight, tp.z + distance});
}
