#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace eng {

namespace {
World* g_current = nullptr;
// Serials are unique across every world of the process, so a reference kept
// from an earlier world never resolves to an object of a later one.
uint32_t g_nextSerial = 1;
uint32_t NextSerial() {
    if (g_nextSerial == 0) g_nextSerial = 1;
    return g_nextSerial++;
}

struct CloneMap {
    std::unordered_map<uint64_t, std::pair<uint32_t, uint32_t>> objects, components;
    static uint64_t Key(uint32_t i, uint32_t s) { return (uint64_t(i) << 32) | s; }
};
CloneMap* g_cloneMap = nullptr;
}  // namespace

namespace detail {
bool g_cloning = false;

SlotTables g_slots;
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

World* World::Current() {
    return g_current;
}

World::World(Services services) : services_(services), previous_(g_current) {
    g_current = this;
    PublishSlots();
    updates_.reserve(1024);
    lateUpdates_.reserve(256);
    fixedUpdates_.reserve(256);
    calls_.reserve(2048);  // every pooled coin and obstacle keeps a repeating check
    routines_.reserve(64);
    mergeScratch_.reserve(256);
    // Swapped with the physics' list each step: both keep room for a shift of
    // the origin, which moves every watched transform at once.
    moved_.reserve(2048);
}

World::~World() {
    cacheSystems_ = false;
    systemCache_.clear();
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    for (auto& s : objSlots_) delete s.obj;
    objSlots_.clear();
    if (g_current == this) PublishSlots();
    systems_.clear();
    if (g_current == this) {
        g_current = previous_;
        if (previous_)
            previous_->PublishSlots();
        else
            detail::g_slots = {};
    } else {
        // Gone out of turn: the world made after it now falls back past it.
        for (World* w = g_current; w; w = w->previous_)
            if (w->previous_ == this) {
                w->previous_ = previous_;
                break;
            }
    }
}

size_t World::NextSystemTypeId() {
    static std::atomic<size_t> next{0};
    return next++;
}

void World::CacheSystem(size_t id, WorldSystem* s) const {
    if (!cacheSystems_) return;
    if (systemCache_.size() <= id) systemCache_.resize(id + 1, nullptr);
    systemCache_[id] = s;
}

void World::PublishSlots() const {
    detail::g_slots = {objSlots_.data(), objSlots_.size(), compSlots_.data(), compSlots_.size()};
}

void World::TakeMovedTransforms(std::vector<Transform*>& out) {
    out.clear();
    out.swap(moved_);
    for (Transform* t : out) {
        t->queued_ = false;
        t->localToWorld();
    }
}

// ---------------------------------------------------------------- slots

uint32_t World::AllocObjectSlot(GameObject* o) {
    uint32_t index;
    if (!objFree_.empty()) {
        index = objFree_.back();
        objFree_.pop_back();
    } else {
        index = static_cast<uint32_t>(objSlots_.size());
        objSlots_.push_back({});
        if (g_current == this) PublishSlots();
    }
    objSlots_[index] = {NextSerial(), o};
    o->slot_ = index;
    o->serial_ = objSlots_[index].serial;
    return index;
}

uint32_t World::AllocComponentSlot(Component* c, uint32_t& serial) {
    uint32_t index;
    if (!compFree_.empty()) {
        index = compFree_.back();
        compFree_.pop_back();
    } else {
        index = static_cast<uint32_t>(compSlots_.size());
        compSlots_.push_back({});
        if (g_current == this) PublishSlots();
    }
    serial = NextSerial();
    compSlots_[index] = {serial, c};
    return index;
}

GameObject* World::ResolveObject(uint32_t index, uint32_t serial) const {
    if (index >= objSlots_.size()) return nullptr;
    const ObjSlot& s = objSlots_[index];
    return s.serial == serial ? s.obj : nullptr;
}

Component* World::ResolveComponent(uint32_t index, uint32_t serial) const {
    if (index >= compSlots_.size()) return nullptr;
    const CompSlot& s = compSlots_[index];
    return s.serial == serial ? s.comp : nullptr;
}

// ---------------------------------------------------------------- objects

GameObject& World::NewObject(std::string name, GameObject* parent, bool isTemplate) {
    auto* o = new GameObject(*this);
    o->name = std::move(name);
    o->isTemplate_ = isTemplate || (parent && parent->isTemplate_);
    AllocObjectSlot(o);
    ++liveObjects_;
    if (parent) {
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

GameObject& World::CreateObject(std::string name, GameObject* parent) {
    GameObject& o = NewObject(std::move(name), parent, false);
    if (!o.isTemplate_) {
        BuildScope scope(*this);
        o.building_ = true;
        buildQueue_.push_back(ObjectRef(o));
        RefreshHierarchy(o);
    }
    return o;
}

GameObject& World::CreateTemplate(std::string name) {
    return NewObject(std::move(name), nullptr, true);
}

GameObject* World::FindTemplate(std::string_view name) const {
    for (auto* t : templates_)
        if (t->name == name && !t->destroyPending_) return t;
    return nullptr;
}

GameObject& World::CloneTree(const GameObject& src, GameObject* parent) {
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

GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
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
            uint32_t index = AllocComponentSlot(nullptr, serial);
            map.components[CloneMap::Key(c->slot_, c->serial_)] = {index, serial};
            pending.push_back({c.get(), &d, index, serial});
        }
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
    g_cloneMap = nullptr;
    // Each cloned object's own activity follows the original's flag.
    RefreshHierarchy(root);
    return root;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation) {
    BuildScope scope(*this);
    GameObject& o = Instantiate(original, nullptr);
    o.transform_.SetLocalPosition(position);
    o.transform_.SetLocalRotation(rotation);
    return o;
}

void World::AttachComponent(GameObject& o, std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = &o;
    raw->slot_ = AllocComponentSlot(raw, raw->serial_);
    raw->seq_ = nextSeq_++;
    o.components_.push_back(std::move(c));
    if (!o.isTemplate_ && !o.building_) SyncComponent(*raw);
}

void World::DontDestroyOnLoad(GameObject& o) {
    GameObject* root = &o;
    while (root->transform_.parent_) root = root->transform_.parent_;
    std::function<void(GameObject&)> mark = [&](GameObject& g) {
        g.persistent_ = true;
        for (auto* c : g.transform_.children_) mark(*c);
    };
    mark(*root);
}

bool World::IsPersistent(const GameObject& o) const {
    return o.persistent_;
}

// ---------------------------------------------------------------- lifecycle

void World::EndBuild() {
    if (--buildDepth_ > 0) return;
    // Wake in creation order; objects made while waking join the same queue.
    for (size_t i = 0; i < buildQueue_.size(); ++i)
        if (GameObject* o = buildQueue_[i].get()) o->building_ = false;
    for (size_t i = 0; i < buildQueue_.size(); ++i) {
        GameObject* o = buildQueue_[i].get();
        if (!o) continue;
        o->building_ = false;
        Wake(*o);
    }
    buildQueue_.clear();
}

void World::Wake(GameObject& o) {
    RefreshHierarchy(o);
    for (size_t i = 0; i < o.components_.size(); ++i) SyncComponent(*o.components_[i]);
}

void World::RefreshHierarchy(GameObject& o) {
    const GameObject* p = o.transform_.parent_;
    bool active =
        !o.isTemplate_ && o.activeSelf_ && (!p || p->activeInHierarchy_) && !o.destroyPending_;
    if (active == o.activeInHierarchy_ && !active) {
        // Nothing changes below an object that stays inactive.
        return;
    }
    bool changed = active != o.activeInHierarchy_;
    o.activeInHierarchy_ = active;
    if (changed && !o.building_) {
        if (!active) {
            // Routines end with their object's activity.
            for (auto& c : o.components_) StopRoutinesOf(*c);
        }
        for (size_t i = 0; i < o.components_.size(); ++i) SyncComponent(*o.components_[i]);
    }
    // Children are visited by index: a handler may add children.
    for (size_t i = 0; i < o.transform_.children_.size(); ++i)
        RefreshHierarchy(*o.transform_.children_[i]);
}

void World::SyncComponent(Component& c) {
    GameObject& o = *c.owner_;
    if (o.building_ || o.isTemplate_ || c.dead_) return;
    if (o.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    bool want = o.activeInHierarchy_ && c.enabled_ && !o.destroyPending_ && !c.dead_;
    if (want && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        c.OnEnable();
        if (c.enabledCalled_) Enroll(c);
    } else if (!want && c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.SetTicking(false);
        ticksDirty_ = true;
        c.OnDisable();
    }
}

void World::Enroll(Component& c) {
    if (!c.started_) {
        if (!c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(Ref<Component>(&c));
        }
        return;
    }
    const TypeInfo& t = c.GetType();
    if (!t.hasUpdate && !t.hasLateUpdate && !t.hasFixedUpdate) return;
    c.SetTicking(true);
    if (!c.listed_) {
        c.listed_ = true;
        tickAdds_.push_back(&c);
    }
}

void World::SetObjectActive(GameObject& o, bool on) {
    if (o.activeSelf_ == on) return;
    o.activeSelf_ = on;
    if (!on) ++switchOffs_;
    RefreshHierarchy(o);
}

void World::DetachRoot(GameObject& o) {
    std::erase(roots_, &o);
    std::erase(templates_, &o);
}

void World::AttachRoot(GameObject& o) {
    if (o.isTemplate_)
        templates_.push_back(&o);
    else
        roots_.push_back(&o);
}

void World::SetComponentEnabled(Component& c, bool on) {
    if (c.enabled_ == on) return;
    c.enabled_ = on;
    SyncComponent(c);
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject& o) {
    if (o.destroyPending_) return;
    o.destroyPending_ = true;
    // A doomed object gets no more ticks or starts this frame.
    std::function<void(GameObject&)> mark = [&](GameObject& g) {
        for (auto& c : g.components_) c->SetTicking(false);
        for (auto* ch : g.transform_.children_) mark(*ch);
    };
    mark(o);
    ticksDirty_ = true;
    destroyQueue_.push_back(ObjectRef(o));
}

void World::Destroy(Component& c) {
    if (c.dead_) return;
    c.SetTicking(false);
    ticksDirty_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(&c));
}

void World::Kill(GameObject& o) {
    // Disable first, then destroy, children before parents' handlers finish.
    o.destroyPending_ = true;
    ++kills_;
    for (size_t i = 0; i < o.transform_.children_.size(); ++i) Kill(*o.transform_.children_[i]);
    for (auto& c : o.components_) {
        StopRoutinesOf(*c);
        CancelCalls(*c, nullptr);
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->SetTicking(false);
            c->OnDisable();
        }
    }
    for (auto& c : o.components_) {
        if (c->dead_) continue;
        c->dead_ = true;
        if (c->awoken_) c->OnDestroy();
        compSlots_[c->slot_] = {0, nullptr};
        compFree_.push_back(c->slot_);
    }
    o.activeInHierarchy_ = false;
    objSlots_[o.slot_] = {0, nullptr};
    objFree_.push_back(o.slot_);
}

void World::Free(GameObject* o) {
    for (auto* ch : o->transform_.children_) Free(ch);
    o->transform_.children_.clear();
    --liveObjects_;
    if (o->transform_.queued_) std::erase(moved_, &o->transform_);
    delete o;
}

void World::FlushDestroys() {
    bool any = false;
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        any = true;
        // Swapped, not moved: both lists keep their room for the next frame.
        auto& comps = compFlush_;
        comps.clear();
        comps.swap(componentDestroyQueue_);
        for (auto& r : comps) {
            Component* c = r.get();
            if (!c) continue;
            StopRoutinesOf(*c);
            CancelCalls(*c, nullptr);
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->OnDisable();
            }
            c->dead_ = true;
            if (c->awoken_) c->OnDestroy();
            compSlots_[c->slot_] = {0, nullptr};
            compFree_.push_back(c->slot_);
            ticksDirty_ = true;
            sweepOwners_.push_back(ObjectRef(c->owner_));
        }
        comps.clear();
        auto& objs = objFlush_;
        objs.clear();
        objs.swap(destroyQueue_);
        for (auto& r : objs) {
            GameObject* o = r.get();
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
        objs.clear();
    }
    if (!any && !ticksDirty_) return;
    CompactTicks();
    for (auto* o : freeList_) Free(o);
    freeList_.clear();
    // Components destroyed on their own are released here.
    for (auto& r : sweepOwners_)
        if (GameObject* g = r.get())
            std::erase_if(g->components_,
                          [](const std::unique_ptr<Component>& c) { return c->dead_; });
    sweepOwners_.clear();
}

