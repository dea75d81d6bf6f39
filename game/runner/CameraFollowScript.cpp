#include "game/runner/CameraFollowScript.h"

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "game/core/GameManager.h"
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
    GameManager* gm = GameManager::Instance();
    eng::GameObject* t = target.get();
    if (!gm || gm->currentState != GameManager::GameState::HUDController || !t) return;
    const float dt = eng::Time::deltaTime();
    eng::Vec3 tp = t->transform().position();
    currentXPos = LerpClamped(currentXPos, tp.x, horizontalSpeed * dt);
    baseHeight = LerpClamped(baseHeight, tp.y, horizontalSpeed * dt);

    PlayerScript* runner = PlayerScript::instance();
    eng::CharacterController* cc = runner ? runner->controller.get() : nullptr;
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    bool grounded = cc && cc->isGrounded();
    bool jetpack = ppm && ppm->isJetpackEnabled;
    bool justOff = ppm && ppm->isJetPackJustTurnedOff;
    if (grounded || jetpack || justOff) baseHeight = tp.y;

    currentBaseHeight = eng::MoveTowards(currentBaseHeight, baseHeight, kMaxHeightSpeed * dt);
    transform().SetPosition({currentXPos, currentHeight + currentBaseHeight, tp.z + distance});
}
