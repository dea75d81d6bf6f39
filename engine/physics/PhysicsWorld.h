#pragma once
// The physics of one world: its volumes, the bodies that own some of them,
// trigger contacts between them and the character movers' collisions.
//
// Volumes that belong to no body (coins, obstacles, track pieces) are listed
// in slabs along z, the track's length, so that a body only ever looks at
// the few volumes near it however long the track grows. A volume's placement
// is read when it is switched on and again only when its transform (or one
// above it) moves: volumes that stay put cost nothing per step.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Geometry.h"

namespace eng {

class Collider;
class CharacterController;
enum class CollisionFlags : uint8_t;

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    ObjectRef object;
};

class PhysicsWorld : public WorldSystem {
  public:
    explicit PhysicsWorld(float slabDepth = 4.0f);
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A body that got further than this between two evaluations was placed
    // there, not moved, and is not swept across the gap.
    float teleportDistance = 50.0f;

    // Volumes on these two layers never meet: no contacts between them, and
    // a controller on one passes through the other's. Each volume reads what
    // its layer meets when it is read (switched on or moved), so the check per
    // pair is one bit. Layers are 0..31; others count as 0.
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    // Re-reads placements, then finds and reports the contacts that began.
    void FixedStep(float dt) override;
    // Every volume moved with the objects: sweeps, listing and contacts
    // carry on as if nothing happened.
    void OriginShifted(Vec3 by) override;

    // The first solid volume along the ray; triggers and volumes the ray
    // starts in are passed through.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr);

    size_t volumeCount() const { return live_; }
    size_t contactCount() const { return contacts_.size(); }
    // Whether `c` itself met, in the last evaluation of its body (its last
    // move, swept, or the last step), a volume on an object with one of these
    // tags; reported or not: a muted body's contacts count too.
    bool Touches(const Collider& c, std::initializer_list<std::string_view> tags) const;
    // The same for the tags `tagMatches` takes.
    bool Touches(const Collider& c,
                 const std::function<bool(std::string_view tag)>& tagMatches) const;

    // For the components.
    void Register(Collider& c);
    void Unregister(Collider& c);
    bool IsRegistered(const Collider& c) const;
    void RegisterBody(Component& body, CharacterController* controller);
    void UnregisterBody(Component& body);
    // Where the controller ends up (as an offset) when it moves by `delta`.
    CollisionFlags MoveController(CharacterController& cc, Vec3 delta, Vec3& moved, bool& grounded);
    // Contacts of the controller's body right after it moved.
    void AfterMove(CharacterController& cc);

  private:
    enum class Home : uint8_t { None, Slabs, Wide, Body };
    struct Proxy {
        Collider* collider = nullptr;  // null: a free slot
        GameObject* owner = nullptr;
        GameObject* body = nullptr;                 // the body it belongs to
        CharacterController* controller = nullptr;  // that body's, if it has one
        physics::RoundedBox shape;
        physics::Aabb bounds;           // of the shape, kept with it
        Vec3 sweptFrom;                 // middle of the shape at the previous evaluation
        int32_t slab0 = 0, slab1 = -1;  // where it is listed
        uint32_t gen = 0, mark = 0;
        uint32_t layerBit = 1, meets = ~0u;  // its layer, and the layers it meets
        Home home = Home::None;
        bool trigger = false, solid = false;
    };
    struct BodyEntry {
        Component* comp;
        GameObject* obj;
        CharacterController* controller;
    };
    struct Contact {
        uint32_t a, b, pass;  // a < b
    };
    struct Begin {
        uint32_t self, selfGen, other, otherGen;  // self: the body's side
    };

    void Refresh(Proxy& p);
    static uint32_t LayerIndex(int layer) {
        return layer >= 0 && layer < 32 ? static_cast<uint32_t>(layer) : 0;
    }
    static bool Meet(const Proxy& a, const Proxy& b) { return (a.meets & b.layerBit) != 0; }
    // Reads what was switched on or moved since the last look.
    void Sync();
    void ResolveBody(uint32_t id);
    void Place(uint32_t id);
    void ListBodyLayer(uint32_t id, bool on);
    void Unplace(uint32_t id);
    void Relist(uint32_t id);
    int32_t SlabOf(float z) const;
    std::vector<uint32_t>& Slab(int32_t s);
    // Calls fn for every listed volume on one of `layers` whose bounds touch box.
    template <class Fn>
    void Query(const physics::Aabb& box, uint32_t layers, Fn&& fn);

    void EvaluatePass(const GameObject* only);
    void EvaluateVolume(uint32_t id);
    void TestPair(uint32_t id, const physics::RoundedBox& from, Vec3 d, uint32_t other);
    void Touch(uint32_t id, uint32_t other);
    // Contacts are found by pair in a hash table of their indices, so a
    // lookup costs the same however many contacts are held.
    static uint64_t PairKey(uint32_t lo, uint32_t hi) { return (uint64_t{hi} << 32) | lo; }
    uint32_t* FindContactSlot(uint64_t key);
    void IndexContacts();
    void PruneContacts(const GameObject* only);
    void Dispatch();
    void Deliver(uint32_t self, uint32_t selfGen, uint32_t other, uint32_t otherGen);
    bool Live(uint32_t id, uint32_t gen) const;
    bool Suppressed(uint32_t id) const;

    float slabDepth_, invSlabDepth_;
    uint32_t layerMeets_[32];
    std::vector<Proxy> proxies_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
    std::vector<std::vector<uint32_t>> slabs_;
    std::vector<uint32_t> wide_;         // too long for slabs: checked by every query
    std::vector<uint32_t> bodyVolumes_;  // volumes that belong to a body
    // The same by layer, so that a body volume walks only the layers it meets.
    std::vector<uint32_t> bodyByLayer_[32];
    uint32_t bodyLayers_ = 0;  // the layers with a list that is not empty
    // Registered since the last look: their fields are usually set right
    // after the component is added, so they are read again before use.
    std::vector<uint32_t> fresh_;
    std::vector<BodyEntry> bodies_;
    std::vector<Contact> contacts_;
    // Open addressing: kNoContact or an index into contacts_; its size is a
    // power of two at least twice the number of contacts.
    std::vector<uint32_t> contactTable_;
    std::vector<Begin> begins_;
    std::vector<Transform*> moved_;
    std::vector<uint32_t> moveCandidates_, scratchIds_;
    std::vector<Collider*> scratchColliders_;
    World* world_ = nullptr;  // of the first volume; the one this system serves
    uint32_t stamp_ = 0, pass_ = 0;
    bool dispatching_ = false;
};

}  // namespace eng
