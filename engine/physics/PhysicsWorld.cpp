/*
 * Finds trigger contacts between moving bodies and other volumes, and moves character capsules and
 * rays against solid ones. Each registered collider has a proxy with its world shape cached;
 * volumes that belong to a body sit in per-layer lists, the rest in slabs along z or in the wide
 * list. Sync brings the proxies up to date and has to run before any test. A contact pass then
 * sweeps the body volumes, stamps the contacts it finds, drops those left unstamped and sends the
 * new ones to the components. Handlers may call back in, so proxies carry a generation that
 * exposes stale reports.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace eng {

using physics::Aabb;
using physics::RoundedBox;

namespace {
// A power of two; slabs further apart than this share a list, which only
// costs a few extra bounds checks.
constexpr uint32_t kSlabLists = 1024;
constexpr int32_t kWideSpan = 32;  // slabs; longer volumes go to the wide list
// Bounds the slab numbers, so that the cast to int32_t in SlabOf and the sums on its result cannot
// overflow.
constexpr int32_t kSlabLimit = 1 << 28;
constexpr int kMoveIterations = 4;
constexpr float kGroundCos = 0.7f;  // steeper than about 45 degrees is a side
// Marks an empty slot of contactTable_, whose other values are indices into contacts_.
constexpr uint32_t kNoContact = 0xffffffffu;
// SweptOverlap counts a gap within 1e-4 of the reach (at least 1e-4) as a
// touch; bounds further apart than that, plus rounding, cannot touch.
constexpr float kSweepMargin = 1e-2f;
constexpr float kSweepTolerance = 1e-4f;

Vec3 Middle(const RoundedBox& s) {
    return (s.lo + s.hi) * 0.5f;
}

GameObject* ParentOf(const GameObject& o) {
    const Transform* p = o.transform().parent();
    return p ? &p->gameObject() : nullptr;
}

// A destroyed object stays registered until its destruction is carried out, so reports have to
// check for it. An object below a doomed parent counts as doomed too.
bool Doomed(const GameObject& o) {
    for (const GameObject* g = &o; g; g = ParentOf(*g))
        if (g->destroyPending()) return true;
    return false;
}

// The normal points from the obstacle to the capsule, so a floor has n.y = 1 and gives Below. A 30
// degree slope has n.y of about 0.87 and is still Below; a 60 degree one has 0.5 and is Sides.
CollisionFlags Classify(Vec3 n) {
    if (n.y >= kGroundCos) return CollisionFlags::Below;
    if (n.y <= -kGroundCos) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}
}  // namespace

inline int32_t PhysicsWorld::SlabOf(float z) const {
    const float s = z * invSlabDepth_;
    if (!(s > -kSlabLimit)) return -kSlabLimit;  // also catches NaN
    if (s > kSlabLimit) return kSlabLimit;
    const auto i = static_cast<int32_t>(s);
    // The cast rounds towards zero, which is wrong below zero: with slabs 4 deep, z = -1 gives s =
    // -0.25 and i = 0, corrected to slab -1.
    return i > s ? i - 1 : i;  // floor
}

// A depth of zero, below zero or NaN falls back to 4. invSlabDepth_ is computed from slabDepth_,
// so that member has to be declared first.
PhysicsWorld::PhysicsWorld(float slabDepth)
    : slabDepth_(slabDepth > 0 ? slabDepth : 4.0f), invSlabDepth_(1.0f / slabDepth_) {
    for (uint32_t& m : layerMeets_) m = ~0u;
    slabs_.resize(kSlabLists);
    for (auto& s : slabs_) s.reserve(32);  // a lane-wide row of trains, coins and sides
    proxies_.reserve(1024);
    free_.reserve(1024);
    wide_.reserve(64);
    bodyVolumes_.reserve(512);
    for (auto& l : bodyByLayer_) l.reserve(256);
    fresh_.reserve(256);
    moved_.reserve(2048);  // swapped with the world's list, which has as much room
    bodies_.reserve(256);  // coins in flight to the runner are bodies too
    contacts_.reserve(256);
    // The size must stay a power of two, because FindContactSlot masks with size - 1.
    contactTable_.assign(512, kNoContact);
    begins_.reserve(128);
    moveCandidates_.reserve(128);
    scratchIds_.reserve(64);
    scratchColliders_.reserve(64);
}

// ---------------------------------------------------------------- membership

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The table is kept symmetric, since a pair may be tested from either side. Ignoring layers 3
    // and 8 clears bit 8 in entry 3 and bit 3 in entry 8.
    const uint32_t i = LayerIndex(a), j = LayerIndex(b);
    if (ignore) {
        layerMeets_[i] &= ~(1u << j);
        layerMeets_[j] &= ~(1u << i);
    } else {
        layerMeets_[i] |= 1u << j;
        layerMeets_[j] |= 1u << i;
    }
    // Each proxy holds a copy of its layer's mask, and Refresh renews it only for new or moved
    // volumes, so resting ones are updated here.
    for (Proxy& p : proxies_)
        if (p.collider) p.meets = layerMeets_[LayerIndex(p.owner->layer)];
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return (layerMeets_[LayerIndex(a)] & (1u << LayerIndex(b))) == 0;
}

// Takes a free proxy or adds one, reads the shape, then lets ResolveBody pick the list.
// Registering twice does nothing.
void PhysicsWorld::Register(Collider& c) {
    if (IsRegistered(c)) return;
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<uint32_t>(proxies_.size());
        proxies_.push_back({});
    }
    Proxy& p = proxies_[id];
    p.collider = &c;
    p.owner = &c.gameObject();
    c.proxy_.id = id;
    if (!world_) world_ = &c.world();
    p.owner->transform().Watch(true);
    // volume_ is the shortcut Sync uses while an object has exactly one volume; Unregister
    // restores it when the count falls back to one.
    if (p.owner->volumeCount_++ == 0) p.owner->volume_ = id;
    Refresh(p);
    ++live_;
    ResolveBody(id);
    // The object may still be placed after its collider is enabled, so the next Sync reads the
    // shape again.
    fresh_.push_back(id);
}

void PhysicsWorld::Unregister(Collider& c) {
    if (!IsRegistered(c)) return;
    const uint32_t id = c.proxy_.id;
    GameObject& owner = *proxies_[id].owner;
    owner.transform().Watch(false);
    if (--owner.volumeCount_ == 1) {
        // The one left: the first other registered collider of the object.
        for (auto& k : owner.components())
            if (k.get() != &c && k->GetType().IsA(Collider::StaticType()) &&
                IsRegistered(static_cast<const Collider&>(*k)))
                owner.volume_ = static_cast<const Collider&>(*k).proxy_.id;
    }
    // Must come before the proxy is cleared: Unplace needs the home, slab range and layer bit
    // stored there to find the lists.
    Unplace(id);
    const size_t before = contacts_.size();
    std::erase_if(contacts_, [id](const Contact& k) { return k.a == id || k.b == id; });
    // Erasing shifts the contacts behind the gap, so the indices in the table no longer fit and
    // are rebuilt.
    if (contacts_.size() != before) IndexContacts();
    const uint32_t gen = proxies_[id].gen + 1;  // pending reports of it go stale
    proxies_[id] = {};
    proxies_[id].gen = gen;
    free_.push_back(id);
    --live_;
    c.proxy_.id = Collider::Handle::kNone;
}

bool PhysicsWorld::IsRegistered(const Collider& c) const {
    return c.proxy_.id < proxies_.size() && proxies_[c.proxy_.id].collider == &c;
}

void PhysicsWorld::RegisterBody(Component& body, CharacterController* controller) {
    for (auto& b : bodies_)
        if (b.comp == &body) return;
    // Entries are per component, so one object can have several, for instance a controller and
    // another body component.
    bodies_.push_back({&body, &body.gameObject(), controller});
    // Volumes already there (earlier components, active children) join it.
    scratchColliders_.clear();
    body.gameObject().GetComponentsInChildren<Collider>(scratchColliders_);
    for (Collider* c : scratchColliders_)
        if (IsRegistered(*c)) ResolveBody(c->proxy_.id);
}

void PhysicsWorld::UnregisterBody(Component& body) {
    auto it = std::find_if(bodies_.begin(), bodies_.end(),
                           [&](const BodyEntry& b) { return b.comp == &body; });
    if (it == bodies_.end()) return;
    const GameObject* obj = it->obj;
    bodies_.erase(it);
    // Works on a copy, because ResolveBody takes ids out of bodyVolumes_ and puts them back while
    // the loop runs.
    scratchIds_.assign(bodyVolumes_.begin(), bodyVolumes_.end());
    for (uint32_t id : scratchIds_)
        if (proxies_[id].body == obj) ResolveBody(id);
}

// Gives a volume to the nearest object, itself or an ancestor, that has a body entry. All entries
// of that object are looked at, so its controller is found whatever the order of registration. The
// controller is stored even when the body is unchanged and the volume can stay where it is.
void PhysicsWorld::ResolveBody(uint32_t id) {
    Proxy& p = proxies_[id];
    GameObject* body = nullptr;
    CharacterController* controller = nullptr;
    for (GameObject* g = p.owner; g && !body; g = ParentOf(*g))
        for (const BodyEntry& b : bodies_)
            if (b.obj == g) {
                body = g;
                if (b.controller) controller = b.controller;
            }
    p.controller = controller;
    if (p.home != Home::None && p.body == body) return;
    Unplace(id);
    p.body = body;
    Place(id);
}

// ---------------------------------------------------------------- listing

std::vector<uint32_t>& PhysicsWorld::Slab(int32_t s) {
    // The unsigned cast makes negative slabs wrap cleanly: slab -1 lands in list 1023, which it
    // shares with slab 1023.
    return slabs_[static_cast<uint32_t>(s) & (kSlabLists - 1)];
}

void PhysicsWorld::Sync() {
    for (uint32_t id : fresh_) {
        Proxy& p = proxies_[id];
        // The volume may have been unregistered since it was queued. If its slot was reused, the
        // id is queued twice and the second refresh is harmless.
        if (!p.collider) continue;
        Refresh(p);
        if (p.home == Home::Body)
            p.sweptFrom = Middle(p.shape);  // it was never anywhere else
        else
            Relist(id);
    }
    fresh_.clear();
    if (!world_) return;
    world_->TakeMovedTransforms(moved_);
    for (Transform* t : moved_) {
        const GameObject& o = t->gameObject();
        if (o.volumeCount_ == 1) {
            Refresh(proxies_[o.volume_]);
            // Body volumes are not in the slabs, so they need no relisting. Their sweptFrom is
            // left alone here, so the next pass sweeps the whole way they have come.
            if (proxies_[o.volume_].home != Home::Body) Relist(o.volume_);
            continue;
        }
        // Several volumes: in the order of the components.
        for (auto& c : o.components()) {
            if (!c->GetType().IsA(Collider::StaticType())) continue;
            const auto& collider = static_cast<const Collider&>(*c);
            if (!IsRegistered(collider)) continue;
            const uint32_t id = collider.proxy_.id;
            Refresh(proxies_[id]);
            if (proxies_[id].home != Home::Body) Relist(id);
        }
    }
}

void PhysicsWorld::Refresh(Proxy& p) {
    p.shape = p.collider->WorldShape(physics::WorldAffine(p.owner->transform()));
    p.bounds = p.shape.Bounds();
    p.trigger = p.collider->IsTriggerVolume();
    p.solid = p.collider->IsSolid();
    const uint32_t layer = LayerIndex(p.owner->layer);
    const bool relist = p.home == Home::Body && p.layerBit != 1u << layer;
    const auto id = static_cast<uint32_t>(&p - proxies_.data());
    // ListBodyLayer picks the list by the stored layer bit, so the id has to leave under the old
    // bit before the new one is written. Slab lists don't depend on the layer; Query filters them.
    if (relist) ListBodyLayer(id, false);
    p.layerBit = 1u << layer;
    p.meets = layerMeets_[layer];
    if (relist) ListBodyLayer(id, true);
}

void PhysicsWorld::ListBodyLayer(uint32_t id, bool on) {
    const uint32_t bit = proxies_[id].layerBit;
    // The bit's position is the list's index: 1 << 5 gives 5. bodyLayers_ keeps a bit set just
    // while that list has entries, so EvaluateVolume can skip empty layers.
    auto& list = bodyByLayer_[std::countr_zero(bit)];
    if (on)
        list.push_back(id);
    else
        std::erase(list, id);
    if (list.empty())
        bodyLayers_ &= ~bit;
    else
        bodyLayers_ |= bit;
}

// Expects an unlisted volume; calling it on a listed one would leave a second entry behind.
void PhysicsWorld::Place(uint32_t id) {
    Proxy& p = proxies_[id];
    if (p.body) {
        p.home = Home::Body;
        p.sweptFrom = Middle(p.shape);
        bodyVolumes_.push_back(id);
        ListBodyLayer(id, true);
        return;
    }
    const Aabb& b = p.bounds;
    p.slab0 = SlabOf(b.lo.z);
    p.slab1 = SlabOf(b.hi.z);
    // With slabs 4 deep, a volume from z = 0 to 127 spans slabs 0 to 31 and is listed in each; one
    // reaching z = 128 spans 0 to 32 and goes to the wide list.
    if (p.slab1 - p.slab0 >= kWideSpan) {
        p.home = Home::Wide;
        wide_.push_back(id);
        return;
    }
    p.home = Home::Slabs;
    for (int32_t s = p.slab0; s <= p.slab1; ++s) Slab(s).push_back(id);
}

void PhysicsWorld::Unplace(uint32_t id) {
    Proxy& p = proxies_[id];
    switch (p.home) {
        case Home::Body:
            std::erase(bodyVolumes_, id);
            ListBodyLayer(id, false);
            break;
        case Home::Wide:
            std::erase(wide_, id);
            break;
        case Home::Slabs:
            // Uses the slab range noted by Place, not the current bounds, which may have moved on.
            // The last entry fills the gap, so the order within a slab list is not kept.
            for (int32_t s = p.slab0; s <= p.slab1; ++s) {
                auto& list = Slab(s);
                auto it = std::find(list.begin(), list.end(), id);
                if (it != list.end()) {
                    *it = list.back();
                    list.pop_back();
                }
            }
            break;
        case Home::None:
            break;
    }
    p.home = Home::None;
}

void PhysicsWorld::Relist(uint32_t id) {
    Proxy& p = proxies_[id];
    const Aabb& b = p.bounds;
    const int32_t s0 = SlabOf(b.lo.z), s1 = SlabOf(b.hi.z);
    if (p.home == Home::Slabs && s0 == p.slab0 && s1 == p.slab1) return;
    if (p.home == Home::Wide && s1 - s0 >= kWideSpan) {
        p.slab0 = s0, p.slab1 = s1;
        return;
    }
    Unplace(id);
    Place(id);
}

// Calls fn for each volume outside any body whose layer is in `layers` and whose bounds overlap
// the box. Body volumes are not listed here, so callers go through them separately.
template <class Fn>
void PhysicsWorld::Query(const Aabb& box, uint32_t layers, Fn&& fn) {
    // A volume lies in several slab lists, and its mark stops it from being visited twice in one
    // query. When the counter wraps to 0 the old marks are cleared, as they could match again.
    if (++stamp_ == 0) {
        for (auto& p : proxies_) p.mark = 0;
        stamp_ = 1;
    }
    auto visit = [&](uint32_t id) {
        Proxy& p = proxies_[id];
        if (!(p.layerBit & layers) || p.mark == stamp_) return;
        p.mark = stamp_;
        if (p.bounds.Overlaps(box)) fn(id);
    };
    const int32_t s0 = SlabOf(box.lo.z);
    // Beyond 1024 slabs the lists repeat, so a longer box visits each list just once.
    const int64_t n = std::min<int64_t>(int64_t{SlabOf(box.hi.z)} - s0 + 1, kSlabLists);
    for (int64_t k = 0; k < n; ++k) {
        const auto& list = Slab(static_cast<int32_t>(s0 + k));
        for (size_t i = 0; i < list.size(); ++i) visit(list[i]);
    }
    for (size_t i = 0; i < wide_.size(); ++i) visit(wide_[i]);
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::FixedStep(float dt) {
    (void)dt;
    Sync();
    EvaluatePass(nullptr);
}

void PhysicsWorld::AfterMove(CharacterController& cc) {
    if (!IsRegistered(cc)) return;
    Sync();
    // Only this body's volumes are swept, and only its contacts can end; other pairs wait for the
    // next fixed step.
    EvaluatePass(proxies_[cc.proxy_.id].body);
}

// A null `only` means every body. Contacts are pruned before Dispatch, so handlers that ask
// Touches see the finished state of this pass.
void PhysicsWorld::EvaluatePass(const GameObject* only) {
    ++pass_;
    for (size_t i = 0; i < bodyVolumes_.size(); ++i) {
        const uint32_t id = bodyVolumes_[i];
        if (only && proxies_[id].body != only) continue;
        EvaluateVolume(id);
    }
    PruneContacts(only);
    Dispatch();
}

void PhysicsWorld::PruneContacts(const GameObject* only) {
    const size_t before = contacts_.size();
    std::erase_if(contacts_, [&](const Contact& k) {
        if (k.pass == pass_) return false;
        return !only || proxies_[k.a].body == only || proxies_[k.b].body == only;
    });
    if (contacts_.size() != before) IndexContacts();
}

// Returns the slot that holds the pair, or the empty one where it belongs. Probing ends because
// IndexContacts and Touch keep at least half of the table empty.
uint32_t* PhysicsWorld::FindContactSlot(uint64_t key) {
    const size_t mask = contactTable_.size() - 1;
    // Fibonacci hashing spreads neighbouring ids over the table.
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    for (;; i = (i + 1) & mask) {
        uint32_t& slot = contactTable_[i];
        if (slot == kNoContact) return &slot;
        const Contact& k = contacts_[slot];
        if (PairKey(k.a, k.b) == key) return &slot;
    }
}

void PhysicsWorld::IndexContacts() {
    size_t size = contactTable_.size();
    while (size < 2 * (contacts_.size() + 1)) size *= 2;
    contactTable_.assign(size, kNoContact);
    for (uint32_t i = 0; i < contacts_.size(); ++i)
        *FindContactSlot(PairKey(contacts_[i].a, contacts_[i].b)) = i;
}

void PhysicsWorld::OriginShifted(Vec3 by) {
    for (uint32_t id = 0; id < proxies_.size(); ++id) {
        Proxy& p = proxies_[id];
        if (!p.collider) continue;
        p.shape = p.shape.Shifted(-by);
        p.bounds = p.shape.Bounds();
        // The sweep's start moves along, or the shift would look like travel. With by.z = 100, a
        // volume that went from 99.5 to 100 now goes from -0.5 to 0, still a sweep of 0.5.
        p.sweptFrom -= by;
        if (p.home == Home::Slabs || p.home == Home::Wide) Relist(id);
    }
}

void PhysicsWorld::EvaluateVolume(uint32_t id) {
    Proxy& a = proxies_[id];
    const Vec3 now = Middle(a.shape);
    Vec3 d = now - a.sweptFrom;
    // A jump longer than teleportDistance is not swept; the volume is tested only where it is now,
    // so nothing in between is touched.
    if (d.magnitude() > teleportDistance) d = Vec3::zero();
    const RoundedBox from = a.shape.Shifted(-d);
    const Aabb box = a.bounds.Union(from.Bounds());
    Query(box, a.meets, [&](uint32_t other) { TestPair(id, from, d, other); });
    // Other bodies far from the sweep's bounds are passed over before the
    // exact test; the margin keeps every pair that test could find.
    const Aabb near = box.Grown(kSweepMargin);
    // Takes the layers that have body volumes and that this one meets, lowest bit first; m &= m -
    // 1 clears the bit just handled.
    for (uint32_t m = a.meets & bodyLayers_; m; m &= m - 1) {
        const auto& list = bodyByLayer_[std::countr_zero(m)];
        for (size_t i = 0; i < list.size(); ++i) {
            const uint32_t w = list[i];
            const Proxy& b = proxies_[w];
            if (w == id || b.body == a.body) continue;
            if (!b.bounds.Grown(kSweepTolerance * (a.shape.radius + b.shape.radius)).Overlaps(near))
                continue;
            TestPair(id, from, d, w);
        }
    }
    a.sweptFrom = now;
}

void PhysicsWorld::TestPair(uint32_t id, const RoundedBox& from, Vec3 d, uint32_t other) {
    const Proxy& a = proxies_[id];
    const Proxy& b = proxies_[other];
    // Two volumes that are not triggers make no contact, so a controller's capsule against a wall
    // is never reported here.
    if (!a.trigger && !b.trigger) return;
    if (!Meet(a, b)) return;
    if (physics::SweptOverlap(from, d, b.shape)) Touch(id, other);
}

void PhysicsWorld::Touch(uint32_t id, uint32_t other) {
    // Ordered ids give the pair one key, whichever side finds it, so two bodies that sweep each
    // other share one contact.
    const uint32_t lo = std::min(id, other), hi = std::max(id, other);
    uint32_t* slot = FindContactSlot(PairKey(lo, hi));
    if (*slot != kNoContact) {
        contacts_[*slot].pass = pass_;
        return;
    }
    *slot = static_cast<uint32_t>(contacts_.size());
    contacts_.push_back({lo, hi, pass_});
    // Rebuilds once the table would be more than half full: at 512 slots the 256th contact gives
    // 514 and doubles it to 1024. The slot pointer is invalid afterwards.
    if (2 * (contacts_.size() + 1) > contactTable_.size()) IndexContacts();
    // Recorded even for a muted body (the report is dropped when sent), so
    // that unmuting does not report what is already there.
    begins_.push_back({id, proxies_[id].gen, other, proxies_[other].gen});
}

void PhysicsWorld::Dispatch() {
    // A handler that moves a controller adds to this batch; it is sent here.
    if (dispatching_) return;
    dispatching_ = true;
    for (size_t i = 0; i < begins_.size(); ++i) {
        // Copied, because a nested pass may append to begins_ during the handlers and move its
        // storage.
        const Begin e = begins_[i];
        if (!Live(e.self, e.selfGen) || !Live(e.other, e.otherGen)) continue;
        // Read now: a handler earlier in the batch may have muted the body.
        if (Suppressed(e.self) || Suppressed(e.other)) continue;
        Deliver(e.self, e.selfGen, e.other, e.otherGen);
        Deliver(e.other, e.otherGen, e.self, e.selfGen);
    }
    begins_.clear();
    dispatching_ = false;
}

void PhysicsWorld::Deliver(uint32_t self, uint32_t selfGen, uint32_t other, uint32_t otherGen) {
    // Indices and checks after each handler: handlers add components, switch
    // objects off and destroy them. Types without one are passed over.
    if (!Live(self, selfGen) || !Live(other, otherGen)) return;
    for (size_t k = 0;; ++k) {
        GameObject& me = *proxies_[self].owner;
        if (k >= me.components().size()) return;
        Component& c = *me.components()[k];
        if (!c.GetType().hasTriggerEnter) continue;
        c.OnTriggerEnter(*proxies_[other].owner);
        if (!Live(self, selfGen) || !Live(other, otherGen)) return;
    }
}

bool PhysicsWorld::Touches(const Collider& c, std::initializer_list<std::string_view> tags) const {
    return Touches(c, [&](std::string_view tag) {
        for (std::string_view t : tags)
            if (tag == t) return true;
        return false;
    });
}

bool PhysicsWorld::Touches(const Collider& c,
                           const std::function<bool(std::string_view tag)>& tagMatches) const {
    // Answers from the contacts of the last pass, without a Sync. Contacts of a muted body count
    // too, as they are still tracked.
    if (!IsRegistered(c)) return false;
    const uint32_t id = c.proxy_.id;
    for (const Contact& k : contacts_) {
        if (k.a != id && k.b != id) continue;
        const Proxy& other = proxies_[k.a == id ? k.b : k.a];
        if (!other.collider || !Live(k.a == id ? k.b : k.a, other.gen)) continue;
        if (tagMatches(other.owner->tag)) return true;
    }
    return false;
}

bool PhysicsWorld::Live(uint32_t id, uint32_t gen) const {
    if (id >= proxies_.size()) return false;
    const Proxy& p = proxies_[id];
    return p.collider && p.gen == gen && !Doomed(*p.owner);
}

bool PhysicsWorld::Suppressed(uint32_t id) const {
    const CharacterController* c = proxies_[id].controller;
    return c && !c->detectCollisions;
}

// ---------------------------------------------------------------- movement

CollisionFlags PhysicsWorld::MoveController(CharacterController& cc, Vec3 delta, Vec3& moved,
                                            bool& grounded) {
    // Works out the move without touching the transform: `moved` gets the whole offset, including
    // any push out of obstacles. The controller must be registered, since its id is used
    // unchecked.
    Sync();
    const Proxy& self = proxies_[cc.proxy_.id];
    const GameObject* body = self.body;
    // Read from the component and not the proxy, so that a changed radius or height counts even if
    // the object has not moved.
    const RoundedBox start = cc.WorldShape(physics::WorldAffine(cc.transform()));
    const float skin = std::max(cc.skinWidth, 1e-4f);
    const float tol = skin * 0.25f;

    // Everything the capsule could reach: sliding never makes the path
    // longer than the move.
    const Aabb box = start.Bounds().Grown(delta.magnitude() + 3 * skin);
    moveCandidates_.clear();
    Query(box, self.meets, [&](uint32_t id) {
        if (proxies_[id].solid) moveCandidates_.push_back(id);
    });
    for (uint32_t id : bodyVolumes_) {
        Proxy& p = proxies_[id];
        if (p.body == body || !Meet(self, p)) continue;
        if (p.solid && p.bounds.Overlaps(box)) moveCandidates_.push_back(id);
    }

    // Out of anything it was put into (or that moved into it) first.
    Vec3 offset;
    // Pushing out of one volume can push into the next, so up to three rounds are made.
    for (int pass = 0; pass < 3; ++pass) {
        bool pushed = false;
        for (uint32_t id : moveCandidates_) {
            const RoundedBox me = start.Shifted(offset);
            const RoundedBox& o = proxies_[id].shape;
            const float reach = me.radius + o.radius;
            const Vec3 s = physics::Separation(me, o);
            const float len = s.magnitude();
            if (len > 0) {
                if (len >= reach - tol) continue;
                // Restores a gap of one skin. With reach 0.5, skin 0.02 and cores 0.4 apart, the
                // push is 0.12 and the cores end 0.52 apart.
                offset += s * ((reach + skin - len) / len);
            } else {
                float depth;
                const Vec3 n = physics::LeastOverlapAxis(me, o, depth);
                // Overlapping cores have a zero separation and so no direction; the axis of least
                // overlap supplies one.
                offset += n * (depth + reach + skin);
            }
            pushed = true;
        }
        if (!pushed) break;
    }

    CollisionFlags flags = CollisionFlags::None;
    Vec3 remaining = delta;
    // Each round goes as far as the earliest hit and slides on with the rest. What is left after
    // the last round is dropped, which ends the jostling in a tight corner.
    for (int i = 0; i < kMoveIterations && Dot(remaining, remaining) > 1e-12f; ++i) {
        const RoundedBox me = start.Shifted(offset);
        physics::SweepHit first;
        for (uint32_t id : moveCandidates_) {
            const physics::SweepHit h =
                physics::Sweep(me, remaining, proxies_[id].shape, skin, tol);
            if (h.hit && (!first.hit || h.t < first.t)) first = h;
        }
        if (!first.hit) {
            offset += remaining;
            break;
        }
        offset += remaining * first.t;
        flags = flags | Classify(first.normal);
        // Slide: keep what runs along the surface.
        Vec3 rest = remaining * (1 - first.t);
        // For a move of (1, 0, 1) that meets a wall with normal (-1, 0, 0) at t = 0.25, the rest
        // is (0.75, 0, 0.75) and `into` is -0.75, which leaves (0, 0, 0.75).
        const float into = Dot(rest, first.normal);
        if (into < 0) rest -= first.normal * into;
        remaining = rest;
    }

    const RoundedBox end = start.Shifted(offset);
    grounded = false;
    for (uint32_t id : moveCandidates_) {
        const RoundedBox& o = proxies_[id].shape;
        const Vec3 s = physics::Separation(end, o);
        const float len = s.magnitude();
        if (len <= 0 || s.y < kGroundCos * len) continue;
        // Ground is judged by the gap at the final place, not by the hits, so a capsule resting
        // one skin above a floor is grounded even on a level move. With a skin of 0.02 the limit
        // is 0.045.
        if (len - end.radius - o.radius <= 2 * skin + tol) {
            grounded = true;
            break;
        }
    }
    moved = offset;
    return flags;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit) {
    const float len = direction.magnitude();
    // Written as negations so that NaN is refused as well.
    if (!(len > 0) || !(maxDistance > 0)) return false;
    Sync();
    const Vec3 d = direction * (maxDistance / len);
    // The ray is a point with no radius, swept over maxDistance. A hit's t is thus a fraction of
    // that distance: 0.25 of 20 is 5.
    const RoundedBox ray{origin, origin, 0};
    const Aabb box = ray.Bounds().Union(ray.Shifted(d).Bounds());
    const float tol = 1e-5f * std::max(1.0f, maxDistance);
    physics::SweepHit best;
    uint32_t bestId = 0;
    auto consider = [&](uint32_t id) {
        const Proxy& p = proxies_[id];
        if (!p.solid) return;
        const Vec3 s = physics::Separation(ray, p.shape);
        if (s.magnitude() <= p.shape.radius) return;  // starts inside
        const physics::SweepHit h = physics::Sweep(ray, d, p.shape, 0, tol);
        if (h.hit && (!best.hit || h.t < best.t)) best = h, bestId = id;
    };
    // All layers count, and only solid volumes are hit, so triggers and controller capsules let
    // the ray through.
    Query(box, ~0u, consider);
    for (uint32_t id : bodyVolumes_)
        if (proxies_[id].bounds.Overlaps(box)) consider(id);
    if (!best.hit) return false;
    if (hit) {
        hit->distance = best.t * maxDistance;
        hit->point = origin + d * best.t;
        hit->normal = best.normal;
        hit->object = proxies_[bestId].owner;
    }
    return true;
}

}  // namespace eng
