#pragma once
// Scene objects, their transforms and components, and weak references to them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Type.h"

namespace eng {

class World;
class GameObject;
class Component;
class Routine;
using RoutineId = uint32_t;

namespace detail {
struct ObjectSlot {
    uint32_t serial = 0;
    GameObject* obj = nullptr;
};
struct ComponentSlot {
    uint32_t serial = 0;
    Component* comp = nullptr;
};
// The current world's slot tables, kept up to date by the world, so that a
// reference resolves without a call: the game resolves hundreds a frame.
struct SlotTables {
    const ObjectSlot* objects = nullptr;
    size_t objectCount = 0;
    const ComponentSlot* components = nullptr;
    size_t componentCount = 0;
};
extern SlotTables g_slots;
inline GameObject* ResolveObject(uint32_t index, uint32_t serial) {
    if (index >= g_slots.objectCount) return nullptr;
    const ObjectSlot& s = g_slots.objects[index];
    return s.serial == serial ? s.obj : nullptr;
}
inline Component* ResolveComponent(uint32_t index, uint32_t serial) {
    if (index >= g_slots.componentCount) return nullptr;
    const ComponentSlot& s = g_slots.components[index];
    return s.serial == serial ? s.comp : nullptr;
}
// While an object tree is being cloned, references into the original tree are
// turned into references to the clone's objects as they are copied.
void RemapObjectRef(uint32_t& index, uint32_t& serial);
void RemapComponentRef(uint32_t& index, uint32_t& serial);
extern bool g_cloning;
}  // namespace detail

// Weak reference to a scene object: reads as absent once the object is gone.
class ObjectRef {
  public:
    ObjectRef() = default;
    ObjectRef(const GameObject* o);  // NOLINT: as easy to assign as a pointer
    ObjectRef(const GameObject& o) : ObjectRef(&o) {}
    ObjectRef(const ObjectRef& o) : index_(o.index_), serial_(o.serial_) {
        if (detail::g_cloning) detail::RemapObjectRef(index_, serial_);
    }
    ObjectRef& operator=(const ObjectRef& o) = default;

    GameObject* get() const { return serial_ ? detail::ResolveObject(index_, serial_) : nullptr; }
    GameObject* operator->() const { return get(); }
    GameObject& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const ObjectRef& o) const { return get() == o.get(); }
    bool operator==(const GameObject* o) const { return get() == o; }

  private:
    uint32_t index_ = 0, serial_ = 0;
};

// Weak reference to a component of type T (or a type derived from it).
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(const T* c);  // NOLINT
    Ref(const T& c) : Ref(&c) {}
    Ref(const Ref& o) : index_(o.index_), serial_(o.serial_) {
        if (detail::g_cloning) detail::RemapComponentRef(index_, serial_);
    }
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& o) : Ref(o.get()) {}
    Ref& operator=(const Ref& o) = default;

    T* get() const {
        return serial_ ? static_cast<T*>(detail::ResolveComponent(index_, serial_)) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

  private:
    uint32_t index_ = 0, serial_ = 0;
};

class Transform {
  public:
    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Moved();
    }
    void SetLocalRotation(Quat q) {
        localRotation_ = q;
        Moved();
    }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Moved();
    }

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;
    // Re-parents; with worldPositionStays the world position is kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Room for this many children, so that taking them later allocates nothing.
    void ReserveChildren(int n) { children_.reserve(static_cast<size_t>(n > 0 ? n : 0)); }
    Transform* GetChild(int i) const;
    // Descendant by a path of child names such as "Panel/Score"; inactive
    // children count. Nothing when a step is missing.
    Transform* Find(std::string_view path) const;

    // World placement, kept until this transform or one above it moves.
    const Affine& localToWorld() const {
        if (dirty_) Recompute();
        return world_;
    }
    Vec3 position() const { return localToWorld().t; }
    void SetPosition(Vec3 world);
    Quat rotation() const {
        if (dirty_) Recompute();
        return worldRotation_;
    }
    void SetRotation(Quat world);
    Vec3 lossyScale() const {
        if (dirty_) Recompute();
        return lossyScale_;
    }
    Vec3 TransformPoint(Vec3 local) const { return localToWorld().Apply(local); }
    // Changes whenever the world placement does, to a number no transform
    // had before: a reader that kept one knows whether its copy still holds.
    uint64_t placementSerial() const {
        if (dirty_) Recompute();
        return serial_;
    }
    Vec3 InverseTransformPoint(Vec3 world) const;
    void Translate(Vec3 worldDelta) { SetPosition(position() + worldDelta); }
    void SetAsLastSibling();

    // The world is told when a watched transform, or one above it, moves.
    void Watch(bool on) {
        watchers_ += on ? 1 : -1;
        localToWorld();  // a clean transform reports its next move
    }

  private:
    friend class World;
    friend class ObjectStore;
    friend class GameObject;
    void Moved() {
        if (!dirty_) MarkDirty();
    }
    void MarkDirty();
    void Recompute() const;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();
    GameObject* owner_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    // A dirty transform's whole subtree is dirty, so marking stops there.
    mutable Affine world_;
    mutable Quat worldRotation_;
    mutable Vec3 lossyScale_ = Vec3::one();
    mutable uint64_t serial_ = 0;
    mutable bool dirty_ = true;
    bool queued_ = false;  // on the world's list of moved watched transforms
    int watchers_ = 0;
};