void World::FlushPendingDestroys() {
    if (!inFrame_) FlushDestroys();
}

void World::CompactTicks() {
    if (!ticksDirty_) return;
    auto compact = [](std::vector<TickEntry>& list) {
        std::erase_if(list, [](const TickEntry& e) {
            if (e.c->ticking_) return false;
            e.c->listed_ = false;
            return true;
        });
    };
    compact(updates_);
    compact(lateUpdates_);
    compact(fixedUpdates_);
    std::erase_if(tickAdds_, [](Component* c) {
        if (c->ticking_) return false;
        c->listed_ = false;
        return true;
    });
    ticksDirty_ = false;
}

// ---------------------------------------------------------------- finds

bool World::SkipForFind(const GameObject& o, bool includeInactive) const {
    if (o.isTemplate_ || o.destroyPending_) return true;
    return !includeInactive && !o.activeInHierarchy_;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeTemplates) const {
    Traverse(
        [&](GameObject& o) {
            if (!o.destroyPending_) fn(o);
        },
        includeTemplates);
}

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
    Traverse(
        [&](GameObject& o) {
            if (!found && !SkipForFind(o, false) && o.name == name) found = &o;
        },
        false);
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    Traverse(
        [&](GameObject& o) {
            if (!found && !SkipForFind(o, false) && o.tag == tag) found = &o;
        },
        false);
    return found;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    Traverse(
        [&](GameObject& o) {
            if (!SkipForFind(o, false) && o.tag == tag) out.push_back(&o);
        },
        false);
}

