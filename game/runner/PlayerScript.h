#pragma once
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/RenderData.h"

namespace eng {
class CharacterController;
class Animation;
}  // namespace eng

// Moves the runner: forward at `speed`, sideways to its lane, up on a jump,
// down under gravity, up to the flight ceiling while the jetpack is on.
class PlayerScript : public eng::Component {
    ENG_COMPONENT(PlayerScript, eng::Component)
  public:
    static PlayerScript* instance() { return instance_.get(); }

    eng::ObjectRef playerFBX;
    std::vector<eng::ObjectRef> players;
    std::vector<eng::ObjectRef> jetPackPlane;
    eng::ObjectRef jetPackObject;
    eng::Ref<eng::CharacterController> controller;
    float speed = 0;
    bool isGrounded = false;
    int currentLane = 1;
    int previousLane = 1;
    int isJetPackActive = 0;
    float speedBoostDueToJetPack = 1;
    bool isRolling = false;
    std::shared_ptr<eng::Material> CurrentFlyingPlayerActive;
    std::vector<std::shared_ptr<eng::Texture>> Colors;
    bool hasJumpedFromGround = false;

    static constexpr float kLiftOffFactor = 0.8f;
    static constexpr float kTerminalFallSpeed = -80.0f;
    static constexpr float kFastFallGravity = 1000.0f;
    static constexpr float kFloorHeight = 0.0f;
    // A power of two, so that the shift itself is exact near the runner.
    static constexpr float kOriginShiftDistance = 1024.0f;

    void UpSwiped();
    void DownSwiped();
    void LeftSwiped();
    void RightSwiped();

    // A lesson's hold: from now on a jump (or a roll) asked for early waits
    // until `obstacle` is at most `within` ahead, and is made then, so that
    // it clears the obstacle. Ends when released or once she is past it.
    enum class Move { Jump, Roll };
    void HoldMove(Move move, const eng::GameObject& obstacle, float within);
    void ReleaseHeldMove();
    // A move asked for and waiting.
    bool moveWaiting() const { return hold_.waiting; }

    // The runner model's animation player, if it has one.
    eng::Animation* ModelAnimation() const;
    eng::Vec3 velocity() const { return moveDirection; }
    float currentGravity() const { return gravity; }

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void PlayJumpSound();
    float VerticalStep(float dt, float g);
    void FallAfterHit();
    // True when the hold takes this move to make it later.
    bool HeldBack(Move m);
    void MakeHeldMove();

    float gravity = 0;
    eng::Vec3 moveDirection;
    bool jumpJustPressed = false;
    float deathFallSpeed_ = 0;
    struct Hold {
        bool on = false;
        Move move = Move::Jump;
        eng::ObjectRef obstacle;
        float within = 0;
        bool waiting = false;
    } hold_;
    static inline eng::Ref<PlayerScript> instance_;
};
