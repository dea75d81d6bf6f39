#pragma once
// The world: every scene object, the frame loop, scenes, time, delayed calls,
// routines and the services (preference store, clock, host) the game reads.
// It is the one face the game and the platforms see; the work is done by its
// parts, one job each: the object store, the tick lists, the delayed calls,
// the routine scheduler, the message queue, the scene loader and frame time.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/DelayedCalls.h"
#include "engine/core/FrameTime.h"
#include "engine/core/HostBridge.h"
#include "engine/core/Input.h"
#include "engine/core/MessageQueue.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectStore.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/TickLists.h"

namespace eng {

class PrefStore;
class DeviceClock;
class World;

namespace detail {
extern World* g_world;  // the current world
}  // namespace detail

// Hooks for engine systems (physics, animation, rendering) into the frame.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(float dt) { (void)dt; }
    virtual void PostLateUpdate() {}
    // Every object moved by -by (World::ShiftOrigin).
    virtual void OriginShifted(Vec3 by) { (void)by; }
    // The application lost or regained focus, before any component hears of it.
    virtual void FocusChanged(bool hasFocus) { (void)hasFocus; }
};

// Where the world's coordinates start, in double precision: a position the
// game sees as p is origin + p along the whole run.
struct WorldOrigin {
    double x = 0, y = 0, z = 0;
};

struct Services {
    PrefStore* prefs = nullptr;
    DeviceClock* clock = nullptr;
    HostBridge* host = nullptr;
};

class World {
  public:
    using SceneBuilder = SceneLoader::Builder;

    explicit World(Services services);
    ~World();  // tears down without lifecycle calls, as a process end would
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world components see through the static facades (Time, Input, ...).
    static World* Current() { return detail::g_world; }

    Services& services() { return services_; }
    TimeState& time() { return time_; }
    InputState& input() { return input_; }

