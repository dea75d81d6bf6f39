#pragma once
// The world's objects: the slots that references resolve through, making and
// cloning objects, switching them and their components on and off, and the
// one way a component ends.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class World;
class TickLists;
class DelayedCalls;
class RoutineScheduler;

class ObjectStore {
  public:
    ObjectStore(World& world, TickLists& ticks, DelayedCalls& calls, RoutineScheduler& routines);
    ~ObjectStore();
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    // Deletes every object without lifecycle calls, as a process end would.
    void Clear();

    // Points the inline reference lookups at these tables.
    void PublishSlots() const;
    GameObject* ResolveObject(uint32_t index, uint32_t serial) const {
        if (index >= objSlots_.size()) return nullptr;
        const detail::ObjectSlot& s = objSlots_[index];
        return s.serial == serial ? s.obj : nullptr;
    }
    Component* ResolveComponent(uint32_t index, uint32_t serial) const {
        if (index >= compSlots_.size()) return nullptr;
        const detail::ComponentSlot& s = compSlots_[index];
        return s.serial == serial ? s.comp : nullptr;
    }

    GameObject& Create(std::string name, GameObject* parent);
    GameObject& CreateTemplate(std::string name);
    GameObject* FindTemplate(std::string_view name) const;
    GameObject& Instantiate(const GameObject& original, GameObject* parent);
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation);
    void Attach(GameObject& o, std::unique_ptr<Component> c);
    void DontDestroyOnLoad(GameObject& o);

    // Objects created inside a build scope wake together when the outermost
    // scope closes.
    class BuildScope {
      public:
        explicit BuildScope(ObjectStore& s) : s_(s) { ++s_.buildDepth_; }
        ~BuildScope() { s_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        ObjectStore& s_;
    };

    void SetActive(GameObject& o, bool on);
    // Works out again which objects from `o` down are active, and switches
    // their components on or off to match.
    void Refresh(GameObject& o);
    void SetEnabled(Component& c, bool on);
    void DetachRoot(GameObject& o);
    void AttachRoot(GameObject& o);

    // Both end at the next Flush.
    void Destroy(GameObject& o);
    void Destroy(Component& c);
    // Every root object not kept across scene loads.
    void DestroyUnkept();
    void Flush();

    void QueueMoved(Transform& t) { moved_.push_back(&t); }
    // The watched transforms that moved, each once, with placements read
    // afresh; `out` is reused as the next list's storage.
    void TakeMoved(std::vector<Transform*>& out);

    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t liveCount() const { return liveObjects_; }
    uint64_t kills() const { return kills_; }
    uint64_t switchOffs() const { return switchOffs_; }
    uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void NoteReordered() { ++hierarchyVersion_; }

    // Depth first from the roots in creation order, then (when asked) every
    // template's tree; no allocation.
    template <class F>
    void Traverse(F&& fn, bool includeTemplates) const {
        for (size_t i = 0; i < roots_.size(); ++i) VisitTree(*roots_[i], fn);
        if (includeTemplates)
            for (size_t i = 0; i < templates_.size(); ++i) VisitTree(*templates_[i], fn);
    }

  private:
    template <class F>
    static void VisitTree(GameObject& o, F& fn) {
        fn(o);
        for (size_t i = 0; i < o.transform_.children_.size(); ++i)
            VisitTree(*o.transform_.children_[i], fn);
    }
    // A free slot of `slots`, or a new one, holding `item` under a new serial.
    template <class Slot, class T>
    uint32_t TakeSlot(std::vector<Slot>& slots, std::vector<uint32_t>& free, T* item);
    uint32_t AllocObjectSlot(GameObject* o);
    uint32_t AllocComponentSlot(Component* c, uint32_t& serial);
    void PublishIfCurrent() const;
    GameObject& NewObject(std::string name, GameObject* parent, bool isTemplate);
    GameObject& CloneTree(const GameObject& src, GameObject* parent);
    void EndBuild();
    void Wake(GameObject& o);
    void Sync(Component& c);
    void Kill(GameObject& o);
    void EndComponents(GameObject& o, const Component* only);
    void Free(GameObject* o);

    World& world_;
    TickLists& ticks_;
    DelayedCalls& calls_;
    RoutineScheduler& routines_;

    std::vector<detail::ObjectSlot> objSlots_;
    std::vector<uint32_t> objFree_;
    std::vector<detail::ComponentSlot> compSlots_;
    std::vector<uint32_t> compFree_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templates_;
    size_t liveObjects_ = 0;
    uint64_t kills_ = 0;
    uint64_t switchOffs_ = 0;
    uint64_t hierarchyVersion_ = 0;
    uint64_t nextSeq_ = 1;
    std::vector<Transform*> moved_;

    int buildDepth_ = 0;
    std::vector<ObjectRef> buildQueue_;

    std::vector<ObjectRef> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<ObjectRef> objFlush_;  // the batch being destroyed
    std::vector<Ref<Component>> compFlush_;
    std::vector<GameObject*> freeList_;
    std::vector<ObjectRef> sweepOwners_;
};

}  // namespace eng