int World::CountWithTag(std::string_view tag) const {
    int n = 0;
    Traverse(
        [&](GameObject& o) {
            if (!SkipForFind(o, false) && o.tag == tag) ++n;
        },
        false);
    return n;
}

Component* World::FindComponentByType(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    Traverse(
        [&](GameObject& o) {
            if (found || SkipForFind(o, includeInactive)) return;
            for (auto& c : o.components_)
                if (!c->dead_ && c->GetType().IsA(type)) {
                    found = c.get();
                    return;
                }
        },
        false);
    return found;
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
    for (auto& s : scenes_)
        if (s.index == buildIndex) {
            s = {buildIndex, std::move(name), std::move(build)};
            return;
        }
    scenes_.push_back({buildIndex, std::move(name), std::move(build)});
}

const std::string& World::activeSceneName() const {
    static const std::string none;
    for (auto& s : scenes_)
        if (s.index == activeScene_) return s.name;
    return none;
}

void World::LoadScene(int buildIndex) {
    bool known = std::any_of(scenes_.begin(), scenes_.end(),
                             [&](const Scene& s) { return s.index == buildIndex; });
    if (!known) {
        Log::Error("scene " + std::to_string(buildIndex) + " is not registered; load ignored");
        return;
    }
    // Never at once: the caller is usually a component of the scene that goes.
    pendingScene_ = buildIndex;
}