    // Objects.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr) {
        return objects_.Create(std::move(name), parent);
    }
    // A template: an object tree outside the scene, never ticked or found,
    // kept across scene loads, cloned by Instantiate.
    GameObject& CreateTemplate(std::string name) {
        return objects_.CreateTemplate(std::move(name));
    }
    GameObject* FindTemplate(std::string_view name) const { return objects_.FindTemplate(name); }
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr) {
        return objects_.Instantiate(original, parent);
    }
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation) {
        return objects_.Instantiate(original, position, rotation);
    }
    void Destroy(GameObject& o) { objects_.Destroy(o); }  // at the end of the frame
    void Destroy(Component& c) { objects_.Destroy(c); }
    void DontDestroyOnLoad(GameObject& o) { objects_.DontDestroyOnLoad(o); }
    bool IsPersistent(const GameObject& o) const { return o.persistent_; }

    // Finds skip templates; the plain forms see active objects only.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    int CountWithTag(std::string_view tag) const;
    template <class F>
    void ForEachActiveWithTag(std::string_view tag, F&& fn) const {
        objects_.Traverse(
            [&](GameObject& o) {
                if (!SkipForFind(o, false) && o.tag == tag) fn(o);
            },
            false);
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    Component* FindComponentByType(const TypeInfo& type, bool includeInactive) const;
    // Every live scene object, depth first from the roots in creation order;
    // then every template's tree when asked.
    void ForEachObject(const std::function<void(GameObject&)>& fn,
                       bool includeTemplates = false) const;
    size_t objectCount() const { return objects_.liveCount(); }
    // Objects destroyed so far: a pointer kept to an object stays good while
    // this does not change.
    uint64_t killCount() const { return objects_.kills(); }
    // Objects switched off so far (SetActive(false) on an active one): an
    // object seen active stays so while this does not change.
    uint64_t switchOffCount() const { return objects_.switchOffs(); }
    // The root objects in scene order.
    const std::vector<GameObject*>& roots() const { return objects_.roots(); }
    // Changes when an object moves in the scene order (a re-parent, a sibling
    // move); creating and destroying objects keep everyone else's order.
    uint64_t hierarchyVersion() const { return objects_.hierarchyVersion(); }
    void NoteReordered() { objects_.NoteReordered(); }

    // Scenes.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
        scenes_.Register(buildIndex, std::move(name), std::move(build));
    }
    // Loads at the end of the current (or next) frame.
    void LoadScene(int buildIndex) {
        // Never at once: the caller is usually a component of the scene that goes.
        scenes_.Request(buildIndex);
    }
    // Loads at once; for the app's first load, never from a component.
    void LoadSceneNow(int buildIndex);
    // Runs pending destructions now when no frame is running (tests, tools).
    void FlushPendingDestroys() {
        if (!inFrame_) objects_.Flush();
    }
    int activeSceneIndex() const { return scenes_.active(); }
    const std::string& activeSceneName() const { return scenes_.activeName(); }

    // One frame of `unscaledDt` seconds.
    void Step(float unscaledDt);
    // Focus lost or regained: every live, enabled component hears of it at
    // once (at the start of the next frame when a frame is running).
    void SetApplicationFocus(bool hasFocus);
    bool applicationFocused() const { return focused_; }
    // The game asks to leave. Every front end reads it after a frame: the
    // desktop closes, a phone host finishes its activity, a script reports it.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Floating origin. Floats lose precision far from zero, so the game moves
    // the origin with the action: every scene object moves by -by (with the
    // camera, particles and physics), invisibly, and origin() grows by `by`.
    // Asked for during a frame, it happens at the frame's end, when no
    // handler is half-way; outside a frame, at once. A scene load starts
    // again at a zero origin.
    void ShiftOrigin(Vec3 by);
    const WorldOrigin& origin() const { return origin_; }
    // How many shifts have happened; a renderer notes its particles moved.
    uint64_t originShifts() const { return originShifts_; }
    void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }

    // A text message for the named object, delivered at the start of the next
    // frame to every component of it that registered the operation. The name
    // form is for names from outside (a host): one that no type registered is
    // an error line at once. On the game thread only: a host on threads of its
    // own posts to its inbox (HostBridge::inbox), which the frame drains here.
    template <auto M>
    void PostMessage(std::string objectName, std::string text) {
        PostMessageKey(std::move(objectName), MethodKeyOf<M>(), std::move(text));
    }
    void PostMessageKey(std::string objectName, const MethodKey& key, std::string text) {
        messages_.PostKey(std::move(objectName), key, std::move(text));
    }
    bool PostMessage(std::string objectName, std::string method, std::string text) {
        return messages_.Post(std::move(objectName), std::move(method), std::move(text), false);
    }
    // A message from the host application: it reaches only operations
    // registered as the host's (ENG_HOST_METHOD); any other is an error line.
    bool PostHostMessage(std::string objectName, std::string method, std::string text) {
        return messages_.Post(std::move(objectName), std::move(method), std::move(text), true);
    }
    // Calls the operation on every component of `o` that registered it (as
    // the host's, with `host`); false when none did.
    bool SendMessage(GameObject& o, std::string_view method, const CallArg& arg,
                     bool host = false) {
        return MessageQueue::Send(o, {method, nullptr, host}, arg);
    }
    bool SendMessage(GameObject& o, Invoker invoke, const CallArg& arg) {
        return MessageQueue::Send(o, {{}, invoke, false}, arg);
    }
    // Calls a registered operation; errors (unknown name, bad argument) are returned.
    // The name form is for names from outside (a script line).
    bool CallMethod(Component& c, std::string_view method, const CallArg& arg, std::string* error) {
        return MessageQueue::Call(c, method, arg, error);
    }
    bool CallMethod(Component& c, const MethodKey& key, const CallArg& arg, std::string* error) {
        return MessageQueue::Call(c, key, arg, error);
    }
    bool CallMethod(Component& c, const MethodInfo& m, const CallArg& arg, std::string* error) {
        return MessageQueue::Call(c, m, arg, error);
    }

    // The world owns its systems; they go after its objects.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        systems_.push_back(std::move(s));
        return ref;
    }
    // Found once per type, then kept: components ask on every switch on/off.
    template <class T>
    T* GetSystem() const {
        if constexpr (std::is_base_of_v<WorldSystem, T>) {
            const size_t id = SystemTypeId<T>();
            if (id < systemCache_.size() && systemCache_[id])
                return static_cast<T*>(systemCache_[id]);
            for (auto& s : systems_)
                if (auto* t = dynamic_cast<T*>(s.get())) {
                    CacheSystem(id, t);
                    return t;
                }
            return nullptr;
        } else {
            for (auto& s : systems_)
                if (auto* t = dynamic_cast<T*>(s.get())) return t;
            return nullptr;
        }
    }

    // Watched transforms (see Transform::Watch) that moved, or had a parent
    // move, since the last call; each once, with its placement read afresh.
    // `out` is reused as the next list's storage.
    void TakeMovedTransforms(std::vector<Transform*>& out) { objects_.TakeMoved(out); }

    // Objects created inside a build scope wake (Awake/OnEnable) together when
    // the outermost scope closes, so that every object of a scene exists before
    // the first creation handler runs.
    class BuildScope {
      public:
        explicit BuildScope(World& w) : scope_(w.objects_) {}

      private:
        ObjectStore::BuildScope scope_;
    };

    // Internals used by Component, GameObject and the references.
    GameObject* ResolveObject(uint32_t index, uint32_t serial) const {
        return objects_.ResolveObject(index, serial);
    }
    Component* ResolveComponent(uint32_t index, uint32_t serial) const {
        return objects_.ResolveComponent(index, serial);
    }
    void AttachComponent(GameObject& o, std::unique_ptr<Component> c) {
        objects_.Attach(o, std::move(c));
    }
    void SetObjectActive(GameObject& o, bool on) { objects_.SetActive(o, on); }
    void SetObjectActiveRefresh(GameObject& o) { objects_.Refresh(o); }
    void QueueMoved(Transform& t) { objects_.QueueMoved(t); }
    void DetachRoot(GameObject& o) { objects_.DetachRoot(o); }
    void AttachRoot(GameObject& o) { objects_.AttachRoot(o); }
    void SetComponentEnabled(Component& c, bool on) { objects_.SetEnabled(c, on); }
    void ScheduleCall(Component& c, const MethodKey& key, double delay, double rate) {
        calls_.Schedule(c, key, delay, rate);
    }
    // A null `invoke` stands for every operation of the component.
    void CancelCalls(const Component& c, Invoker invoke) { calls_.Cancel(c, invoke); }
    bool HasCalls(const Component& c, Invoker invoke) const { return calls_.Has(c, invoke); }
    RoutineId StartRoutine(Component& c, Routine r) { return routines_.Start(c, std::move(r)); }
    void StopRoutine(RoutineId id) { routines_.Stop(id); }
    void StopRoutinesOf(const Component& c) { routines_.StopOf(c); }
    size_t pendingCallCount() const { return calls_.pending(); }
    size_t routineCount() const { return routines_.count(); }

  private:
    void DoLoadScene(int buildIndex);
    void DeliverFocus(bool hasFocus);
    bool SkipForFind(const GameObject& o, bool includeInactive) const;
    void ApplyOriginShift(Vec3 by);

    Services services_;
    TimeState time_;
    InputState input_;
    // The parts, each with one job; the store ends objects through the others.
    TickLists ticks_;
    DelayedCalls calls_{time_, objects_};
    RoutineScheduler routines_{time_};
    ObjectStore objects_{*this, ticks_, calls_, routines_};
    MessageQueue messages_;
    SceneLoader scenes_;
    bool inFrame_ = false;

    WorldOrigin origin_;
    uint64_t originShifts_ = 0;
    Vec3 pendingShift_;
    bool shiftPending_ = false;

    bool focused_ = true;
    bool quitRequested_ = false;
    std::vector<bool> focusChanges_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    // GetSystem's finds by type id; never filled while the world is torn down.
    mutable std::vector<WorldSystem*> systemCache_;
    bool cacheSystems_ = true;
    template <class T>
    static size_t SystemTypeId() {
        static const size_t id = NextSystemTypeId();
        return id;
    }
    static size_t NextSystemTypeId();
    void CacheSystem(size_t id, WorldSystem* s) const;
    World* previous_ = nullptr;
};

template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    objects_.Traverse(
        [&](GameObject& o) {
            if (found || SkipForFind(o, includeInactive)) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->dead_) {
                    found = t;
                    return;
                }
        },
        false);
    return found;
}

template <class T>
void World::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    objects_.Traverse(
        [&](GameObject& o) {
            if (SkipForFind(o, includeInactive)) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->dead_) out.push_back(t);
        },
        false);
}

// Static facades over the current world, in the game's vocabulary (Time is
// with the frame time).
struct Application {
    // Asks the front end to end the game after this frame.
    static void Quit();
    static bool quitRequested();
};

struct SceneManager {
    static void LoadScene(int buildIndex);
    static int activeSceneIndex();
    static const std::string& activeSceneName();
};

// Short forms for the game's object operations on the current world.
GameObject* FindWithTag(std::string_view tag);
int CountWithTag(std::string_view tag);
void Destroy(GameObject& o);
void DontDestroyOnLoad(GameObject& o);
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    World* w = World::Current();
    return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}

}  // namespace eng
