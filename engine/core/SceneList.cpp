/*
 * Keeps component pointers in scene order by comparing integer keys built from each one's path
 * through the hierarchy. Add() inserts in place while the order matches the current
 * hierarchyVersion(); otherwise it appends and leaves the work to Ordered(), which rebuilds the
 * keys and sorts. Of() finds or creates the world's SceneLists, which holds one list per type.
 */
#include "engine/core/SceneList.h"

#include <algorithm>

namespace eng {

namespace {

uint32_t IndexIn(const std::vector<GameObject*>& list, const GameObject* o) {
    auto it = std::find(list.begin(), list.end(), o);
    return static_cast<uint32_t>(it - list.begin());
}

bool KeyLess(const uint32_t* a, size_t na, const uint32_t* b, size_t nb) {
    return std::lexicographical_compare(a, a + na, b, b + nb);
}

}  // namespace

// Collects the key from the component upward, then reverses it. Component 2 on the second child of
// root 0 pushes 2, 0, 2, 0 and ends as 0, 2, 0, 2, which sorts after the root's own component 1 at
// 0, 0, 1.
void SceneList::KeyOf(const Component& c, std::vector<uint32_t>& out) {
    out.clear();
    const GameObject& o = c.gameObject();
    const auto& comps = o.components();
    uint32_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != &c) ++ci;
    out.push_back(ci);
    out.push_back(0);
    const GameObject* g = &o;
    while (const Transform* p = g->transform().parent()) {
        const Transform& pt = *p;
        uint32_t si = 0;
        const int n = pt.childCount();
        while (static_cast<int>(si) < n && &pt.GetChild(static_cast<int>(si))->gameObject() != g)
            ++si;
        out.push_back(si + 1);
        g = &pt.gameObject();
    }
    out.push_back(IndexIn(g->world().roots(), g));
    std::reverse(out.begin(), out.end());
}

void SceneList::Add(Component& c) {
    // No search for it first: the world calls OnEnable and OnDisable in turn.
    world_ = &c.world();
    if (sorted_ && seenOrder_ == world_->hierarchyVersion()) {
        // Joining moves no one else: the list stays sorted with it in place.
        KeyOf(c, keyA_);
        // keyA_ holds the key of c for the whole search while each probe overwrites keyB_, so only
        // the probed members need keys.
        auto at = std::upper_bound(
            members_.begin(), members_.end(), &c, [this](Component*, Component* probe) {
                KeyOf(*probe, keyB_);
                return KeyLess(keyA_.data(), keyA_.size(), keyB_.data(), keyB_.size());
            });
        members_.insert(at, &c);
    } else {
        members_.push_back(&c);
        sorted_ = false;
    }
}

void SceneList::Remove(Component& c) {
    auto it = std::find(members_.begin(), members_.end(), &c);
    // Erasing keeps the others in order, so sorted_ can stay as it is.
    if (it != members_.end()) members_.erase(it);
}

bool SceneList::Contains(const Component& c) const {
    return std::find(members_.begin(), members_.end(), &c) != members_.end();
}

// Returns members_ itself, so an Add or Remove during a caller's loop can invalidate its
// iterators.
const std::vector<Component*>& SceneList::Ordered() {
    if (!world_ || (sorted_ && seenOrder_ == world_->hierarchyVersion())) return members_;
    keys_.clear();
    keyed_.clear();
    for (Component* c : members_) {
        KeyOf(*c, keyA_);
        // Stores an offset, not a pointer, because keys_ may reallocate as later keys are
        // appended.
        keyed_.push_back(
            {c, static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(keyA_.size())});
        keys_.insert(keys_.end(), keyA_.begin(), keyA_.end());
    }
    std::sort(keyed_.begin(), keyed_.end(), [this](const Keyed& x, const Keyed& y) {
        return KeyLess(&keys_[x.begin], x.length, &keys_[y.begin], y.length);
    });
    for (size_t i = 0; i < keyed_.size(); ++i) members_[i] = keyed_[i].c;
    sorted_ = true;
    seenOrder_ = world_->hierarchyVersion();
    return members_;
}

SceneList& SceneList::Of(World& w, const TypeInfo& type) {
    SceneLists* lists = w.GetSystem<SceneLists>();
    if (!lists) lists = &w.AddSystem<SceneLists>();
    return lists->For(w, type);
}

SceneList& SceneLists::For(World& w, const TypeInfo& type) {
    for (Entry& e : lists_)
        if (e.type == &type) return *e.list;
    // Each list is allocated on its own, so references handed out earlier survive when lists_
    // grows.
    lists_.push_back({&type, std::make_unique<SceneList>()});
    SceneList& list = *lists_.back().list;
    list.members_.reserve(1024);  // a scene's worth: joining allocates nothing
    list.world_ = &w;
    list.seenOrder_ = w.hierarchyVersion();
    return list;
}

}  // namespace eng
