/*
 * Puts the body in the world's PhysicsWorld when enabled and takes it out when disabled; without
 * that system both do nothing.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

ENG_DEFINE_COMPONENT(Rigidbody) {}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->RegisterBody(*this, nullptr);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->UnregisterBody(*this);
}

}  // namespace eng
