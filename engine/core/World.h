#pragma once
// The world: every scene object, the frame loop, scenes, time, delayed calls,
// routines and the services (preference store, clock, host) the game reads.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/HostBridge.h"
#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class PrefStore;
class DeviceClock;

struct TimeState {
    double time = 0;  // scaled game time
    double unscaledTime = 0;
    float deltaTime = 0;  // scaled, clamped
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
    double fixedAccumulator = 0;
};

// Hooks for engine systems (physics, animation, rendering) into the frame.
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void FixedStep(float dt) { (void)dt; }
    virtual void PostLateUpdate() {}
    // Every object moved by -by (World::ShiftOrigin).
    virtual void OriginShifted(Vec3 by) { (void)by; }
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
    using SceneBuilder = std::function<void(World&)>;

    explicit World(Services services);
    ~World();  // tears down without lifecycle calls, as a process end would
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world components see through the static facades (Time, Input, ...).
    static World* Current();

    Services& services() { return services_; }
    TimeState& time() { return time_; }
    InputState& input() { return input_; }

    // Objects.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // A template: an object tree outside the scene, never ticked or found,
    // kept across scene loads, cloned by Instantiate.
    GameObject& CreateTemplate(std::string name);
    GameObject* FindTemplate(std::string_view name) const;
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation);
    void Destroy(GameObject& o);  // at the end of the frame
    void Destroy(Component& c);
    void DontDestroyOnLoad(GameObject& o);
    bool IsPersistent(const GameObject& o) const;

    // Finds skip templates; the plain forms see active objects only.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindGameObjectsWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    int CountWithTag(std::string_view tag) const;
    template <class F>
    void ForEachActiveWithTag(std::string_view tag, F&& fn) const {
        Traverse(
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
    size_t objectCount() const { return liveObjects_; }
    // Objects destroyed so far: a pointer kept to an object stays good while
    // this does not change.
    uint64_t killCount() const { return kills_; }
    // Objects switched off so far (SetActive(false) on an active one): an
    // object seen active stays so while this does not change.
    uint64_t switchOffCount() const { return switchOffs_; }
    // The root objects in scene order.
    const std::vector<GameObject*>& roots() const { return roots_; }
    // Changes when an object moves in the scene order (a re-parent, a sibling
    // move); creating and destroying objects keep everyone else's order.
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void NoteReordered() { ++hierarchyVersion_; }

    // Scenes.
    void RegisterScene(int buildIndex, std::string name, SceneBuilder build);
    // Loads at the end of the current (or next) frame.
    void LoadScene(int buildIndex);
    // Loads at once; for the app's first load, never from a component.
    void LoadSceneNow(int buildIndex);
    // Runs pending destructions now when no frame is running (tests, tools).
    void FlushPendingDestroys();
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const;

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
    void PostMessageKey(std::string objectName, const MethodKey& key, std::string text);
    bool PostMessage(std::string objectName, std::string method, std::string text);
    // Calls the operation on every component of `o` that registered it; false when none did.
    bool SendMessage(GameObject& o, std::string_view method, const CallArg& arg);
    bool SendMessage(GameObject& o, Invoker invoke, const CallArg& arg);
    // Calls a registered operation; errors (unknown name, bad argument) are returned.
    // The name form is for names from outside (a script line).
    bool CallMethod(Component& c, std::string_view method, const CallArg& arg, std::string* error);
    bool CallMethod(Component& c, const MethodKey& key, const CallArg& arg, std::string* error);
    bool CallMethod(Component& c, const MethodInfo& m, const CallArg& arg, std::string* error);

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
    void TakeMovedTransforms(std::vector<Transform*>& out);

    // Objects created inside a build scope wake (Awake/OnEnable) together when
    // the outermost scope closes, so that every object of a scene exists before
    // the first creation handler runs.
    class BuildScope {
      public:
        explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
        ~BuildScope() { w_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        World& w_;
    };

    // Internals used by Component, GameObject and the references.
    GameObject* ResolveObject(uint32_t index, uint32_t serial) const;
    Component* ResolveComponent(uint32_t index, uint32_t serial) const;
    void AttachComponent(GameObject& o, std::unique_ptr<Component> c);
    void SetObjectActive(GameObject& o, bool on);
    void SetObjectActiveRefresh(GameObject& o) { RefreshHierarchy(o); }
    void QueueMoved(Transform& t) { moved_.push_back(&t); }
    void DetachRoot(GameObject& o);
    void AttachRoot(GameObject& o);
    void SetComponentEnabled(Component& c, bool on);
    void ScheduleCall(Component& c, const MethodKey& key, double delay, double rate);
    // A null `invoke` stands for every operation of the component.
    void CancelCalls(const Component& c, Invoker invoke);
    bool HasCalls(const Component& c, Invoker invoke) const;
    RoutineId StartRoutine(Component& c, Routine r);
    void StopRoutine(RoutineId id);
    void StopRoutinesOf(const Component& c);
    size_t pendingCallCount() const;
    size_t routineCount() const;

  private:
    using ObjSlot = detail::ObjectSlot;
    using CompSlot = detail::ComponentSlot;
    struct TickEntry {
        int order;
        uint64_t seq;
        Component* c;
    };
    struct DelayedCall {
        double due;
        uint64_t seq;
        double rate;  // <= 0: once
        uint32_t compIndex, compSerial;
        const MethodInfo* method;  // null once cancelled
    };
    struct RoutineSlot {
        Routine::Handle h;
        uint32_t compIndex = 0, compSerial = 0;
        RoutineId id = 0;
        WaitRequest wait;
        double resumeAt = 0;
        int64_t resumeFrame = 0;
        bool running = false;
        bool stop = false;
    };
    struct Scene {
        int index;
        std::string name;
        SceneBuilder build;
    };
    struct Message {
        std::string object, method, text;
        Invoker invoke = nullptr;  // set when named in code
    };

    uint32_t AllocObjectSlot(GameObject* o);
    // Points the inline reference lookups at this world's tables.
    void PublishSlots() const;
    uint32_t AllocComponentSlot(Component* c, uint32_t& serial);
    GameObject& NewObject(std::string name, GameObject* parent, bool isTemplate);
    void EndBuild();
    void Wake(GameObject& o);
    void SyncComponent(Component& c);
    void RefreshHierarchy(GameObject& o);
    void Enroll(Component& c);
    void RunStarts();
    void MergeTicks();
    void Dispatch(std::vector<TickEntry>& list, void (Component::*fn)());
    void RunDelayedCalls();
    void RunRoutines();
    void ArmRoutine(RoutineSlot& s);
    void DeliverMessages();
    void DeliverFocus(bool hasFocus);
    void FlushDestroys();
    void Kill(GameObject& o);
    void Free(GameObject* o);
    void CompactTicks();
    void DoLoadScene(int buildIndex);
    bool SkipForFind(const GameObject& o, bool includeInactive) const;
    // Depth first from the roots in creation order; no allocation.
    template <class F>
    void Traverse(F&& fn, bool includeTemplates) const {
        for (size_t i = 0; i < roots_.size(); ++i) VisitTree(*roots_[i], fn);
        if (includeTemplates)
            for (size_t i = 0; i < templates_.size(); ++i) VisitTree(*templates_[i], fn);
    }
    template <class F>
    static void VisitTree(GameObject& o, F& fn) {
        fn(o);
        for (size_t i = 0; i < o.transform_.children_.size(); ++i)
            VisitTree(*o.transform_.children_[i], fn);
    }
    GameObject& CloneTree(const GameObject& src, GameObject* parent);
    void ApplyOriginShift(Vec3 by);

    Services services_;
    TimeState time_;
    InputState input_;
    std::vector<ObjSlot> objSlots_;
    std::vector<uint32_t> objFree_;
    std::vector<CompSlot> compSlots_;
    std::vector<uint32_t> compFree_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
    size_t liveObjects_ = 0;
    uint64_t kills_ = 0;
    uint64_t switchOffs_ = 0;
    uint64_t hierarchyVersion_ = 0;
    std::vector<Transform*> moved_;
    uint64_t nextSeq_ = 1;

    int buildDepth_ = 0;
    std::vector<ObjectRef> buildQueue_;

    std::vector<Ref<Component>> startQueue_, startBatch_;
    std::vector<Component*> tickAdds_;
    std::vector<TickEntry> updates_, lateUpdates_, fixedUpdates_;
    std::vector<TickEntry> mergeScratch_;  // the new entries of one list, sorted
    bool ticksDirty_ = false;

    std::vector<DelayedCall> calls_;  // min-heap on (due, seq)
    std::vector<DelayedCall> callBatch_;
    size_t batchPos_ = 0;
    size_t cancelledCalls_ = 0;  // entries of calls_ whose method was cleared
    std::vector<RoutineSlot> routines_;
    RoutineId nextRoutineId_ = 1;

    std::vector<ObjectRef> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<ObjectRef> objFlush_;  // the batch being destroyed
    std::vector<Ref<Component>> compFlush_;
    std::vector<GameObject*> freeList_;
    std::vector<ObjectRef> sweepOwners_;

    std::vector<Scene> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    bool inFrame_ = false;

    WorldOrigin origin_;
    uint64_t originShifts_ = 0;
    Vec3 pendingShift_;
    bool shiftPending_ = false;

    std::deque<Message> messages_;
    std::vector<HostMessage> hostMessages_;  // kept for its capacity
    bool focused_ = true;
    bool inboxFull_ = false;  // the last frame's host messages overflowed the inbox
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
    Traverse(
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
    Traverse(
        [&](GameObject& o) {
            if (SkipForFind(o, includeInactive)) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->dead_) out.push_back(t);
        },
        false);
}

// Static facades over the current world, in the game's vocabulary.
struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float timeScale();
    static void SetTimeScale(float s);
    static float fixedDeltaTime();
    static int64_t frameCount();
};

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
