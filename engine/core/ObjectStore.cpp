/*
 * Makes, clones, switches and ends the objects of one world, and hands out the index-and-serial
 * slots through which references find them. Creating and cloning queue objects inside a build
 * scope; when the outermost scope closes, EndBuild wakes them in order. From then on Refresh works
 * out activity down a tree, and Sync turns it into Awake, OnEnable and OnDisable while keeping the
 * tick lists in step. Destroy only queues: Flush later runs the ending handlers, frees the slots
 * and then deletes the memory.
 */
#include "engine/core/ObjectStore.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "engine/core/DelayedCalls.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/TickLists.h"
#include "engine/core/World.h"

namespace eng {

namespace {
// Serials are unique across every world of the process, so a reference kept
// from an earlier world never resolves to an object of a later one.
uint32_t g_nextSerial = 1;
// Zero is skipped when the counter wraps, because a freed slot carries serial 0 and must not match
// a live reference.
uint32_t NextSerial() {
    if (g_nextSerial == 0) g_nextSerial = 1;
    return g_nextSerial++;
}

// Old to new (index, serial) pairs for one clone operation. The key holds the index in the high
// half: index 2 with serial 5 becomes 0x0000000200000005.
struct CloneMap {
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> objects, components;
    static uint64_t Key(uint32_t i, uint32_t s) { return (uint64_t(i) << 32) | s; }
};
// Points at a local of the running Instantiate and is null otherwise, in which case the remap
// functions leave references as they are.
CloneMap* g_cloneMap = nullptr;
}  // namespace

namespace detail {
bool g_cloning = false;

SlotTables g_slots;
// A reference to something outside the cloned tree is not in the map and stays unchanged, so the
// clone shares that target with its original.
void RemapObjectRef(uint32_t& index, uint32_t& serial) {
    if (!g_cloneMap) return;
    auto it = g_cloneMap->objects.find(CloneMap::Key(index, serial));
    if (it != g_cloneMap->objects.end()) std::tie(index, serial) = it->second;
}
void RemapComponentRef(uint32_t& index, uint32_t& serial) {
    if (!g_cloneMap) return;
    auto it = g_cloneMap->components.find(CloneMap::Key(index, serial));
    if (it != g_cloneMap->components.end()) std::tie(index, serial) = it->second;
}
}  // namespace detail

ObjectStore::ObjectStore(World& world, TickLists& ticks, DelayedCalls& calls,
                         RoutineScheduler& routines)
    : world_(world), ticks_(ticks), calls_(calls), routines_(routines) {
    // Swapped with the physics' list each step: both keep room for a shift of
    // the origin, which moves every watched transform at once.
    moved_.reserve(2048);
}

ObjectStore::~ObjectStore() {
    Clear();
}

void ObjectStore::Clear() {
    for (auto& s : objSlots_) delete s.obj;
    objSlots_.clear();
    PublishIfCurrent();
}

// ---------------------------------------------------------------- slots

void ObjectStore::PublishSlots() const {
    // These are raw pointers into the vectors, so they go stale when a slot table reallocates or
    // is cleared; whoever does that must publish again.
    detail::g_slots = {objSlots_.data(), objSlots_.size(), compSlots_.data(), compSlots_.size()};
}

void ObjectStore::PublishIfCurrent() const {
    if (World::Current() == &world_) PublishSlots();
}

template <class Slot, class T>
uint32_t ObjectStore::TakeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& free, T* item) {
    uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<uint32_t>(slots.size());
        slots.push_back({});
        // Growth may have moved the table. Another world's tables may be the published ones, hence
        // the check on the current world.
        PublishIfCurrent();
    }
    // A reused index gets a fresh serial, so references to the slot's former holder stop resolving
    // instead of finding the new one.
    slots[index] = {NextSerial(), item};
    return index;
}

uint32_t ObjectStore::AllocObjectSlot(GameObject* o) {
    const uint32_t index = TakeSlot(objSlots_, objFree_, o);
    o->slot_ = index;
    o->serial_ = objSlots_[index].serial;
    return index;
}