void World::LoadSceneNow(int buildIndex) {
    bool known = std::any_of(scenes_.begin(), scenes_.end(),
                             [&](const Scene& s) { return s.index == buildIndex; });
    if (!known) {
        Log::Error("scene " + std::to_string(buildIndex) + " is not registered; load ignored");
        return;
    }
    pendingScene_ = -1;
    DoLoadScene(buildIndex);
}

void World::ShiftOrigin(Vec3 by) {
    if (inFrame_) {
        pendingShift_ += by;
        shiftPending_ = true;
        return;
    }
    ApplyOriginShift(by);
}

void World::ApplyOriginShift(Vec3 by) {
    if (by == Vec3::zero()) return;
    for (size_t i = 0; i < roots_.size(); ++i) {
        Transform& t = roots_[i]->transform();
        t.SetLocalPosition(t.localPosition() - by);
    }
    Traverse(
        [&](GameObject& o) {
            for (size_t k = 0; k < o.components().size(); ++k) {
                Component& c = *o.components()[k];
                if (!c.dead_) c.OnOriginShift(by);
            }
        },
        false);
    for (auto& s : systems_) s->OriginShifted(by);
    origin_.x += by.x;
    origin_.y += by.y;
    origin_.z += by.z;
    ++originShifts_;
}

void World::DoLoadScene(int buildIndex) {
    // A new scene is built at a zero origin; what survives the load moves
    // back with it.
    shiftPending_ = false;
    pendingShift_ = Vec3::zero();
    ApplyOriginShift({static_cast<float>(-origin_.x), static_cast<float>(-origin_.y),
                      static_cast<float>(-origin_.z)});
    origin_ = {};
    std::vector<GameObject*> doomed;
    for (auto* r : roots_)
        if (!r->persistent_) doomed.push_back(r);
    for (auto* r : doomed) Destroy(*r);
    FlushDestroys();
    const Scene* scene = nullptr;
    for (auto& s : scenes_)
        if (s.index == buildIndex) scene = &s;
    activeScene_ = buildIndex;
    BuildScope scope(*this);
    SceneBuilder build = scene->build;
    build(*this);
}

// ---------------------------------------------------------------- frame

