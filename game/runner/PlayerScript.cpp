#include "game/runner/PlayerScript.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "game/audio/SoundManager.h"
#include "game/core/RunState.h"
#include "game/core/RunTuning.h"
#include "game/data/GameStats.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerAnimationController.h"

ENG_DEFINE_COMPONENT(PlayerScript) {
    ENG_METHOD(UpSwiped);
    ENG_METHOD(DownSwiped);
    ENG_METHOD(LeftSwiped);
    ENG_METHOD(RightSwiped);
}

namespace {
bool Playing() {
    return Game::gameState == Game::GameState::Playing;
}
bool JetpackOn() {
    PlayerPowerManager* p = PlayerPowerManager::instance();
    return p && p->isJetpackEnabled;
}
eng::ObjectRef Entry(const std::vector<eng::ObjectRef>& list, size_t i) {
    return i < list.size() ? list[i] : eng::ObjectRef{};
}
}  // namespace

void PlayerScript::Awake() {
    instance_ = this;
}

eng::Animation* PlayerScript::ModelAnimation() const {
    eng::GameObject* model = playerFBX.get();
    return model ? model->GetComponent<eng::Animation>() : nullptr;
}

void PlayerScript::Start() {
    const RunTuning* gm = RunTuning::Live();
    GameStats* stats = GameStats::Live();
    int select = stats ? stats->PlayerSelect() : 0;
    size_t model = select == 3 ? 1 : 0;
    playerFBX = Entry(players, model);
    jetPackObject = Entry(jetPackPlane, model);
    eng::SetActive(Entry(players, model), true);
    eng::SetActive(Entry(players, 1 - model), false);
    eng::SetActive(jetPackObject, false);
    previousLane = currentLane;
    if (gm) {
        gravity = gm->gravity;
        speed = gm->playerStartSpeed;
    }
}

void PlayerScript::Update() {
    if (Game::gameState == Game::GameState::GameOver) {
        FallAfterHit();
        return;
    }
    if (!Playing()) return;
    const RunTuning* gm = RunTuning::Live();
    eng::CharacterController* cc = controller.get();
    if (!gm || !cc) return;
    const float dt = eng::Time::deltaTime();
    if (hold_.on) MakeHeldMove();

    isGrounded = cc->isGrounded();
    if (isGrounded && !jumpJustPressed) {
        eng::Vec3 local{
            0, speedBoostDueToJetPack * static_cast<float>(isJetPackActive) * kLiftOffFactor,
            speedBoostDueToJetPack};
        moveDirection = transform().rotation().Rotate(local) * speed;
    }
    jumpJustPressed = false;
    eng::Vec3 step = moveDirection * dt;
    step.y = VerticalStep(dt, JetpackOn() ? 0.0f : gravity);
    cc->Move(step);

    // Sideways at constant speed, straight to the lane centre.
    eng::Vec3 p = transform().position();
    size_t lane = static_cast<size_t>(currentLane);
    if (lane < gm->lanePositions.size())
        p.x = eng::MoveTowards(p.x, gm->lanePositions[lane], gm->playerLeftRightSpeed * dt);
    p.y = eng::Clamp(p.y, kFloorHeight, gm->jetPackHeight);
    transform().SetPosition(p);

    // The track moves back under the runner now and then (at the frame's
    // end), so that positions stay small and every step as exact as the
    // first however long the run.
    if (p.z >= kOriginShiftDistance)
        world().ShiftOrigin({0, 0, std::floor(p.z / kOriginShiftDistance) * kOriginShiftDistance});

    // Grounded with the jetpack on is the lift-off of a flight (the pickup's
    // contact may arrive during this very move), not its landing.
    if (hasJumpedFromGround && cc->isGrounded() && !JetpackOn()) {
        hasJumpedFromGround = false;
        if (gravity == gm->gravity)
            if (PlayerAnimationController* anim = PlayerAnimationController::instance())
                anim->PlayRunAnimation();
        if (PlayerPowerManager* ppm = PlayerPowerManager::instance())
            ppm->isJetPackJustTurnedOff = false;
        gravity = gm->gravity;
    }
}

// A hit in the air leaves the runner where it stopped along the track, but
// not hanging there: she drops straight to the ground. Her stored velocity
// stays as it was for a continue.
void PlayerScript::FallAfterHit() {
    const RunTuning* gm = RunTuning::Live();
    eng::CharacterController* cc = controller.get();
    if (!gm || !cc || cc->isGrounded() || JetpackOn()) {
        deathFallSpeed_ = 0;
        return;
    }
    const float dt = eng::Time::deltaTime();
    const float v0 = deathFallSpeed_;
    deathFallSpeed_ = std::max(v0 - gm->gravity * dt, kTerminalFallSpeed);
    cc->Move({0, (v0 + deathFallSpeed_) * 0.5f * dt, 0});
    eng::Vec3 p = transform().position();
    if (p.y < kFloorHeight) {
        p.y = kFloorHeight;
        transform().SetPosition(p);
    }
}