uint32_t ObjectStore::AllocComponentSlot(Component* c, uint32_t& serial) {
    const uint32_t index = TakeSlot(compSlots_, compFree_, c);
    serial = compSlots_[index].serial;
    return index;
}

// ---------------------------------------------------------------- making

GameObject& ObjectStore::NewObject(std::string name, GameObject* parent, bool isTemplate) {
    auto* o = new GameObject(world_);
    o->name = std::move(name);
    // Anything made under a template is itself a template, whatever the caller asked for, so
    // Refresh never makes it active.
    o->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
    AllocObjectSlot(o);
    ++liveObjects_;
    if (parent) {
        // A parented object is reached through its parent; only parentless ones go into templates_
        // or roots_.
        o->transform_.parent_ = parent;
        parent->transform_.children_.push_back(o);
        o->persistent_ = parent->persistent_;
    } else if (o->isTemplate_) {
        templates_.push_back(o);
    } else {
        roots_.push_back(o);
    }
    return *o;
}

GameObject& ObjectStore::Create(std::string name, GameObject* parent) {
    GameObject& o = NewObject(std::move(name), parent, false);
    if (!o.isTemplate_) {
        // With no outer scope, the object is awake before Create returns, and a component attached
        // later wakes inside Attach. Within an outer scope both wait for that scope to close.
        BuildScope scope(*this);
        o.building_ = true;
        buildQueue_.push_back(ObjectRef(o));
        Refresh(o);
    }
    return o;
}

GameObject& ObjectStore::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, true);
}

GameObject* ObjectStore::FindTemplate(std::string_view name) const {
    for (auto* t : templates_)
        if (t->name == name && !t->destroyPending_) return t;
    return nullptr;
}

// Copies objects only, without components. Children are appended in source order with the doomed
// ones left out, and the pairing in Instantiate depends on that. A parent enters the build queue
// before its children and so wakes first.
GameObject& ObjectStore::CloneTree(const GameObject& src, GameObject* parent) {
    GameObject& o = NewObject(src.name, parent, false);
    o.tag = src.tag;
    o.layer = src.layer;
    o.activeSelf_ = src.activeSelf_;
    o.transform_.localPosition_ = src.transform_.localPosition_;
    o.transform_.localRotation_ = src.transform_.localRotation_;
    o.transform_.localScale_ = src.transform_.localScale_;
    o.building_ = true;
    buildQueue_.push_back(ObjectRef(o));
    g_cloneMap->objects[CloneMap::Key(src.slot_, src.serial_)] = {o.slot_, o.serial_};
    for (auto* child : src.transform_.children_)
        if (!child->destroyPending_) CloneTree(*child, &o);
    return o;
}

// Works in three passes: copy the object tree, reserve a slot for every component, then copy the
// components. By the time the first component is copied, the map knows the new identity of
// everything in the tree, even of components copied later.
GameObject& ObjectStore::Instantiate(const GameObject& original, GameObject* parent) {
    BuildScope scope(*this);
    CloneMap map;
    g_cloneMap = &map;
    GameObject& root = CloneTree(original, parent);
    // Reserve the clone's component slots first so that references between
    // components of the tree can be remapped while the components are copied.
    struct Pending {
        const Component* src;
        GameObject* dst;
        uint32_t index, serial;
    };
    std::vector<Pending> pending;
    std::function<void(const GameObject&, GameObject&)> pair = [&](const GameObject& s,
                                                                   GameObject& d) {
        for (auto& c : s.components_) {
            if (c->dead_) continue;
            uint32_t serial;
            // The slot holds null until its copy exists, so a reference remapped to it resolves to
            // nothing for now, but already carries the right index and serial.
            uint32_t index = AllocComponentSlot(nullptr, serial);
            map.components[CloneMap::Key(c->slot_, c->serial_)] = {index, serial};
            pending.push_back({c.get(), &d, index, serial});
        }
        // Counts only the children that were cloned. With source children A, B and C where B is
        // doomed, A pairs with clone child 0 and C with clone child 1.
        size_t di = 0;
        for (auto* child : s.transform_.children_) {
            if (child->destroyPending_) continue;
            pair(*child, *d.transform_.children_[di++]);
        }
    };
    pair(original, root);
    detail::g_cloning = true;
    for (auto& p : pending) {
        std::unique_ptr<Component> copy = p.src->Clone();
        copy->owner_ = p.dst;
        copy->slot_ = p.index;
        copy->serial_ = p.serial;
        copy->seq_ = nextSeq_++;
        compSlots_[p.index].comp = copy.get();
        p.dst->components_.push_back(std::move(copy));
    }
    detail::g_cloning = false;
    // Cleared before the scope closes, since the map is about to go out of scope and a handler
    // woken then may instantiate again with a map of its own.
    g_cloneMap = nullptr;
    // Each cloned object's own activity follows the original's flag.
    Refresh(root);
    return root;
}

