/*
 * Keeps a collider registered with PhysicsWorld while it is enabled, and turns box and sphere
 * settings into a world-space RoundedBox of two corners and a radius.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

const TypeInfo& Collider::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Collider";
        t.base = &Component::StaticType();
        return t;
    }();
    return info;
}

void Collider::OnEnable() {
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->Register(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* pw = world().GetSystem<PhysicsWorld>()) pw->Unregister(*this);
}

ENG_DEFINE_COMPONENT(BoxCollider) {}

physics::RoundedBox BoxCollider::WorldShape(const physics::Affine& m) const {
    const Vec3 o = m.Apply(center);
    const Vec3 h = size * 0.5f;
    // Bounds of the turned box: each world axis collects every local axis.
    auto reach = [&](float a, float b, float c) {
        // Absolute values keep the lower corner below the upper one under negative sizes or
        // mirrored axes.
        return std::fabs(a) * std::fabs(h.x) + std::fabs(b) * std::fabs(h.y) +
               std::fabs(c) * std::fabs(h.z);
    };
    // A cube of side 2 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 along x and z.
    const Vec3 e{reach(m.c0.x, m.c1.x, m.c2.x), reach(m.c0.y, m.c1.y, m.c2.y),
                 reach(m.c0.z, m.c1.z, m.c2.z)};
    return {o - e, o + e, 0};
}

ENG_DEFINE_COMPONENT(SphereCollider) {}

physics::RoundedBox SphereCollider::WorldShape(const physics::Affine& m) const {
    const Vec3 o = m.Apply(center);
    // The longest axis wins, so scale (1, 2, 1) turns radius 0.5 into 1.
    const float s = std::sqrt(std::max({Dot(m.c0, m.c0), Dot(m.c1, m.c1), Dot(m.c2, m.c2)}));
    return {o, o, std::fabs(radius) * s};
}

}  // namespace eng