void World::MergeTicks() {
    if (tickAdds_.empty()) return;
    auto less = [](const TickEntry& a, const TickEntry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    };
    // The lists stay sorted: the few new entries are sorted and merged in
    // from the back, in place.
    auto merge = [&](std::vector<TickEntry>& list, bool TypeInfo::*has) {
        mergeScratch_.clear();
        for (Component* c : tickAdds_)
            if (c->ticking_) {
                const TypeInfo& t = c->GetType();
                if (t.*has) mergeScratch_.push_back({t.executionOrder, c->seq_, c});
            }
        if (mergeScratch_.empty()) return;
        std::sort(mergeScratch_.begin(), mergeScratch_.end(), less);
        size_t i = list.size(), j = mergeScratch_.size();
        list.resize(i + j);
        for (size_t k = list.size(); j > 0;) {
            if (i > 0 && less(mergeScratch_[j - 1], list[i - 1]))
                list[--k] = list[--i];
            else
                list[--k] = mergeScratch_[--j];
        }
    };
    merge(updates_, &TypeInfo::hasUpdate);
    merge(lateUpdates_, &TypeInfo::hasLateUpdate);
    merge(fixedUpdates_, &TypeInfo::hasFixedUpdate);
    for (Component* c : tickAdds_)
        if (!c->ticking_) c->listed_ = false;
    tickAdds_.clear();
}

void World::RunStarts() {
    while (!startQueue_.empty()) {
        startBatch_.swap(startQueue_);
        startQueue_.clear();
        std::sort(startBatch_.begin(), startBatch_.end(),
                  [](const Ref<Component>& a, const Ref<Component>& b) {
                      Component* x = a.get();
                      Component* y = b.get();
                      if (!x || !y) return x != nullptr && y == nullptr;
                      int ox = x->GetType().executionOrder, oy = y->GetType().executionOrder;
                      return ox != oy ? ox < oy : x->seq_ < y->seq_;
                  });
        for (auto& r : startBatch_) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enabledCalled_ || c->owner_->destroyPending_) continue;
            c->started_ = true;
            c->Start();
            if (c->enabledCalled_ && !c->owner_->destroyPending_) Enroll(*c);
        }
        startBatch_.clear();
    }
}

void World::Dispatch(std::vector<TickEntry>& list, void (Component::*fn)()) {
    // Entries added meanwhile wait in tickAdds_; removals only clear ticking_.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].c;
        if (c->runs_) (c->*fn)();
    }
}

