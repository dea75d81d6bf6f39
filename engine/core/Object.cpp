/*
 * Looks up registered types and their operations, converts call arguments, and keeps the tree of
 * transforms with their world placement. Setting a local value only marks a transform and its
 * subtree dirty; the next read of a world value recomputes it, parents first. FindMethod() and
 * IsA() walk from one record up through its bases, while Owner(), AnyHasMethod() and FindByName()
 * scan the registry and so see only what Register() has added. Components pass enabling, delayed
 * calls and routines on to their World.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace eng {

// ---------------------------------------------------------------- types

namespace {
// Built on the first call, so a type registered from another file's static initialiser finds the
// list ready.
std::vector<const TypeInfo*>& Registry() {
    static std::vector<const TypeInfo*> all;
    return all;
}
}  // namespace

// The walk goes from derived to base, so a type's own operation hides one of the same name further
// up.
const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(Invoker invoke) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.invoke == invoke) return &m;
    return nullptr;
}

// Looks at each record's own methods, not its bases, so the result is the type that declared the
// operation. `method` is left untouched when nothing matches.
const TypeInfo* TypeInfo::Owner(Invoker invoke, const MethodInfo** method) {
    for (auto* t : Registry())
        for (auto& m : t->methods)
            if (m.invoke == invoke) {
                if (method) *method = &m;
                return t;
            }
    return nullptr;
}

std::string TypeInfo::QualifiedName(Invoker invoke) {
    const MethodInfo* m = nullptr;
    const TypeInfo* t = Owner(invoke, &m);
    return t ? t->name + "." + m->name : std::string();
}

bool TypeInfo::AnyHasMethod(std::string_view method, bool host) {
    for (auto* t : Registry())
        for (auto& m : t->methods)
            if (m.name == method && (m.host || !host)) return true;
    return false;
}

namespace {
std::vector<MethodKey>& Uses() {
    static std::vector<MethodKey> all;
    return all;
}
}  // namespace

bool detail::NoteUse(const MethodKey& key) {
    Uses().push_back(key);
    return true;
}

const std::vector<MethodKey>& UsedMethods() {
    return Uses();
}

// Records are compared by address, so each type must have exactly one.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

const TypeInfo* TypeInfo::FindByName(std::string_view name) {
    for (auto* t : Registry())
        if (t->name == name) return t;
    return nullptr;
}

const std::vector<const TypeInfo*>& TypeInfo::All() {
    return Registry();
}

// Only the address is kept: the record must outlive every use of the registry. Registering it
// again does nothing.
void TypeInfo::Register(const TypeInfo& t) {
    if (std::find(Registry().begin(), Registry().end(), &t) == Registry().end())
        Registry().push_back(&t);
}

namespace detail {

// A float is cut toward zero, 2.9 to 2 and -2.9 to -2. The bound lies just under 2^63, beyond
// which the cast would be undefined.
bool ArgToInt(const CallArg& a, long long& out, std::string* error) {
    if (auto* i = std::get_if<int>(&a)) return out = *i, true;
    if (auto* f = std::get_if<float>(&a)) {
        if (std::isfinite(*f) && std::fabs(*f) < 9.2e18f)
            return out = static_cast<long long>(*f), true;
        if (error) *error = std::to_string(*f) + " is not an integer";
        return false;
    }
    if (auto* s = std::get_if<std::string>(&a)) {
        auto r = std::from_chars(s->data(), s->data() + s->size(), out);
        // The whole text must be used up: "12a", " 12" and "" are refused. `out` may have been
        // written even so, as 12 is for "12a".
        if (r.ec == std::errc() && r.ptr == s->data() + s->size()) return true;
        if (error) *error = "'" + *s + "' is not an integer";
        return false;
    }
    if (error) *error = "an integer argument is needed";
    return false;
}

// Returns false in every case, so a caller can report and fail in one statement.
bool OutOfRange(long long v, long long lo, long long hi, std::string* error) {
    if (error)
        *error = std::to_string(v) + " is out of range (" + std::to_string(lo) + " to " +
                 std::to_string(hi) + ")";
    return false;
}

bool ArgToFloat(const CallArg& a, float& out, std::string* error) {
    if (auto* i = std::get_if<int>(&a)) return out = static_cast<float>(*i), true;
    if (auto* f = std::get_if<float>(&a)) return out = *f, true;
    if (auto* s = std::get_if<std::string>(&a)) {
        char* end = nullptr;
        out = std::strtof(s->c_str(), &end);
        // Refuses empty text, trailing characters, and values that overflow to infinity, such as
        // "1e99".
        if (!s->empty() && end == s->c_str() + s->size() && std::isfinite(out)) return true;
        if (error) *error = "'" + *s + "' is not a finite number";
        return false;
    }
    if (error) *error = "a number argument is needed";
    return false;
}

bool ArgToBool(const CallArg& a, bool& out, std::string* error) {
    if (auto* s = std::get_if<std::string>(&a)) {
        if (*s == "true" || *s == "True" || *s == "1") return out = true, true;
        if (*s == "false" || *s == "False" || *s == "0") return out = false, true;
        if (error) *error = "'" + *s + "' is not true or false";
        return false;
    }
    // Numbers go through the integer cut, so 0.5 becomes 0 and reads as false.
    long long v;
    if (!ArgToInt(a, v, error)) return false;
    out = v != 0;
    return true;
}

std::string ArgToString(const CallArg& a) {
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* i = std::get_if<int>(&a)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&a)) return std::to_string(*f);
    return {};
}

}  // namespace detail

const TypeInfo& Component::StaticType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "Component";
        return t;
    }();
    return info;
}

// ---------------------------------------------------------------- transform

Transform* Transform::parent() const {
    return parent_ ? &parent_->transform_ : nullptr;
}

// Counts children that are waiting to be destroyed, which Find() skips.
Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount()) return nullptr;
    return &children_[static_cast<size_t>(i)]->transform_;
}

// For "Panel/Score" the first step is "Panel" and the rest "Score". The first child that matches a
// step is taken with no going back, so a second "Panel" is never searched. An empty path gives
// this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view step = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : at->children_)
            if (!c->destroyPending_ && c->name == step) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

// Expects a clean transform, which Moved() and the loop below both check. `queued_` keeps a
// watched transform from being listed twice.
void Transform::MarkDirty() {
    dirty_ = true;
    if (watchers_ > 0 && !queued_) {
        queued_ = true;
        owner_->world().QueueMoved(*this);
    }
    for (GameObject* c : children_)
        if (!c->transform_.dirty_) c->transform_.MarkDirty();
}

void Transform::Recompute() const {
    const Affine local = Affine::Of(localPosition_, localRotation_, localScale_);
    if (parent_) {
        const Transform& up = parent_->transform_;
        // localToWorld() must come first: it brings the parent up to date, and the next two lines
        // read the parent's cached fields directly.
        world_ = up.localToWorld() * local;
        worldRotation_ = up.worldRotation_ * localRotation_;
        lossyScale_ = up.lossyScale_.Scaled(localScale_);
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
        lossyScale_ = localScale_;
    }
    static uint64_t placements = 0;
    // Counts from 1 across all transforms, so 0 is left to mean never computed.
    serial_ = ++placements;
    dirty_ = false;
}

// Undoes the parents first, then this transform's offset, rotation and scale. With an unrotated
// root at x = 10 and scale 2, world x = 12 gives (12 - 10) / 2 = 1. An axis scaled to zero gives 0
// instead of a division by zero.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->transform_.InverseTransformPoint(world) : world;
    Vec3 q = localRotation_.Inverse().Rotate(p - localPosition_);
    auto inv = [](float s) { return s == 0 ? 0.0f : 1.0f / s; };
    return {q.x * inv(localScale_.x), q.y * inv(localScale_.y), q.z * inv(localScale_.z)};
}

void Transform::SetPosition(Vec3 world) {
    SetLocalPosition(parent_ ? parent_->transform_.InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quat world) {
    SetLocalRotation(parent_ ? parent_->transform_.rotation().Inverse() * world : world);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == parent_) return;
    for (GameObject* p = np; p; p = p->transform_.parent_)
        if (p == owner_) return;  // would make a cycle
    // Read before the links change, since both depend on the old parent. Reading also leaves the
    // transform clean, so that Moved() below marks it and reports it if watched.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    World& w = owner_->world();
    if (parent_)
        std::erase(parent_->transform_.children_, owner_);
    else
        w.DetachRoot(*owner_);
    parent_ = np;
    if (np) {
        np->transform_.children_.push_back(owner_);
        if (np->persistent_) w.DontDestroyOnLoad(*owner_);
    } else {
        w.AttachRoot(*owner_);
    }
    w.NoteReordered();
    Moved();
    // Only position and rotation are restored. The local scale stays as it was, so the size in the
    // world can change with the new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    w.SetObjectActiveRefresh(*owner_);
}

// Does nothing for a root. Placement does not depend on sibling order, so nothing is marked dirty.
void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& sib = parent_->transform_.children_;
    std::erase(sib, owner_);
    sib.push_back(owner_);
    owner_->world().NoteReordered();
}

// ---------------------------------------------------------------- objects

void GameObject::SetActive(bool on) {
    world_->SetObjectActive(*this, on);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    world_->AttachComponent(*this, std::move(c));
    return raw;
}

// These accessors need an owner, which a component lacks while it is being constructed.
Transform& Component::transform() const {
    return owner_->transform();
}
const std::string& Component::name() const {
    return owner_->name;
}
const std::string& Component::tag() const {
    return owner_->tag;
}
bool Component::CompareTag(std::string_view t) const {
    return owner_->tag == t;
}
World& Component::world() const {
    return owner_->world();
}
void Component::SetEnabled(bool on) {
    owner_->world().SetComponentEnabled(*this, on);
}

void Component::InvokeKey(const MethodKey& key, float delay, float rate) {
    world().ScheduleCall(*this, key, delay, rate > 0 ? rate : 0);
}
// A null invoker stands for all of this component's calls, here and in IsInvoking().
void Component::CancelInvoke() {
    world().CancelCalls(*this, nullptr);
}
void Component::CancelInvokeKey(const MethodKey& key) {
    world().CancelCalls(*this, key.invoke);
}
bool Component::IsInvoking() const {
    return world().HasCalls(*this, nullptr);
}
bool Component::IsInvokingKey(const MethodKey& key) const {
    return world().HasCalls(*this, key.invoke);
}
RoutineId Component::StartCoroutine(Routine routine) {
    return world().StartRoutine(*this, std::move(routine));
}
// Only the id is passed on, so it makes no difference which component asks.
void Component::StopCoroutine(RoutineId id) {
    world().StopRoutine(id);
}
void Component::StopAllCoroutines() {
    world().StopRoutinesOf(*this);
}

}  // namespace eng
