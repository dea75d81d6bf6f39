/*
 * Runs one world: its frame, searches over its objects, its moving origin and its scene changes.
 * Step delivers messages and focus, then runs starts, fixed steps, updates, delayed calls,
 * routines and late updates, and only after these flushes the objects, applies a deferred origin
 * shift and loads a requested scene. While inFrame_ is set, origin shifts and focus changes are
 * put off. Worlds form a chain through previous_; the free functions at the end act on the current
 * world or on the object's own.
 */
#include "engine/core/World.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"

namespace eng {

namespace detail {
World* g_world = nullptr;
}  // namespace detail

World::World(Services services) : services_(services), previous_(detail::g_world) {
    detail::g_world = this;
    objects_.PublishSlots();
}

World::~World() {
    // Caching is turned off first, so a lookup during teardown cannot store a pointer to a system
    // about to go. Objects are cleared before the systems, since a component may still need one as
    // it leaves, such as the scene list it joined.
    cacheSystems_ = false;
    systemCache_.clear();
    routines_.Clear();
    objects_.Clear();
    systems_.clear();
    if (detail::g_world == this) {
        detail::g_world = previous_;
        if (previous_)
            previous_->objects_.PublishSlots();
        else
            detail::g_slots = {};
    } else {
        // Gone out of turn: the world made after it now falls back past it.
        for (World* w = detail::g_world; w; w = w->previous_)
            if (w->previous_ == this) {
                // With worlds A, B and C made in that order, destroying B makes C fall back to A.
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
    // Ids count up from 0 and serve as indexes here. Storing id 5 in a cache of size 2 grows it to
    // 6 and leaves slots 2 to 4 null.
    if (systemCache_.size() <= id) systemCache_.resize(id + 1, nullptr);
    systemCache_[id] = s;
}

// ---------------------------------------------------------------- finds

bool World::SkipForFind(const GameObject& o, bool includeInactive) const {
    // Templates and objects awaiting destruction stay hidden even when inactive ones are asked
    // for.
    if (o.isTemplate_ || o.destroyPending_) return true;
    return !includeInactive && !o.activeInHierarchy_;
}

void World::ForEachObject(const std::function<void(GameObject&)>& fn, bool includeTemplates) const {
    objects_.Traverse(
        [&](GameObject& o) {
            if (!o.destroyPending_) fn(o);
        },
        includeTemplates);
}

GameObject* World::Find(std::string_view name) const {
    GameObject* found = nullptr;
    objects_.Traverse(
        [&](GameObject& o) {
            // The callback does not end the walk, so testing found first keeps the earliest match
            // in traversal order and spares the later objects the name comparison.
            if (!found && !SkipForFind(o, false) && o.name == name) found = &o;
        },
        false);
    return found;
}

GameObject* World::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    objects_.Traverse(
        [&](GameObject& o) {
            if (!found && !SkipForFind(o, false) && o.tag == tag) found = &o;
        },
        false);
    return found;
}

void World::FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    ForEachActiveWithTag(tag, [&](GameObject& o) { out.push_back(&o); });
}

int World::CountWithTag(std::string_view tag) const {
    int n = 0;
    ForEachActiveWithTag(tag, [&](GameObject&) { ++n; });
    return n;
}

Component* World::FindComponentByType(const TypeInfo& type, bool includeInactive) const {
    Component* found = nullptr;
    objects_.Traverse(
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

// ---------------------------------------------------------------- scenes and origin

void World::LoadSceneNow(int buildIndex) {
    if (!scenes_.Known(buildIndex)) return;
    // Drops a load requested earlier, which would otherwise replace this scene at the end of the
    // frame. An unknown index returns above and leaves that request standing.
    scenes_.TakeRequest();
    DoLoadScene(buildIndex);
}

void World::DoLoadScene(int buildIndex) {
    // A new scene is built at a zero origin; what survives the load moves
    // back with it.
    shiftPending_ = false;
    pendingShift_ = Vec3::zero();
    ApplyOriginShift({static_cast<float>(-origin_.x), static_cast<float>(-origin_.y),
                      static_cast<float>(-origin_.z)});
    // Set to exactly zero, because the shift went through floats and may leave a small remainder
    // in the sum.
    origin_ = {};
    scenes_.Load(buildIndex, *this, objects_);
}

void World::ShiftOrigin(Vec3 by) {
    // Shifts asked for during a frame add up and are applied once after it, so positions do not
    // jump between two handlers of the same frame.
    if (inFrame_) {
        pendingShift_ += by;
        shiftPending_ = true;
        return;
    }
    ApplyOriginShift(by);
}

void World::ApplyOriginShift(Vec3 by) {
    if (by == Vec3::zero()) return;
    const std::vector<GameObject*>& roots = objects_.roots();
    for (size_t i = 0; i < roots.size(); ++i) {
        Transform& t = roots[i]->transform();
        // Only roots are moved; children follow through their local positions. With a shift of
        // 1000 on x, a root at 1005 goes to 5 while origin_ grows by 1000, so their sum stays the
        // same.
        t.SetLocalPosition(t.localPosition() - by);
    }
    objects_.Traverse(
        [&](GameObject& o) {
            // Indexed, with the size read again each time, so a handler that adds a component to
            // its object does not break the loop.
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

// ---------------------------------------------------------------- frame

void World::Step(float unscaledDt) {
    inFrame_ = true;
    time_.Advance(unscaledDt);

    messages_.Deliver(*this, services_.host);
    if (!focusChanges_.empty()) {
        std::vector<bool> changes;
        // Swapped out before delivery: inFrame_ is set, so a handler that reports another change
        // appends to focusChanges_, and that change waits for the next frame.
        changes.swap(focusChanges_);
        for (bool f : changes) DeliverFocus(f);
    }
    ticks_.RunStarts();
    ticks_.Merge();

    const float frameDelta = time_.deltaTime;
    time_.fixedAccumulator += frameDelta;
    while (time_.BeginFixedStep()) {
        ticks_.RunFixedUpdates();
        for (auto& s : systems_) s->FixedStep(time_.fixedDeltaTime);
        time_.EndFixedStep(frameDelta);
        // What a fixed step created gets its Start and its place in the lists before the next step
        // or the updates.
        ticks_.RunStarts();
        ticks_.Merge();
    }

    ticks_.RunUpdates();
    calls_.Run();
    routines_.Run();
    // A started component switched on during the updates still gets its LateUpdate this frame. One
    // that has not started waits for the next frame's RunStarts.
    ticks_.Merge();
    ticks_.RunLateUpdates();
    for (auto& s : systems_) s->PostLateUpdate();

    // Cleared before the work below, so an origin shift or focus change raised from there takes
    // effect at once.
    inFrame_ = false;
    objects_.Flush();
    if (shiftPending_) {
        shiftPending_ = false;
        ApplyOriginShift(pendingShift_);
        pendingShift_ = Vec3::zero();
    }
    // Index 0 is a valid scene; -1 means no request.
    if (int scene = scenes_.TakeRequest(); scene >= 0) DoLoadScene(scene);
    input_.EndFrame();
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
    for (auto& s : systems_) s->FocusChanged(hasFocus);
    std::vector<Ref<Component>> listeners;
    objects_.Traverse(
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

// ---------------------------------------------------------------- facades

void Application::Quit() {
    if (World* w = World::Current()) w->RequestQuit();
}
bool Application::quitRequested() {
    World* w = World::Current();
    return w && w->quitRequested();
}

void SceneManager::LoadScene(int buildIndex) {
    if (World* w = World::Current()) w->LoadScene(buildIndex);
}
int SceneManager::activeSceneIndex() {
    World* w = World::Current();
    return w ? w->activeSceneIndex() : -1;
}
const std::string& SceneManager::activeSceneName() {
    // Gives the returned reference something lasting to refer to when there is no current world.
    static const std::string none;
    World* w = World::Current();
    return w ? w->activeSceneName() : none;
}

GameObject* FindWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->FindWithTag(tag) : nullptr;
}
int CountWithTag(std::string_view tag) {
    World* w = World::Current();
    return w ? w->CountWithTag(tag) : 0;
}
// Goes through the object's own world, which need not be the current one.
void Destroy(GameObject& o) {
    o.world().Destroy(o);
}
void DontDestroyOnLoad(GameObject& o) {
    o.world().DontDestroyOnLoad(o);
}

}  // namespace eng