GameObject& ObjectStore::Instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    // Holds the wake-up of the inner Instantiate back until the placement is set, so Awake already
    // sees the final position and rotation.
    BuildScope scope(*this);
    GameObject& o = Instantiate(original, nullptr);
    o.transform_.SetLocalPosition(position);
    o.transform_.SetLocalRotation(rotation);
    return o;
}

void ObjectStore::Attach(GameObject& o, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = &o;
    raw->slot_ = AllocComponentSlot(raw, raw->serial_);
    raw->seq_ = nextSeq_++;
    o.components_.push_back(std::move(c));
    // On a template the component is just stored; on an object still being built, EndBuild will
    // sync it. Otherwise Awake and OnEnable can run before Attach returns.
    if (!o.isTemplate_ && !o.building_) Sync(*raw);
}

// Marks the whole tree from its topmost parent down, because DestroyUnkept tests roots only.
// Children made later inherit the flag in NewObject.
void ObjectStore::DontDestroyOnLoad(GameObject& o) {
    GameObject* root = &o;
    while (root->transform_.parent_) root = root->transform_.parent_;
    std::function<void(GameObject&)> mark = [&](GameObject& g) {
        g.persistent_ = true;
        for (auto* c : g.transform_.children_) mark(*c);
    };
    mark(*root);
}

// ---------------------------------------------------------------- on and off

void ObjectStore::EndBuild() {
    // A scope opened by a handler during the waking below also closes at depth 0 and runs this
    // function nested. The nested run wakes the whole queue and clears it, and the outer loop,
    // which rereads the size, then ends.
    if (--buildDepth_ > 0) return;
    // Wake in creation order; objects made while waking join the same queue.
    for (size_t i = 0; i < buildQueue_.size(); ++i)
        if (GameObject* o = buildQueue_[i].get()) o->building_ = false;
    // The pass above has already cleared the building flag of the whole batch, so an Awake that
    // attaches to or switches a later object takes effect at once.
    for (size_t i = 0; i < buildQueue_.size(); ++i) {
        GameObject* o = buildQueue_[i].get();
        if (!o) continue;
        o->building_ = false;
        Wake(*o);
    }
    buildQueue_.clear();
}

// Refresh syncs components only when activity changes, and a building object already had its
// activity set without a sync, so each component is synced here as well. Repeating this is
// harmless, as Sync acts only on a difference.
void ObjectStore::Wake(GameObject& o) {
    Refresh(o);
    for (size_t i = 0; i < o.components_.size(); ++i) Sync(*o.components_[i]);
}