class Component {
  public:
    Component() = default;
    // A copy takes the field values only; identity and lifecycle start afresh.
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    static const TypeInfo& StaticType();
    virtual const TypeInfo& GetType() const { return StaticType(); }
    virtual std::unique_ptr<Component> Clone() const = 0;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return enabledCalled_; }
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    // Lifecycle, in order. Awake runs once, when the object is first active.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Contact from the physics layer with another object's volume.
    virtual void OnTriggerEnter(GameObject& other) { (void)other; }
    // The application lost or regained the player's attention: window focus,
    // minimising, a phone app going to the background and back.
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    // The world's origin moved by `by` (World::ShiftOrigin): every object
    // already moved by -by; a component keeping world positions of its own
    // (a spawn point, a target) moves them likewise.
    virtual void OnOriginShift(Vec3 by) { (void)by; }

    // Delayed calls of registered operations, on scaled game time, named by
    // member pointer: Invoke<&PlayerScript::Collider>(1.1f).
    template <auto M>
    void Invoke(float delay) {
        InvokeKey(MethodKeyOf<M>(), delay, 0);
    }
    template <auto M>
    void InvokeRepeating(float firstDelay, float rate) {
        InvokeKey(MethodKeyOf<M>(), firstDelay, rate);
    }
    template <auto M>
    void CancelInvoke() {
        CancelInvokeKey(MethodKeyOf<M>());
    }
    template <auto M>
    bool IsInvoking() const {
        return IsInvokingKey(MethodKeyOf<M>());
    }
    void CancelInvoke();
    bool IsInvoking() const;
    // The same with a key in hand; rate <= 0 calls once.
    void InvokeKey(const MethodKey& key, float delay, float rate);
    void CancelInvokeKey(const MethodKey& key);
    bool IsInvokingKey(const MethodKey& key) const;

    // Timed routines; they end when the object is deactivated or destroyed.
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    template <class T>
    T* GetComponent() const;

    World& world() const;
    uint64_t sequence() const { return seq_; }

    // While paused, a component keeps its place in the tick order but gets
    // no Update, LateUpdate or FixedUpdate; unpaused during a pass, it still
    // ticks in that pass when its turn is yet to come. For components that
    // only now and then have work to do in their ticks.
    void PauseTicks(bool paused) {
        ticksPaused_ = paused;
        runs_ = ticking_ && !paused;
    }
    bool ticksPaused() const { return ticksPaused_; }

  private:
    void SetTicking(bool on) {
        ticking_ = on;
        runs_ = on && !ticksPaused_;
    }
    friend class World;
    friend class ObjectStore;
    friend class TickLists;
    friend class DelayedCalls;
    friend class RoutineScheduler;
    friend class MessageQueue;
    friend class GameObject;
    template <class T>
    friend class Ref;
    GameObject* owner_ = nullptr;
    uint32_t slot_ = 0, serial_ = 0;
    uint64_t seq_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool ticking_ = false;  // live for its ticks
    bool ticksPaused_ = false;
    bool runs_ = false;  // ticking and not paused: what the passes look at
    bool listed_ = false;
    bool dead_ = false;
    // Its live entries in the world's delayed calls (not the running batch):
    // a search for them stops once all are found.
    mutable uint32_t pendingCalls_ = 0;
};

class GameObject {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool isTemplate() const { return isTemplate_; }
    bool destroyPending() const { return destroyPending_; }
    World& world() const { return *world_; }

    // Adds a component; on an active object it wakes at once.
    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> c);
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  private:
    friend class World;
    friend class ObjectStore;
    friend class MessageQueue;
    friend class Transform;
    explicit GameObject(World& w) : world_(&w) { transform_.owner_ = this; }
    World* world_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t slot_ = 0, serial_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool persistent_ = false;
    bool isTemplate_ = false;
    bool building_ = false;
    // Kept by the world's physics: how many of its volumes are registered,
    // and which one when it is just one (the usual case).
    friend class PhysicsWorld;
    uint32_t volumeCount_ = 0, volume_ = 0;
    friend class ObjectRef;
};

inline ObjectRef::ObjectRef(const GameObject* o) {
    if (o) {
        index_ = o->slot_;
        serial_ = o->serial_;
    }
}

template <class T>
Ref<T>::Ref(const T* c) {
    if (c) {
        index_ = c->Component::slot_;
        serial_ = c->Component::serial_;
    }
}

// Shows or hides the object a reference names, when it is still there.
inline void SetActive(const ObjectRef& r, bool on) {
    if (GameObject* o = r.get()) o->SetActive(on);
}

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

namespace detail {
// `c` as a T, or nothing. A type that declares its own record (ENG_COMPONENT)
// is checked against the records' chain of bases, which is cheaper than a
// dynamic_cast and gives the same answer; any other type is cast.
template <class T>
T* ComponentAs(Component* c) {
    if constexpr (requires { typename T::Self; }) {
        if constexpr (std::is_same_v<typename T::Self, T>) {
            static_assert(std::is_base_of_v<typename T::Super, T>);
            return c->GetType().IsA(T::StaticType()) ? static_cast<T*>(c) : nullptr;
        } else {
            return dynamic_cast<T*>(c);
        }
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->dead_)
            if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto* child : transform_.children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
        if (!c->dead_)
            if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    for (auto* child : transform_.children_) child->GetComponentsInChildren(out, includeInactive);
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

template <class T>
TypeInfo MakeTypeInfo(const char* name) {
    TypeInfo info;
    info.name = name;
    info.base = &T::Super::StaticType();
    using Base = Component;
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Base::*)()>;
    info.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Base::*)()>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Base::*)()>;
    info.hasTriggerEnter =
        !std::is_same_v<decltype(&T::OnTriggerEnter), void (Base::*)(GameObject&)>;
    // Orders and operations are inherited unless the type says otherwise.
    info.executionOrder = info.base->executionOrder;
    TypeBuilder<T> builder(info);
    T::Describe(builder);
    return info;
}

}  // namespace eng
