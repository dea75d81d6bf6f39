#pragma once
// Volumes the physics layer knows about. Each one joins the world's
// PhysicsWorld while it is active and enabled; without one it does nothing.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Geometry.h"

namespace eng {

class PhysicsWorld;

class Collider : public Component {
  public:
    static const TypeInfo& StaticType();
    const TypeInfo& GetType() const override { return StaticType(); }

    Vec3 center;  // in the object's space
    // Triggers only report contacts; solid volumes also stop character movers.
    // A CharacterController's own capsule is never a trigger.
    bool isTrigger = false;

    // Subclasses that override these must call them.
    void OnEnable() override;
    void OnDisable() override;

    // The volume in world space for the object's current placement.
    virtual physics::RoundedBox WorldShape(const physics::Affine& toWorld) const = 0;
    virtual bool IsSolid() const { return !isTrigger; }
    virtual bool IsTriggerVolume() const { return isTrigger; }

  private:
    friend class PhysicsWorld;
    // A copy (a clone of a template) is not registered anywhere yet.
    struct Handle {
        static constexpr uint32_t kNone = UINT32_MAX;
        uint32_t id = kNone;
        Handle() = default;
        Handle(const Handle&) {}
        Handle& operator=(const Handle&) { return *this; }
    };
    Handle proxy_;
};

class BoxCollider : public Collider {
    ENG_COMPONENT(BoxCollider, eng::Collider)
  public:
    Vec3 size = Vec3::one();
    physics::RoundedBox WorldShape(const physics::Affine& toWorld) const override;
};

class SphereCollider : public Collider {
    ENG_COMPONENT(SphereCollider, eng::Collider)
  public:
    float radius = 0.5f;
    physics::RoundedBox WorldShape(const physics::Affine& toWorld) const override;
};

}  // namespace eng