// An object is active when its own flag is on and its parent is active: with activeSelf_ true
// under an inactive parent it stays inactive. One that stays active still passes the visit on,
// since a child may have changed.
void ObjectStore::Refresh(GameObject& o) {
    const GameObject* p = o.transform_.parent_;
    bool active =
        !o.isTemplate_ && o.activeSelf_ && (!p || p->activeInHierarchy_) && !o.destroyPending_;
    if (active == o.activeInHierarchy_ && !active) {
        // Nothing changes below an object that stays inactive.
        return;
    }
    bool changed = active != o.activeInHierarchy_;
    o.activeInHierarchy_ = active;
    // While building, only the flag is recorded; the handlers wait for Wake.
    if (changed && !o.building_) {
        if (!active) {
            // Routines end with their object's activity.
            for (auto& c : o.components_) routines_.StopOf(*c);
        }
        // Visited by index because a handler may attach components and move the list.
        for (size_t i = 0; i < o.components_.size(); ++i) Sync(*o.components_[i]);
    }
    // Children are visited by index: a handler may add children.
    for (size_t i = 0; i < o.transform_.children_.size(); ++i) Refresh(*o.transform_.children_[i]);
}

void ObjectStore::Sync(Component& c) {
    GameObject& o = *c.owner_;
    if (o.building_ || o.isTemplate_ || c.dead_) return;
    // Awake needs only an active object, so a disabled component still gets it, once. The flag
    // goes up first so that a nested Sync cannot call it again.
    if (o.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Worked out after Awake, which may have disabled the component or destroyed the object.
    bool want = o.activeInHierarchy_ && c.enabled_ && !o.destroyPending_ && !c.dead_;
    if (want && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
        // OnEnable may have switched the component off again; the nested Sync then cleared the
        // flag and ran OnDisable, and it must not be enrolled after that.
        if (c.enabledCalled_) ticks_.Enroll(c);
    } else if (!want && c.enabledCalled_) {
        c.enabledCalled_ = false;
        ticks_.Leave(c);
        c.OnDisable();
    }
}

void ObjectStore::SetActive(GameObject& o, bool on) {
    if (o.activeSelf_ == on) return;
    o.activeSelf_ = on;
    if (!on) ++switchOffs_;
    Refresh(o);
}

// On an inactive object this only stores the flag, which Sync reads when the object becomes
// active.
void ObjectStore::SetEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    Sync(c);
}

void ObjectStore::DetachRoot(GameObject& o) {
    std::erase(roots_, &o);
    std::erase(templates_, &o);
}

void ObjectStore::AttachRoot(GameObject& o) {
    if (o.isTemplate_)
        templates_.push_back(&o);
    else
        roots_.push_back(&o);
}

// ---------------------------------------------------------------- ending

void ObjectStore::Destroy(GameObject& o) {
    if (o.destroyPending_) return;
    // Set on the top of the doomed tree alone. It blocks a second queueing and keeps Sync from
    // enabling this object's components again; OnDisable itself waits for Flush.
    o.destroyPending_ = true;
    // A doomed object gets no more ticks or starts this frame.
    std::function<void(GameObject&)> mark = [&](GameObject& g) {
        for (auto& c : g.components_) ticks_.Leave(*c);
        for (auto* ch : g.transform_.children_) mark(*ch);
    };
    mark(o);
    destroyQueue_.push_back(ObjectRef(o));
}

// Nothing marks the component as queued, so it can be queued twice. The first entry frees its slot
// during Flush and the second then resolves to null.
void ObjectStore::Destroy(Component& c) {
    if (c.dead_) return;
    ticks_.Leave(c);
    componentDestroyQueue_.push_back(Ref<Component>(&c));
}

void ObjectStore::DestroyUnkept() {
    std::vector<GameObject*> doomed;
    for (auto* r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    for (auto* r : doomed) Destroy(*r);
}

// The one way components end, whether alone or with their object: each is
// switched off for good (its routines, calls and ticks end, then OnDisable)
// before any of them hears OnDestroy, and its slot is freed. `only` picks one
// component of `o`; else all of them end.
void ObjectStore::EndComponents(GameObject& o, const Component* only) {
    // Indexed loops, because the handlers called here may attach further components to the object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (only && &c != only) continue;
        routines_.StopOf(c);
        calls_.Cancel(c, nullptr);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            // Off the tick lists too: it may have been switched on again
            // since it was destroyed.
            ticks_.Leave(c);
            c.OnDisable();
        }
    }
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if ((only && &c != only) || c.dead_) continue;
        // Marked before the handler runs so that Sync ignores the component from now on. The slot
        // is freed only afterwards, so references to it still resolve during OnDestroy, which a
        // component that never woke does not get.
        c.dead_ = true;
        if (c.awoken_) c.OnDestroy();
        compSlots_[c.slot_] = {0, nullptr};
        compFree_.push_back(c.slot_);
    }
    ticks_.MarkDirty();
}

