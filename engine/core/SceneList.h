#pragma once
// Live components of one kind (enabled, on an object active in the
// hierarchy), kept by the components themselves: they join in OnEnable and
// leave in OnDisable, as colliders do with physics. A backend reads its list
// instead of walking the scene, and reads it in scene order: depth first from
// the roots, siblings in order, an object's components in order (the order of
// World::ForEachObject).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace eng {

class SceneList {
  public:
    // In OnEnable / OnDisable, which the world calls in turn. Leaving
    // unlisted does nothing.
    void Add(Component& c);
    void Remove(Component& c);
    bool Contains(const Component& c) const;
    size_t size() const { return members_.size(); }
    bool empty() const { return members_.empty(); }

    // The members in scene order. A member that joins goes to its place
    // (a search over the list); a re-parent or a sibling move sorts the whole
    // list again at the next read.
    const std::vector<Component*>& Ordered();

    // Of `T` in `w`, made on first use; every list is the world's.
    template <class T>
    static SceneList& Of(World& w) {
        return Of(w, T::StaticType());
    }
    static SceneList& Of(World& w, const TypeInfo& type);

  private:
    // Where a component stands in the scene, as a key compared element by
    // element: root index, then 1 + sibling index at each level, then 0 and
    // the component's index on its object (so an object's own components come
    // before its children's).
    static void KeyOf(const Component& c, std::vector<uint32_t>& out);

    World* world_ = nullptr;
    std::vector<Component*> members_;
    bool sorted_ = true;
    uint64_t seenOrder_ = 0;  // World::hierarchyVersion when last sorted
    // Scratch for keys, kept between sorts.
    std::vector<uint32_t> keyA_, keyB_, keys_;
    struct Keyed {
        Component* c;
        uint32_t begin, length;
    };
    std::vector<Keyed> keyed_;

    friend class SceneLists;
};

// The lists of one world, by component type.
class SceneLists : public WorldSystem {
  public:
    SceneList& For(World& w, const TypeInfo& type);

  private:
    struct Entry {
        const TypeInfo* type;
        std::unique_ptr<SceneList> list;
    };
    std::vector<Entry> lists_;
};

}  // namespace eng
