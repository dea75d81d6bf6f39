#pragma once
// An upright capsule moved by explicit calls: it stops at and slides along
// solid volumes and counts as a body for trigger contacts.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool Any(CollisionFlags f) {
    return f != CollisionFlags::None;
}

class CharacterController : public Collider {
    ENG_COMPONENT(CharacterController, eng::Collider)
  public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, along world y
    // Gap kept to solid volumes, so that resting contact is not penetration.
    float skinWidth = 0.02f;
    // Off: trigger contacts of this body (its own volume and its children's)
    // are not reported, though they are still tracked, so an overlap that
    // began meanwhile is not reported when it comes back on. Movement and
    // ground contact are unaffected.
    bool detectCollisions = true;

    // Moves the object by `delta` (world space), stopping at and sliding
    // along solid volumes, then reports the trigger contacts the move began.
    CollisionFlags Move(Vec3 delta);
    bool isGrounded() const { return grounded_; }
    CollisionFlags collisionFlags() const { return flags_; }
    // Of the last move, over the frame's delta time.
    Vec3 velocity() const { return velocity_; }

    void OnEnable() override;
    void OnDisable() override;

    physics::RoundedBox WorldShape(const physics::Affine& toWorld) const override;
    bool IsSolid() const override { return false; }
    bool IsTriggerVolume() const override { return false; }

  private:
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_;
};

}  // namespace eng