void ObjectStore::Kill(GameObject& o) {
    // Children first, each of them wholly, then this object.
    o.destroyPending_ = true;
    // Counts every object of the tree: killing one with two childless children adds three.
    ++kills_;
    for (size_t i = 0; i < o.transform_.children_.size(); ++i) Kill(*o.transform_.children_[i]);
    EndComponents(o, nullptr);
    o.activeInHierarchy_ = false;
    // References stop resolving here, but the memory stays until Flush calls Free, so later
    // handlers of the same flush can still follow raw pointers.
    objSlots_[o.slot_] = {0, nullptr};
    objFree_.push_back(o.slot_);
}

void ObjectStore::Free(GameObject* o) {
    for (auto* ch : o->transform_.children_) Free(ch);
    o->transform_.children_.clear();
    --liveObjects_;
    // Keeps a deleted transform out of the next TakeMoved; the flag spares the search for those
    // not in the list.
    if (o->transform_.queued_) std::erase(moved_, &o->transform_);
    delete o;
}

namespace {
// What `queue` holds, taken into `batch`: swapped, not moved, so that both
// keep their room for the next frame.
template <class R>
std::vector<R>& Take(std::vector<R>& queue, std::vector<R>& batch) {
    batch.clear();
    batch.swap(queue);
    return batch;
}
}  // namespace

void ObjectStore::Flush() {
    bool any = false;
    // Handlers may destroy more things. Those land in the emptied queues, not in the batch being
    // walked, and are taken by another round.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        any = true;
        for (auto& r : Take(componentDestroyQueue_, compFlush_))
            if (Component* c = r.get()) {
                EndComponents(*c->owner_, c);
                // Kept as a reference because the owner itself may be killed later in this flush;
                // it then resolves to null and its components go with it in Free.
                sweepOwners_.push_back(ObjectRef(c->owner_));
            }
        compFlush_.clear();
        for (auto& r : Take(destroyQueue_, objFlush_)) {
            GameObject* o = r.get();
            // Already killed along with an ancestor. If a parent and then its child were
            // destroyed, the parent's Kill freed the child's slot, and skipping it here keeps it
            // from being freed twice.
            if (!o) continue;
            Kill(*o);
            // Detach from the parent or the root list.
            if (GameObject* p = o->transform_.parent_) {
                std::erase(p->transform_.children_, o);
            } else {
                std::erase(roots_, o);
                std::erase(templates_, o);
            }
            freeList_.push_back(o);
        }
        objFlush_.clear();
    }
    if (!any && !ticks_.dirty()) return;
    // Compacted while the ended components still exist; the deletes come after it, and after all
    // handlers of the loop.
    ticks_.Compact();
    for (auto* o : freeList_) Free(o);
    freeList_.clear();
    // Components destroyed on their own are released here.
    for (auto& r : sweepOwners_)
        if (GameObject* g = r.get())
            std::erase_if(g->components_,
                          [](const std::unique_ptr<Component>& c) { return c->dead_; });
    sweepOwners_.clear();
}

// ---------------------------------------------------------------- moved

void ObjectStore::TakeMoved(std::vector<Transform*>& out) {
    out.clear();
    out.swap(moved_);
    for (Transform* t : out) {
        // The transform is no longer in moved_, which is the only list Free searches. The pointers
        // in `out` therefore hold only until its object is freed by a later Flush.
        t->queued_ = false;
        t->localToWorld();
    }
}

}  // namespace eng
