/*
 * Fits an upright capsule to the object's transform and moves it by the displacement PhysicsWorld
 * allows. Enabling registers the body before its volume, and disabling undoes this in reverse.
 * Without a registered body, Move applies the whole delta and reports no contact.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_DEFINE_COMPONENT(CharacterController) {}

void CharacterController::OnEnable() {
    // The body first, so that the capsule and child volumes join it at once.
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->RegisterBody(*this, this);
    Collider::OnEnable();
}

void CharacterController::OnDisable() {
    Collider::OnDisable();
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->UnregisterBody(*this);
}

physics::RoundedBox CharacterController::WorldShape(const physics::Affine& m) const {
    const Vec3 o = m.Apply(center);
    const float r = std::fabs(radius) * std::sqrt(std::max(Dot(m.c0, m.c0), Dot(m.c2, m.c2)));
    // The height includes both caps: at unit scale, height 2 and radius 0.5 leave half = 0.5. A
    // height below two radii clamps to 0, giving a sphere.
    const float half = std::max(0.0f, std::fabs(height) * 0.5f * m.c1.magnitude() - r);
    return {o - Vec3{0, half, 0}, o + Vec3{0, half, 0}, r};
}

CollisionFlags CharacterController::Move(Vec3 delta) {
    Transform& tr = transform();
    const Vec3 start = tr.position();
    PhysicsWorld* pw = world().GetSystem<PhysicsWorld>();
    Vec3 moved = delta;
    flags_ = CollisionFlags::None;
    grounded_ = false;
    const bool inWorld = pw && pw->IsRegistered(*this);
    if (inWorld) flags_ = pw->MoveController(*this, delta, moved, grounded_);
    tr.SetPosition(start + moved);
    const float dt = world().time().deltaTime;
    // Uses the distance really covered; a zero time step gives zero velocity instead of a division
    // by zero.
    velocity_ = dt > 0 ? moved / dt : Vec3::zero();
    if (inWorld) pw->AfterMove(*this);
    return flags_;
}

}  // namespace eng