// The exact rise or fall over one frame under constant gravity down to the
// fall limit, so that a jump's height and air time do not depend on the
// frame rate. Leaves the vertical speed as it is at the frame's end.
float PlayerScript::VerticalStep(float dt, float g) {
    const float v0 = std::max(moveDirection.y, kTerminalFallSpeed);
    float v1 = v0 - g * dt;
    float dy;
    if (v1 >= kTerminalFallSpeed) {
        dy = (v0 + v1) * 0.5f * dt;
    } else {
        const float toLimit = (v0 - kTerminalFallSpeed) / g;  // g > 0 here
        dy = (v0 + kTerminalFallSpeed) * 0.5f * toLimit + kTerminalFallSpeed * (dt - toLimit);
        v1 = kTerminalFallSpeed;
    }
    moveDirection.y = v1;
    return dy;
}

void PlayerScript::PlayJumpSound() {
    if (SoundManager* sm = SoundManager::Instance()) sm->Play_OneShot(sm->_jumpSound);
}

void PlayerScript::HoldMove(Move move, const eng::GameObject& obstacle, float within) {
    hold_ = {true, move, &obstacle, within, false};
}

void PlayerScript::ReleaseHeldMove() {
    hold_ = {};
}

bool PlayerScript::HeldBack(Move m) {
    if (!hold_.on || hold_.move != m) return false;
    const eng::GameObject* o = hold_.obstacle.get();
    if (!o || o->transform().position().z - transform().position().z <= hold_.within) return false;
    hold_.waiting = true;
    return true;
}

void PlayerScript::MakeHeldMove() {
    const eng::GameObject* o = hold_.obstacle.get();
    const float ahead = o ? o->transform().position().z - transform().position().z : 0;
    // Past it (or it is gone): the hold has done its part.
    if (!o || !o->activeInHierarchy() || ahead < 0) {
        ReleaseHeldMove();
        return;
    }
    if (!hold_.waiting || ahead > hold_.within) return;
    hold_.waiting = false;
    const Move m = hold_.move;
    // Made now, past the hold.
    hold_.on = false;
    m == Move::Jump ? UpSwiped() : DownSwiped();
    hold_.on = true;
}

void PlayerScript::UpSwiped() {
    if (HeldBack(Move::Jump)) return;
    eng::CharacterController* cc = controller.get();
    eng::Animation* anim = ModelAnimation();
    if (JetpackOn() || Game::gameState == Game::GameState::GameOver || !cc || !cc->isGrounded() ||
        (anim && anim->IsPlaying("Flying_d1")))
        return;
    PlayJumpSound();
    jumpJustPressed = true;
    // On the ground the vertical speed only holds the last tick's gravity
    // push; a jump starts from rest so it reaches its full height and airtime.
    if (const RunTuning* gm = RunTuning::Live())
        moveDirection.y = std::max(moveDirection.y, 0.0f) + gm->jumpHeight;
    if (PlayerAnimationController* pac = PlayerAnimationController::instance())
        pac->CancelInvoke<&PlayerAnimationController::PlayRunAnimation>();
    if (anim) {
        anim->Play("Jump_d1");
        anim->Stop("Run_d2");
    }
    hasJumpedFromGround = true;
}

void PlayerScript::DownSwiped() {
    if (HeldBack(Move::Roll)) return;
    eng::Animation* anim = ModelAnimation();
    if (JetpackOn() || Game::gameState == Game::GameState::GameOver ||
        (anim && anim->IsPlaying("Flying_d1")))
        return;
    if (SoundManager* sm = SoundManager::Instance()) sm->StopOneShot();
    PlayJumpSound();
    eng::CharacterController* cc = controller.get();
    if (cc && !cc->isGrounded()) gravity = kFastFallGravity;
    isRolling = true;
    if (const RunTuning* gm = RunTuning::Live()) moveDirection.y -= gm->jumpHeight;
    if (anim) anim->Play("Roll");
    if (PlayerAnimationController* pac = PlayerAnimationController::instance()) {
        pac->CancelInvoke<&PlayerAnimationController::PlayRunAnimation>();
        pac->Invoke<&PlayerAnimationController::PlayRunAnimation>(1.0f);
    }
}

void PlayerScript::LeftSwiped() {
    if (currentLane <= 0) return;
    PlayJumpSound();
    previousLane = currentLane;
    --currentLane;
    if (isGrounded)
        if (PlayerAnimationController* pac = PlayerAnimationController::instance())
            pac->Invoke<&PlayerAnimationController::PlayRunAnimation>(0.2f);
}

void PlayerScript::RightSwiped() {
    if (currentLane >= 2) return;
    PlayJumpSound();
    previousLane = currentLane;
    ++currentLane;
    if (isGrounded)
        if (PlayerAnimationController* pac = PlayerAnimationController::instance())
            pac->Invoke<&PlayerAnimationController::PlayRunAnimation>(0.2f);
}