void World::Step(float unscaledDt) {
    inFrame_ = true;
    if (unscaledDt < 0) unscaledDt = 0;
    float clamped = std::min(unscaledDt, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = unscaledDt;
    time_.unscaledTime += unscaledDt;
    time_.deltaTime = clamped * time_.timeScale;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    DeliverMessages();
    if (!focusChanges_.empty()) {
        std::vector<bool> changes;
        changes.swap(focusChanges_);
        for (bool f : changes) DeliverFocus(f);
    }
    RunStarts();
    MergeTicks();

    // Fixed steps on scaled time.
    time_.fixedAccumulator += time_.deltaTime;
    float frameDelta = time_.deltaTime;
    while (time_.fixedAccumulator >= time_.fixedDeltaTime) {
        time_.fixedAccumulator -= time_.fixedDeltaTime;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        Dispatch(fixedUpdates_, &Component::FixedUpdate);
        for (auto& s : systems_) s->FixedStep(time_.fixedDeltaTime);
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
        RunStarts();
        MergeTicks();
    }

    Dispatch(updates_, &Component::Update);
    RunDelayedCalls();
    RunRoutines();
    MergeTicks();
    Dispatch(lateUpdates_, &Component::LateUpdate);
    for (auto& s : systems_) s->PostLateUpdate();

    inFrame_ = false;
    FlushDestroys();
    if (shiftPending_) {
        shiftPending_ = false;
        ApplyOriginShift(pendingShift_);
        pendingShift_ = Vec3::zero();
    }
    if (pendingScene_ >= 0) {
        int s = pendingScene_;
        pendingScene_ = -1;
        DoLoadScene(s);
    }
    input_.EndFrame();
}

// ---------------------------------------------------------------- delayed calls

namespace {
bool Later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

void World::ScheduleCall(Component& c, const MethodKey& key, double delay, double rate) {
    const MethodInfo* m = c.GetType().FindMethod(key.invoke);
    if (!m) {
        Log::Error("delayed call: " + c.GetType().name + " has no registered operation " +
                   std::string(key.member));
        return;
    }
    if (m->arg != ArgKind::None) {
        Log::Error("delayed call: " + c.GetType().name + "." + m->name + " takes an argument");
        return;
    }
    calls_.push_back({time_.time + std::max(0.0, delay), nextSeq_++, rate, c.slot_, c.serial_, m});
    ++c.pendingCalls_;
    std::push_heap(calls_.begin(), calls_.end(), [](auto& a, auto& b) { return Later(a, b); });
}

void World::CancelCalls(const Component& c, Invoker invoke) {
    auto mine = [&](const DelayedCall& d) {
        return d.method && d.compIndex == c.slot_ && d.compSerial == c.serial_;
    };
    uint32_t left = c.pendingCalls_;
    for (size_t i = 0; left > 0 && i < calls_.size(); ++i) {
        DelayedCall& d = calls_[i];
        if (!mine(d)) continue;
        --left;
        if (invoke && d.method->invoke != invoke) continue;
        d.method = nullptr;
        --c.pendingCalls_;
        ++cancelledCalls_;
    }
    for (size_t i = batchPos_ + 1; i < callBatch_.size(); ++i) {
        DelayedCall& d = callBatch_[i];
        if (mine(d) && (!invoke || d.method->invoke == invoke)) d.method = nullptr;
    }
}

bool World::HasCalls(const Component& c, Invoker invoke) const {
    uint32_t left = c.pendingCalls_;
    for (size_t i = 0; left > 0 && i < calls_.size(); ++i) {
        const DelayedCall& d = calls_[i];
        if (!d.method || d.compIndex != c.slot_ || d.compSerial != c.serial_) continue;
        --left;
        if (!invoke || d.method->invoke == invoke) return true;
    }
    return false;
}

size_t World::pendingCallCount() const {
    return calls_.size() - cancelledCalls_;
}

void World::RunDelayedCalls() {
    auto later = [](auto& a, auto& b) { return Later(a, b); };
    // Take everything due now first, so that a call scheduled by a call runs
    // no earlier than the next frame.
    while (!calls_.empty() && calls_.front().due <= time_.time) {
        std::pop_heap(calls_.begin(), calls_.end(), later);
        DelayedCall d = calls_.back();
        calls_.pop_back();
        if (!d.method) {
            --cancelledCalls_;
            continue;
        }
        callBatch_.push_back(d);
        if (d.rate <= 0) {
            if (Component* c = ResolveComponent(d.compIndex, d.compSerial)) --c->pendingCalls_;
        } else {
            DelayedCall next = d;
            next.due = d.due + d.rate;
            // A rate below the frame time still runs once per frame at most.
            if (next.due <= time_.time) next.due = time_.time + d.rate;
            calls_.push_back(next);
            std::push_heap(calls_.begin(), calls_.end(), later);
        }
    }
    for (batchPos_ = 0; batchPos_ < callBatch_.size(); ++batchPos_) {
        DelayedCall& d = callBatch_[batchPos_];
        if (!d.method) continue;  // cancelled by an earlier call of this batch
        Component* c = ResolveComponent(d.compIndex, d.compSerial);
        if (!c || c->dead_) continue;
        std::string error;
        if (!d.method->invoke(*c, CallArg{}, &error)) Log::Error(error);
    }
    callBatch_.clear();
    batchPos_ = 0;
    // Drop cancelled entries now and then so the heap does not fill up.
    if (calls_.size() > 64 && cancelledCalls_ * 2 > calls_.size()) {
        std::erase_if(calls_, [](auto& d) { return d.method == nullptr; });
        cancelledCalls_ = 0;
        std::make_heap(calls_.begin(), calls_.end(), later);
    }
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& c, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return 0;
    if (!c.owner_->activeInHierarchy_ || c.dead_) {
        // Like starting on an inactive object: it never runs.
        Log::Error("routine not started: " + c.owner_->name + " is inactive");
        h.destroy();
        return 0;
    }
    RoutineSlot s;
    s.h = h;
    s.compIndex = c.slot_;
    s.compSerial = c.serial_;
    s.id = nextRoutineId_++;
    routines_.push_back(s);
    size_t index = routines_.size() - 1;
    RoutineId id = s.id;
    // Runs at once up to its first wait.
    routines_[index].running = true;
    h.resume();
    // The vector may have grown meanwhile; find the slot again by id.
    for (auto& slot : routines_)
        if (slot.id == id) {
            slot.running = false;
            if (slot.stop || slot.h.done()) {
                slot.h.destroy();
                slot.h = {};
                return id;
            }
            ArmRoutine(slot);
            break;
        }
    return id;
}

void World::ArmRoutine(RoutineSlot& s) {
    s.wait = s.h.promise().wait;
    s.h.promise().wait = {};
    switch (s.wait.kind) {
        case WaitKind::Seconds:
            s.resumeAt = time_.time + s.wait.seconds;
            break;
        case WaitKind::RealtimeSeconds:
            s.resumeAt = time_.unscaledTime + s.wait.seconds;
            break;
        default:
            break;
    }
    // Nothing resumes in the frame it suspended in.
    s.resumeFrame = time_.frameCount + 1;
}

void World::RunRoutines() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot* s = &routines_[i];
        if (!s->h || s->stop) continue;
        if (time_.frameCount < s->resumeFrame) continue;
        if (s->wait.kind == WaitKind::Seconds && time_.time < s->resumeAt) continue;
        if (s->wait.kind == WaitKind::RealtimeSeconds && time_.unscaledTime < s->resumeAt) continue;
        s->running = true;
        Routine::Handle h = s->h;
        h.resume();
        s = &routines_[i];  // the vector may have grown
        s->running = false;
        if (s->stop || h.done()) {
            h.destroy();
            s->h = {};
        } else {
            ArmRoutine(*s);
        }
    }
    std::erase_if(routines_, [](const RoutineSlot& s) {
        if (s.h && s.stop && !s.running) Routine::Handle(s.h).destroy();
        return !s.h || s.stop;
    });
}

void World::StopRoutine(RoutineId id) {
    for (auto& s : routines_)
        if (s.id == id && s.h) {
            s.stop = true;
            if (!s.running) {
                s.h.destroy();
                s.h = {};
            }
        }
}

void World::StopRoutinesOf(const Component& c) {
    for (auto& s : routines_)
        if (s.h && s.compIndex == c.slot_ && s.compSerial == c.serial_) {
            s.stop = true;
            if (!s.running) {
                s.h.destroy();
                s.h = {};
            }
        }
}

size_t World::routineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const RoutineSlot& s) { return s.h && !s.stop; }));
}

// ---------------------------------------------------------------- focus

void World::SetApplicationFocus(bool hasFocus) {
    if (inFrame_) {
        focusChanges_.push_back(hasFocus);
        return;
    }
    DeliverFocus(hasFocus);
}

void World::DeliverFocus(bool hasFocus) {
    focused_ = hasFocus;
    std::vector<Ref<Component>> listeners;
    Traverse(
        [&](GameObject& o) {
            if (o.destroyPending_ || !o.activeInHierarchy_) return;
            for (auto& c : o.components_)
                if (!c->dead_ && c->enabledCalled_) listeners.emplace_back(c.get());
        },
        false);
    // References: a handler may destroy what would hear next.
    for (auto& r : listeners)
        if (Component* c = r.get(); c && c->enabledCalled_) c->OnApplicationFocus(hasFocus);
    // In the background the game may be ended without a word: the saves go whole into
    // their file, what the listeners just wrote too.
    if (!hasFocus && services_.prefs) services_.prefs->Settle();
}

// ---------------------------------------------------------------- messages

void World::PostMessageKey(std::string objectName, const MethodKey& key, std::string text) {
    const MethodInfo* m = nullptr;
    if (!TypeInfo::Owner(key.invoke, &m)) {
        Log::Error("message " + std::string(key.member) + ": no type registered it; dropped");
        return;
    }
    messages_.push_back({std::move(objectName), m->name, std::move(text), key.invoke});
}

bool World::PostMessage(std::string objectName, std::string method, std::string text) {
    if (!TypeInfo::AnyHasMethod(method)) {
        Log::Error("message " + method + " for '" + objectName +
                   "': no component has an operation of that name; dropped");
        return false;
    }
    messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
    return true;
}

void World::DeliverMessages() {
    if (services_.host) {
        const std::size_t dropped = services_.host->inbox().TakeAll(hostMessages_);
        // Said once while the host sends faster than the inbox takes.
        if (dropped > 0 && !inboxFull_)
            Log::Error("host messages: the inbox was full (" +
                       std::to_string(hostMessages_.size()) + " waiting); " +
                       std::to_string(dropped) + " more were dropped, and more may be");
        inboxFull_ = dropped > 0;
        for (HostMessage& m : hostMessages_)
            PostMessage(std::move(m.object), std::move(m.method), std::move(m.text));
        hostMessages_.clear();
    }
    while (!messages_.empty()) {
        Message m = std::move(messages_.front());
        messages_.pop_front();
        GameObject* o = Find(m.object);
        if (!o) {
            Log::Error("message " + m.method + " for missing object '" + m.object + "' dropped");
            continue;
        }
        bool handled = m.invoke ? SendMessage(*o, m.invoke, CallArg{m.text})
                                : SendMessage(*o, m.method, CallArg{m.text});
        if (!handled) Log::Error("message " + m.method + " not handled by '" + m.object + "'");
    }
}

bool World::SendMessage(GameObject& o, std::string_view method, const CallArg& arg) {
    bool handled = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.dead_) continue;
        const MethodInfo* m = c.GetType().FindMethod(method);
        if (!m) continue;
        handled = true;
        std::string error;
        if (!m->invoke(c, arg, &error)) Log::Error(error);
    }
    return handled;
}

bool World::SendMessage(GameObject& o, Invoker invoke, const CallArg& arg) {
    bool handled = false;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.dead_) continue;
        const MethodInfo* m = c.GetType().FindMethod(invoke);
        if (!m) continue;
        handled = true;
        std::string error;
        if (!m->invoke(c, arg, &error)) Log::Error(error);
    }
    return handled;
}

bool World::CallMethod(Component& c, std::string_view method, const CallArg& arg,
                       std::string* error) {
    const MethodInfo* m = c.GetType().FindMethod(method);
    if (!m) {
        if (error) *error = c.GetType().name + " has no operation '" + std::string(method) + "'";
        return false;
    }
    return CallMethod(c, *m, arg, error);
}

bool World::CallMethod(Component& c, const MethodKey& key, const CallArg& arg, std::string* error) {
    const MethodInfo* m = c.GetType().FindMethod(key.invoke);
    if (!m) {
        if (error)
            *error = c.GetType().name + " has no registered operation " + std::string(key.member);
        return false;
    }
    return CallMethod(c, *m, arg, error);
}

bool World::CallMethod(Component& c, const MethodInfo& m, const CallArg& arg, std::string* error) {
    if (m.arg == ArgKind::None && !std::holds_alternative<std::monostate>(arg)) {
        if (error) *error = c.GetType().name + "." + m.name + " takes no argument";
        return false;
    }
    if (m.arg != ArgKind::None && std::holds_alternative<std::monostate>(arg)) {
        if (error) *error = c.GetType().name + "." + m.name + " needs an argument";
        return false;
    }
    std::string err;
    if (!m.invoke(c, arg, &err)) {
        if (error) *error = c.GetType().name + "." + m.name + ": " + err;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- facades

float Time::deltaTime() {
    return g_current ? g_current->time().deltaTime : 0;
}
float Time::unscaledDeltaTime() {
    return g_current ? g_current->time().unscaledDeltaTime : 0;
}
float Time::time() {
    return g_current ? static_cast<float>(g_current->time().time) : 0;
}
double Time::timeAsDouble() {
    return g_current ? g_current->time().time : 0;
}
float Time::unscaledTime() {
    return g_current ? static_cast<float>(g_current->time().unscaledTime) : 0;
}
float Time::timeScale() {
    return g_current ? g_current->time().timeScale : 1;
}
void Time::SetTimeScale(float s) {
    if (g_current) g_current->SetTimeScale(s);
}
float Time::fixedDeltaTime() {
    return g_current ? g_current->time().fixedDeltaTime : 0.02f;
}
int64_t Time::frameCount() {
    return g_current ? g_current->time().frameCount : 0;
}

void Application::Quit() {
    if (g_current) g_current->RequestQuit();
}
bool Application::quitRequested() {
    return g_current && g_current->quitRequested();
}

void SceneManager::LoadScene(int buildIndex) {
    if (g_current) g_current->LoadScene(buildIndex);
}
int SceneManager::activeSceneIndex() {
    return g_current ? g_current->activeSceneIndex() : -1;
}
const std::string& SceneManager::activeSceneName() {
    static const std::string none;
    return g_current ? g_current->activeSceneName() : none;
}

GameObject* FindWithTag(std::string_view tag) {
    return g_current ? g_current->FindWithTag(tag) : nullptr;
}
int CountWithTag(std::string_view tag) {
    return g_current ? g_current->CountWithTag(tag) : 0;
}
void Destroy(GameObject& o) {
    o.world().Destroy(o);
}
void DontDestroyOnLoad(GameObject& o) {
    o.world().DontDestroyOnLoad(o);
}

}  // namespace eng
