/*
 * Checks the physics system through live objects in a test world: how a character capsule moves
 * and is stopped, what rays hit, when overlaps are reported and what a step costs. The fixture
 * adds a PhysicsWorld and builds boxes, balls and runners, and small probe components on them
 * record, count or answer OnTriggerEnter. A test then calls Move directly, which reports new
 * contacts before it returns, or runs frames of one fixed step, which drive the movers, end stale
 * contacts and carry out destructions. Looped cases share one world, so those that create objects
 * destroy them before the next case begins.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TestWorld.h"

using eng::CollisionFlags;
using eng::GameObject;
using eng::Vec3;
using testing_support::TestWorld;

namespace {

// Frames are run with this length, so one frame is one fixed step. Distances in the tests follow
// from it: a mover at 100 units/s covers 100 * 0.02 = 2 units a step.
constexpr float kStep = 0.02f;

// Records every contact as "name/tag" of the other object.
class Hits : public eng::Component {
    ENG_COMPONENT(Hits, eng::Component)
  public:
    // Kept in call order and compared as a whole list, so a test that expects several names also
    // pins the order in which contacts are delivered.
    std::vector<std::string> seen;
    void OnTriggerEnter(GameObject& other) override {
        seen.push_back(other.name + "/" + other.tag);
    }
};
ENG_DEFINE_COMPONENT(Hits) {}

// Counts contacts without allocating; optionally sends the other object back
// to its pool, as the runner does with coins.
class Tally : public eng::Component {
    ENG_COMPONENT(Tally, eng::Component)
  public:
    int count = 0;
    // The other object is switched off from inside its own contact, so it must not be needed by
    // the rest of the dispatch.
    bool pool = false;
    void OnTriggerEnter(GameObject& other) override {
        ++count;
        if (pool) other.SetActive(false);
    }
};
ENG_DEFINE_COMPONENT(Tally) {}

// What a Reactor does to the world while contacts are still being delivered.
enum class Reaction { None, DestroyOther, DeactivateOther, DestroySelf, Mute };

class Reactor : public eng::Component {
    ENG_COMPONENT(Reactor, eng::Component)
  public:
    Reaction reaction = Reaction::None;
    int count = 0;
    void OnTriggerEnter(GameObject& other) override {
        // Counted before the reaction runs, so a call that destroys or mutes its own object is
        // still in the count.
        ++count;
        switch (reaction) {
            case Reaction::None:
                break;
            case Reaction::DestroyOther:
                world().Destroy(other);
                break;
            case Reaction::DeactivateOther:
                other.SetActive(false);
                break;
            case Reaction::DestroySelf:
                world().Destroy(gameObject());
                break;
            case Reaction::Mute:  // as after a hit that the runner survives
                // Needs a CharacterController on the same object, as the result is used without a
                // null check; only the runner is given this reaction.
                GetComponent<eng::CharacterController>()->detectCollisions = false;
                break;
        }
    }
};
ENG_DEFINE_COMPONENT(Reactor) {}

// Moves its object every fixed step: through its controller when it has one,
// else by writing the transform (a kinematic body).
class Driver : public eng::Component {
    ENG_COMPONENT(Driver, eng::Component)
  public:
    Vec3 velocity;
    // The controller's Move sweeps and can be blocked at once, while a written transform goes
    // wherever it is told and is left for the physics to pick up.
    void FixedUpdate() override {
        const Vec3 step = velocity * eng::Time::deltaTime();
        if (auto* cc = GetComponent<eng::CharacterController>())
            cc->Move(step);
        else
            transform().Translate(step);
    }
};
ENG_DEFINE_COMPONENT(Driver) {}

Vec3 Pos(const GameObject& o) {
    return o.transform().position();
}

class PhysicsTest : public ::testing::Test {
  protected:
    TestWorld tw;
    eng::World& w() { return *tw.world; }
    // Must stay declared after tw: members are initialised in declaration order, and this
    // initialiser already uses tw.world.
    eng::PhysicsWorld& physics = tw.world->AddSystem<eng::PhysicsWorld>();

    bool record = true;  // every volume made below gets a Hits

    void SetUp() override { tw.Frames(1, kStep); }  // deltaTime reads one fixed step

    // The position is local to the parent, so a parent's scale and turn apply to the box as well.
    // Boxes are solid unless asked otherwise, the opposite of Ball's default.
    GameObject& Box(const std::string& name, Vec3 at, Vec3 size, bool trigger = false,
                    GameObject* parent = nullptr) {
        GameObject& o = w().CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        auto* b = o.AddComponent<eng::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        // The flag is read when the volume is made; changing it later leaves existing objects as
        // they are.
        if (record) o.AddComponent<Hits>();
        return o;
    }
    GameObject& Ball(const std::string& name, Vec3 at, float radius, bool trigger = true,
                     GameObject* parent = nullptr) {
        GameObject& o = w().CreateObject(name, parent);
        o.transform().SetLocalPosition(at);
        auto* s = o.AddComponent<eng::SphereCollider>();
        s->radius = radius;
        s->isTrigger = trigger;
        if (record) o.AddComponent<Hits>();
        return o;
    }
    // Capsule from the object's position up to 2 units above it.
    eng::CharacterController& Runner(Vec3 at, float radius = 0.5f) {
        GameObject& o = w().CreateObject("Runner");
        o.tag = "Player";
        o.transform().SetLocalPosition(at);
        auto* cc = o.AddComponent<eng::CharacterController>();
        // With height 2 the centre sits 1 above the object, so the object's position is the
        // capsule's feet. The heights and resting positions in the tests rely on this.
        cc->center = {0, 1, 0};
        cc->radius = radius;
        cc->height = 2;
        if (record) o.AddComponent<Hits>();
        return *cc;
    }
    // Needs a Hits on the object, so it can't be used on volumes made while record is false. The
    // reference points into the component and dies with the object.
    static std::vector<std::string>& SeenBy(GameObject& o) { return o.GetComponent<Hits>()->seen; }
    using Seen = std::vector<std::string>;
};

// ---------------------------------------------------------------- movement

struct GroundCase {
    const char* name;
    // The box is given in the parent's space. In the scaled case its centre is at y = -1 + 2 *
    // 0.25 = -0.5 and its height is 2 * 0.5 = 1, which puts the top at 0; across, the centre is at
    // x = 6 - 4 * 1.5 = 0 and the width is 4 * 5 = 20.
    Vec3 parentAt, parentScale;
    float parentYaw;
    Vec3 boxAt, boxSize;  // the box's top is at y = 0 in every case
};

TEST_F(PhysicsTest, FallingCapsuleLandsOnTheGroundTop) {
    const GroundCase cases[] = {
        {"plain", {}, Vec3::one(), 0, {0, -0.5f, 0}, {20, 1, 20}},
        {"scaled", {6, -1, 0}, {4, 2, 4}, 0, {-1.5f, 0.25f, 0}, {5, 0.5f, 5}},
        // Long along x before the quarter turn: only turned does it reach z = 8.
        {"turned", {0, -0.5f, 3}, Vec3::one(), 90, {0, 0, 0}, {20, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& parent = w().CreateObject(std::string("tile-") + c.name);
        parent.transform().SetLocalPosition(c.parentAt);
        parent.transform().SetLocalScale(c.parentScale);
        parent.transform().SetLocalRotation(eng::Quat::Euler(0, c.parentYaw, 0));
        Box("ground", c.boxAt, c.boxSize, false, &parent);
        // Feet at y = 3 and z = 8. The turned box is centred on z = 3 and reaches 10 either way,
        // to z = 13, so it carries the runner here and after the walk to z = 9.
        eng::CharacterController& cc = Runner({0, 3, 8});
        // One move only lowers the feet to 2.5, still in the air. The 20 that follow ask for 10
        // units more, so the last of them presses on the ground and must itself return Below.
        cc.Move({0, -0.5f, 0});
        EXPECT_FALSE(cc.isGrounded());
        CollisionFlags last = CollisionFlags::None;
        for (int i = 0; i < 20; ++i) last = cc.Move({0, -0.5f, 0});
        EXPECT_TRUE(cc.isGrounded());
        EXPECT_TRUE(Any(last & CollisionFlags::Below));
        // Accepts a rest height from 0 to two skin widths above the top.
        EXPECT_NEAR(Pos(cc.gameObject()).y, cc.skinWidth, cc.skinWidth);
        // Walking along the top keeps it there.
        cc.Move({0, -0.1f, 1});
        EXPECT_TRUE(cc.isGrounded());
        EXPECT_NEAR(Pos(cc.gameObject()).z, 9, 1e-4);
        // Destroying the parent has to take the ground with it. The flush carries this out at
        // once, with no frame in between, so the next case's runner does not meet this ground.
        w().Destroy(cc.gameObject());
        w().Destroy(parent);
        w().FlushPendingDestroys();
    }
    // Each destroyed collider must have left the physics; a volume still listed here would have
    // outlived its object.
    EXPECT_EQ(physics.volumeCount(), 0u);
}

TEST_F(PhysicsTest, CapsuleWalksOffAnEdgeAndFalls) {
    Box("ground", {0, -0.5f, 0}, {4, 1, 4});
    eng::CharacterController& cc = Runner({0, 0.02f, 0});
    cc.Move({0, -0.1f, 0});
    ASSERT_TRUE(cc.isGrounded());
    // At z = 5 the capsule's rear is at 4.5, clear of the edge, so isGrounded has to describe the
    // end of the move and not the ground it started on.
    cc.Move({0, -0.1f, 5});  // well past the edge at z = 2
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_NEAR(Pos(cc.gameObject()).z, 5, 1e-4);
}

struct WallCase {
    const char* name;
    Vec3 delta;
    // Runners start at the origin, so an unblocked case ends exactly at its delta.
    Vec3 expected;  // where the runner ends
    bool blocked;
};

// Only the part of a move that goes into the wall is lost: the slanted case asks for (3, 0, 10)
// and keeps all 3 units of x while z stops at 4.48.
TEST_F(PhysicsTest, WallStopsTheCapsuleAndItSlidesAlong) {
    // Wall face at z = 5; a capsule of radius 0.5 stops with its centre at
    // 4.5 less the skin.
    Box("wall", {0, 1, 5.5f}, {10, 4, 1});
    const float stop = 4.5f - 0.02f;
    const WallCase cases[] = {
        {"short of it", {0, 0, 2}, {0, 0, 2}, false},
        {"straight in", {0, 0, 10}, {0, 0, stop}, true},
        {"slanted in", {3, 0, 10}, {3, 0, stop}, true},
        {"along it", {4, 0, 0}, {4, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::CharacterController& cc = Runner({0, 0, 0});
        const CollisionFlags f = cc.Move(c.delta);
        const Vec3 p = Pos(cc.gameObject());
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
        EXPECT_NEAR(p.z, c.expected.z, 2e-3);
        EXPECT_EQ(Any(f & CollisionFlags::Sides), c.blocked);
        // Velocity comes from the distance covered, not the one asked for: the straight case
        // covers 4.48 units, 4.48 / 0.02 = 224 units/s, where its request of 10 would give 500.
        EXPECT_NEAR(cc.velocity().z, p.z / kStep, 0.2);
        w().Destroy(cc.gameObject());
        w().FlushPendingDestroys();
    }
}

struct ThinCase {
    const char* name;
    Vec3 boxAt, boxSize, start, delta;
    Vec3 expected;
    CollisionFlags flag;
};

// The deltas end far behind the box, so testing only the end position would miss it. The near face
// of a wall 0.02 thick at z = 5 is at 4.99; less the radius 0.5 and the skin 0.02, the runner
// stops at 4.47. The slanted wall is 100 wide so that it still stands in the way after 30 units of
// x.
TEST_F(PhysicsTest, LargeMovesDoNotPassThroughThinBoxes) {
    const ThinCase cases[] = {
        {"thin wall",
         {0, 1, 5},
         {10, 4, 0.02f},
         {0, 0, 0},
         {0, 0, 60},
         {0, 0, 4.49f - 0.02f},
         CollisionFlags::Sides},
        {"thin wall, slanted",
         {0, 1, 5},
         {100, 4, 0.02f},
         {0, 0, 0},
         {30, 0, 30},
         {30, 0, 4.49f - 0.02f},
         CollisionFlags::Sides},
        {"thin floor",
         {0, -0.01f, 0},
         {10, 0.02f, 10},
         {0, 3, 0},
         {0, -80, 0},
         {0, 0.02f, 0},
         CollisionFlags::Below},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& box = Box("thin", c.boxAt, c.boxSize);
        eng::CharacterController& cc = Runner(c.start);
        const CollisionFlags f = cc.Move(c.delta);
        const Vec3 p = Pos(cc.gameObject());
        EXPECT_NEAR(p.x, c.expected.x, 2e-3);
        EXPECT_NEAR(p.y, c.expected.y, 2e-3);
        EXPECT_NEAR(p.z, c.expected.z, 2e-3);
        EXPECT_TRUE(Any(f & c.flag));
        w().Destroy(cc.gameObject());
        w().Destroy(box);
        w().FlushPendingDestroys();
    }
}

TEST_F(PhysicsTest, TriggersAndOwnVolumesDoNotBlockMovement) {
    // Fills z = 4.5 to 5.5, squarely across the path; were it solid, the runner would stop short
    // of 10.
    Box("gate", {0, 1, 5}, {10, 4, 1}, /*trigger=*/true);
    eng::CharacterController& cc = Runner({0, 0, 0});
    // Solid and right in front of the capsule, from z = 0.5 to 0.7, where the capsule's own
    // surface ends at 0.5. As a child of the runner it moves along and must not hold it back.
    Box("backpack", {0, 1, 0.6f}, {1, 1, 0.2f}, false, &cc.gameObject());
    cc.Move({0, 0, 10});
    EXPECT_NEAR(Pos(cc.gameObject()).z, 10, 1e-4);
}

TEST_F(PhysicsTest, CapsuleStartingInsideABoxIsPushedOut) {
    Box("crate", {0, 0.5f, 0}, {2, 1, 2});
    eng::CharacterController& cc = Runner({0, 0.8f, 0});  // feet 0.2 into the top
    cc.Move({0, -0.1f, 0});
    EXPECT_TRUE(cc.isGrounded());
    // The crate's top is at y = 1, so the feet must come out upwards to about one skin above it,
    // although the move itself points down.
    EXPECT_NEAR(Pos(cc.gameObject()).y, 1.02f, 0.02f);
}

// Uses no fixture, so the world has no PhysicsWorld. The wall from z = 4.5 to 5.5 then stops
// nothing, and Move covers the full 10 units without setting a flag.
TEST(PhysicsWithoutWorld, CollidersDoNothingAndMoveJustTranslates) {
    TestWorld tw;
    GameObject& wall = tw.world->CreateObject("wall");
    wall.transform().SetLocalPosition({0, 0, 5});
    wall.AddComponent<eng::BoxCollider>()->size = {10, 10, 1};
    GameObject& r = tw.world->CreateObject("runner");
    auto* cc = r.AddComponent<eng::CharacterController>();
    EXPECT_EQ(cc->Move({0, 0, 10}), CollisionFlags::None);
    EXPECT_EQ(Pos(r).z, 10);
    EXPECT_FALSE(cc->isGrounded());
}

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    bool hits;
    // Read only when a hit is expected.
    float distance;
};

// Triggers are passed over: the ray from y = 10 goes through the coin (4.5 to 5.5) and reports the
// ground 10 units down. The boulder's near side is at x = 3 - 1 = 2, so from x = -5 it is 7 away.
// A ray that starts inside a volume does not hit that volume.
TEST_F(PhysicsTest, RaycastFindsTheFirstSolidVolume) {
    Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    Ball("coin", {0, 5, 0}, 0.5f);  // a trigger on the way down
    Ball("boulder", {3, 1, 0}, 1, /*trigger=*/false);
    const RayCase cases[] = {
        {"down onto the ground", {0, 10, 0}, {0, -1, 0}, 20, true, 10},
        {"too short", {0, 10, 0}, {0, -1, 0}, 5, false, 0},
        {"up into the sky", {0, 1, 0}, {0, 1, 0}, 50, false, 0},
        {"sideways at the boulder", {-5, 1, 0}, {1, 0, 0}, 20, true, 7},
        {"from inside the ground", {0, -0.5f, 0}, {0, -1, 0}, 5, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng::RaycastHit hit;
        ASSERT_EQ(physics.Raycast(c.origin, c.direction, c.maxDistance, &hit), c.hits);
        if (c.hits) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-3);
        }
    }
    eng::RaycastHit hit;
    // The direction need not have unit length, and the normal still comes back as a unit vector
    // pointing up.
    ASSERT_TRUE(physics.Raycast({0, 10, 0}, {0, -2, 0}, 20, &hit));
    EXPECT_EQ(hit.object->name, "ground");
    EXPECT_NEAR(hit.normal.y, 1, 1e-5);
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, ContactBeginsOnceOnBothSidesAndAgainAfterSeparating) {
    GameObject& coin = Ball("Coin", {0, 1, 5}, 0.5f);
    coin.tag = "Coin";
    GameObject& decor = Ball("Decor", {0, 1, 5.2f}, 0.5f);  // no body: no contact with the coin
    eng::CharacterController& cc = Runner({0, 0, 0});
    GameObject& runner = cc.gameObject();

    // Ends with the capsule over z = 4 to 5, inside both balls. No frame runs before the checks,
    // so Move itself has to deliver the contacts.
    cc.Move({0, 0, 4.5f});
    EXPECT_EQ(SeenBy(runner), (Seen{"Coin/Coin", "Decor/Untagged"}));
    EXPECT_EQ(SeenBy(coin), (Seen{"Runner/Player"}));
    EXPECT_EQ(SeenBy(decor), (Seen{"Runner/Player"}));

    // Still overlapping: through fixed steps and small moves, nothing new.
    tw.Frames(3, kStep);
    cc.Move({0, 0, 0.1f});
    tw.Frames(1, kStep);
    EXPECT_EQ(SeenBy(coin).size(), 1u);
    // Counts pairs, not calls: runner with coin and runner with decor make 2, although four
    // handlers were called.
    EXPECT_EQ(physics.contactCount(), 2u);

    cc.Move({0, 0, -4.6f});
    // The way back starts inside the balls, so it takes a step after the move to find the pairs
    // apart and end them. Without it the next approach would not count as a new contact.
    tw.Frames(1, kStep);
    EXPECT_EQ(physics.contactCount(), 0u);
    cc.Move({0, 0, 4.5f});
    EXPECT_EQ(SeenBy(coin), (Seen{"Runner/Player", "Runner/Player"}));
    EXPECT_EQ(SeenBy(runner).size(), 4u);
}

TEST_F(PhysicsTest, DeactivatedCoinIsSilentUntilReactivated) {
    // Reaches from z = 0.3 to 1.3 and so overlaps the runner from the start, with neither of them
    // moving.
    GameObject& coin = Ball("Coin", {0, 1, 0.8f}, 0.5f);
    eng::CharacterController& cc = Runner({0, 0, 0});
    ASSERT_EQ(SeenBy(coin).size(), 0u) << "registering alone reports nothing";
    tw.Frames(1, kStep);
    ASSERT_EQ(SeenBy(coin).size(), 1u);

    coin.SetActive(false);  // back to the pool
    // Deactivation ends the contact at once, without waiting for a step.
    EXPECT_EQ(physics.contactCount(), 0u);
    // Out and back across the coin's place: an inactive volume must not be met by the sweep
    // either.
    cc.Move({0, 0, 3});
    cc.Move({0, 0, -3});
    tw.Frames(2, kStep);
    EXPECT_EQ(SeenBy(coin).size(), 1u);
    EXPECT_EQ(SeenBy(cc.gameObject()).size(), 1u);

    coin.SetActive(true);  // reused where the runner stands
    tw.Frames(1, kStep);
    // The old contact was forgotten on deactivation, so standing in the same place counts as a new
    // one.
    EXPECT_EQ(SeenBy(coin).size(), 2u);
    EXPECT_EQ(SeenBy(cc.gameObject()).size(), 2u);
}

TEST_F(PhysicsTest, MutedControllerReportsOnlyOverlapsThatBeginAfterUnmuting) {
    Box("ground", {0, -0.5f, 20}, {10, 1, 60});
    GameObject& first = Ball("First", {0, 1, 5}, 0.5f);
    GameObject& second = Ball("Second", {0, 1, 10}, 0.5f);
    eng::CharacterController& cc = Runner({0, 0.02f, 0});
    // A child of the runner, so muting the controller is expected to silence this volume as well
    // as the capsule.
    GameObject& magnet = Ball("Magnet", {0, 1, 0}, 1.5f, true, &cc.gameObject());
    magnet.tag = "CoinCollector";

    cc.detectCollisions = false;
    cc.Move({0, -0.1f, 5});
    tw.Frames(2, kStep);
    EXPECT_TRUE(cc.isGrounded()) << "still stands on the ground while muted";
    EXPECT_TRUE(SeenBy(first).empty());
    EXPECT_TRUE(SeenBy(cc.gameObject()).empty());
    EXPECT_TRUE(SeenBy(magnet).empty());

    cc.detectCollisions = true;  // still inside the first coin
    // The overlap with the first coin began while muted, so it counts as already known; neither a
    // step nor a small move may report it late.
    tw.Frames(2, kStep);
    cc.Move({0, -0.1f, 0.1f});
    EXPECT_TRUE(SeenBy(first).empty());

    // Brings the runner to 5 + 0.1 + 4.9 = 10, on the second coin. That overlap begins after
    // unmuting, so both the capsule and the magnet report it.
    cc.Move({0, -0.1f, 4.9f});
    EXPECT_EQ(SeenBy(second), (Seen{"Runner/Player", "Magnet/CoinCollector"}));
    EXPECT_EQ(SeenBy(magnet), (Seen{"Second/Untagged"}));
}

// What a muted capsule is inside is still known, by its own volume only (a
// child volume of its body does not count for it).
TEST_F(PhysicsTest, TouchesTellsWhatTheCapsuleItselfOverlaps) {
    Box("ground", {0, -0.5f, 20}, {10, 1, 60});
    Box("train", {0, 1, 5}, {2, 2, 4}, true).tag = "Train";
    Box("barrier", {6, 1, 5}, {2, 2, 4}, true).tag = "SmallBarigade";
    eng::CharacterController& cc = Runner({0, 0.02f, 0});
    Ball("Magnet", {0, 1, 0}, 9.0f, true, &cc.gameObject()).tag = "CoinCollector";
    cc.detectCollisions = false;
    tw.Frames(1, kStep);
    // The barrier's nearest edge, at x = 5 and z = 3, is about 5.8 from the magnet's centre and
    // well within its 9 units, while the capsule ends at z = 0.5.
    EXPECT_FALSE(physics.Touches(cc, {"Train", "SmallBarigade"}))
        << "the magnet reaches both; the capsule neither";

    cc.Move({0, -0.1f, 5});
    EXPECT_TRUE(physics.Touches(cc, {"Train"}));
    // One matching tag in the list is enough.
    EXPECT_TRUE(physics.Touches(cc, {"Car", "Train"}));
    EXPECT_FALSE(physics.Touches(cc, {"SmallBarigade"}));
    EXPECT_TRUE(SeenBy(cc.gameObject()).empty()) << "muted: nothing reported";

    // Ends at z = 10, beyond the train's far side at 7. Until the next step, Touches still covers
    // the whole path of this move.
    cc.Move({0, -0.1f, 5});
    EXPECT_TRUE(physics.Touches(cc, {"Train"})) << "swept through on the way out";
    tw.Frames(1, kStep);
    EXPECT_FALSE(physics.Touches(cc, {"Train"})) << "and clear of it by the next step";
}

struct FastCase {
    const char* name;
    bool controller;
};

TEST_F(PhysicsTest, FastBodyDoesNotSkipASmallTriggerBetweenSteps) {
    // 100 units/s at 50 Hz: the mover sits at z = 0.1, 2.1, 4.1, 6.1 ... and
    // never overlaps the coin (4.75..5.25) at any one of those.
    const FastCase cases[] = {{"controller", true}, {"kinematic body", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& coin = Ball("Coin", {0, 1, 5}, 0.25f);
        GameObject& mover = w().CreateObject("Mover");
        mover.transform().SetLocalPosition({0, 0, 0.1f});
        if (c.controller) {
            auto* cc = mover.AddComponent<eng::CharacterController>();
            cc->center = {0, 1, 0};
            cc->radius = 0.25f;
            // A height of twice the radius makes the capsule a plain ball, the same shape as the
            // kinematic body's sphere, so both cases put the same volume through the same path.
            cc->height = 0.5f;
        } else {
            mover.AddComponent<eng::Rigidbody>();
            auto* s = mover.AddComponent<eng::SphereCollider>();
            s->center = {0, 1, 0};
            s->radius = 0.25f;
        }
        mover.AddComponent<Hits>();
        mover.AddComponent<Driver>()->velocity = {0, 0, 100};
        // Ten steps of 2 units bring the mover to about z = 20, far past the coin, so a second
        // report would have shown by then.
        tw.Frames(10, kStep);
        EXPECT_GT(Pos(mover).z, 15);
        EXPECT_EQ(SeenBy(coin), (Seen{"Mover/Untagged"}));
        EXPECT_EQ(SeenBy(mover), (Seen{"Coin/Untagged"}));
        w().Destroy(mover);
        w().Destroy(coin);
        tw.Frames(1, kStep);
    }
}

// Coins in flight on one layer: they meet the rest, never each other, and
// the matrix can change while they are in.
TEST_F(PhysicsTest, VolumesOnLayersThatIgnoreEachOtherNeverMeet) {
    constexpr int kFlying = 8, kGhost = 9;
    physics.IgnoreLayerCollision(kFlying, kFlying);
    physics.IgnoreLayerCollision(kFlying, kGhost);
    // Asked in the reverse order of the call that set it: the matrix is symmetric.
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(kGhost, kFlying));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(kGhost, kGhost));
    auto flying = [&](const std::string& name, Vec3 at, bool body) -> GameObject& {
        GameObject& o = Ball(name, at, 0.5f);
        o.layer = kFlying;
        if (body) o.AddComponent<eng::Rigidbody>();
        return o;
    };
    GameObject& a = flying("A", {0, 1, 0}, true);
    GameObject& b = flying("B", {0, 1, 0.3f}, true);
    GameObject& still = flying("Still", {0, 1, -0.3f}, false);
    Ball("Wall", {0.3f, 1, 0}, 0.5f);
    tw.Frames(1, kStep);
    EXPECT_EQ(SeenBy(a), (Seen{"Wall/Untagged"}));
    EXPECT_EQ(SeenBy(b), (Seen{"Wall/Untagged"}));
    // Silent for two reasons: the layer keeps it from A and B, and against the wall neither side
    // has a body.
    EXPECT_TRUE(SeenBy(still).empty());

    // Passing false lets the layer meet itself again. Pairs that already overlap are then reported
    // in the next step, while the contacts with the wall go on and are not repeated.
    physics.IgnoreLayerCollision(kFlying, kFlying, false);
    tw.Frames(1, kStep);
    EXPECT_EQ(SeenBy(a), (Seen{"Wall/Untagged", "Still/Untagged", "B/Untagged"}));
    EXPECT_EQ(SeenBy(still), (Seen{"A/Untagged", "B/Untagged"}));

    // A controller passes through solid volumes of a layer it ignores.
    eng::CharacterController& cc = Runner({5, 0, 0});
    cc.gameObject().layer = kFlying;
    Box("Ghost wall", {5, 1, 3}, {4, 4, 0.5f}).layer = kGhost;
    Box("Wall", {5, 1, 8}, {4, 4, 0.5f});
    cc.Move({0, 0, 10});
    // Past the ghost wall at z = 3, but stopped by the ordinary one, whose face is at 7.75: less
    // the radius and the skin that gives about 7.23, between the two bounds.
    EXPECT_GT(Pos(cc.gameObject()).z, 6);
    EXPECT_LT(Pos(cc.gameObject()).z, 7.5f);
}

TEST_F(PhysicsTest, PlacedBodyIsNotSweptAcrossTheGap) {
    GameObject& coin = Ball("Coin", {0, 1, 100}, 0.5f);
    GameObject& mover = w().CreateObject("Mover");
    mover.AddComponent<eng::Rigidbody>();
    mover.AddComponent<eng::SphereCollider>()->radius = 0.5f;
    tw.Frames(1, kStep);
    mover.transform().SetLocalPosition({0, 0, 300});  // a restart, not a move
    tw.Frames(1, kStep);
    EXPECT_TRUE(SeenBy(coin).empty());
}

TEST_F(PhysicsTest, ChildVolumeOfABodyReportsAsItsOwnObject) {
    GameObject& coin = Ball("Coin", {0, 1, 10}, 0.5f);
    eng::CharacterController& cc = Runner({0, 0, 0});
    GameObject& runner = cc.gameObject();
    GameObject& magnet = Ball("Magnet", {0, 1, 0}, 3, true, &runner);
    magnet.tag = "CoinCollector";
    // The magnet encloses the runner's capsule throughout, which makes this step a real test of
    // the rule.
    tw.Frames(1, kStep);
    EXPECT_TRUE(SeenBy(magnet).empty()) << "a body's own volumes never touch each other";

    // At z = 7 the magnet reaches to 10 and the coin begins at 9.5, while the capsule ends at 7.5.
    cc.Move({0, 0, 7});  // the magnet reaches the coin, the capsule does not
    EXPECT_EQ(SeenBy(coin), (Seen{"Magnet/CoinCollector"}));
    EXPECT_EQ(SeenBy(magnet), (Seen{"Coin/Untagged"}));
    EXPECT_TRUE(SeenBy(runner).empty());

    cc.Move({0, 0, 3});
    // The magnet's contact has gone on since the last move, so only the capsule's own contact is
    // added.
    EXPECT_EQ(SeenBy(coin), (Seen{"Magnet/CoinCollector", "Runner/Player"}));
    EXPECT_EQ(SeenBy(runner), (Seen{"Coin/Untagged"}));
}

TEST_F(PhysicsTest, VolumeJoinsABodyAddedAfterIt) {
    GameObject& coin = Ball("Coin", {0, 0, 5}, 0.5f);
    GameObject& rail = Box("Rail", {0, 0, 5}, {1, 1, 4});  // solid on solid: never a contact
    GameObject& cart = w().CreateObject("Cart");
    cart.AddComponent<eng::BoxCollider>();  // before the body marker
    cart.AddComponent<eng::Rigidbody>();
    cart.transform().SetLocalPosition({0, 0, 5});
    tw.Frames(1, kStep);
    EXPECT_EQ(SeenBy(coin), (Seen{"Cart/Untagged"}));
    EXPECT_TRUE(SeenBy(rail).empty());
    cart.GetComponent<eng::Rigidbody>()->SetEnabled(false);  // static again: no more contacts
    // Leaving and coming back makes a fresh overlap, so a count that stays at 1 is due to the
    // missing body and not to a contact still going on.
    cart.transform().SetLocalPosition({0, 0, 0});
    tw.Frames(1, kStep);
    cart.transform().SetLocalPosition({0, 0, 5});
    tw.Frames(1, kStep);
    EXPECT_EQ(SeenBy(coin).size(), 1u);
}

struct ReactionCase {
    const char* name;
    Reaction reaction;
    // Calls expected on each side. For a pair the runner is called first, then the coin, and A's
    // pair comes before B's. A coin that the runner destroys or pools is therefore never called
    // itself, and a runner that destroys itself ends the batch after one call.
    int runnerCalls, aCalls, bCalls;
    // Pairs still tracked after two more steps. Muting leaves 2: B's contact is dropped from the
    // reports but still known to the physics.
    size_t contactsAfter;
};

TEST_F(PhysicsTest, HandlersThatRemoveObjectsDuringDispatchAreSafe) {
    const ReactionCase cases[] = {
        {"nothing", Reaction::None, 2, 1, 1, 2},
        {"destroys the coin", Reaction::DestroyOther, 2, 0, 0, 0},
        {"pools the coin", Reaction::DeactivateOther, 2, 0, 0, 0},
        {"destroys itself", Reaction::DestroySelf, 1, 0, 0, 0},
        // The contact under way is finished; the next one in the batch is dropped.
        {"mutes itself", Reaction::Mute, 1, 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& a = Ball("A", {0, 1, 5}, 0.5f);
        GameObject& b = Ball("B", {0, 1.2f, 5}, 0.5f);
        a.AddComponent<Reactor>();
        b.AddComponent<Reactor>();
        eng::CharacterController& cc = Runner({0, 0, 0});
        GameObject& runner = cc.gameObject();
        auto* r = runner.AddComponent<Reactor>();
        r->reaction = c.reaction;
        // These read as null once their object is destroyed, so the checks and the cleanup below
        // can pass over the ones that a reaction removed.
        const eng::ObjectRef refs[] = {a, b, runner};

        const int expected[] = {c.aCalls, c.bCalls, c.runnerCalls};
        auto expectCounts = [&] {
            for (int i = 0; i < 3; ++i)
                if (GameObject* o = refs[i].get()) {
                    EXPECT_EQ(o->GetComponent<Reactor>()->count, expected[i]) << o->name;
                }
        };

        cc.Move({0, 0, 5});
        // Reading r is still valid here even when the runner destroyed itself, because
        // destructions wait for the next frame. After the frames below only the refs may be used.
        EXPECT_EQ(r->count, c.runnerCalls);
        expectCounts();
        tw.Frames(2, kStep);  // destructions run; later steps must not report again
        EXPECT_EQ(physics.contactCount(), c.contactsAfter);
        expectCounts();

        for (const eng::ObjectRef& o : refs)
            if (o) w().Destroy(*o);
        tw.Frames(1, kStep);
        EXPECT_EQ(physics.volumeCount(), 0u);
    }
}

TEST_F(PhysicsTest, RelocatedVolumesAreFoundWhereTheyNowAre) {
    struct Case {
        const char* name;
        bool moveParent;
    };
    // Both ways bring the coin to z = 10: its own local position is set to 10, or the tile moves
    // by -290 under a coin at 300. In the second case the coin's own transform is never written.
    for (const Case& c : {Case{"coin moved", false}, Case{"tile under it moved", true}}) {
        SCOPED_TRACE(c.name);
        GameObject& tile = w().CreateObject("Tile");
        GameObject& coin = Ball("Coin", {0, 1, 300}, 0.5f, true, &tile);
        GameObject& old = Ball("Old", {0, 1, 5}, 0.5f);  // marks where the runner passes
        // Lets the physics take in the coin at z = 300 before it is moved away.
        tw.Frames(1, kStep);
        if (c.moveParent)
            tile.transform().SetLocalPosition({0, 0, -290});
        else
            coin.transform().SetLocalPosition({0, 1, 10});
        tw.Frames(1, kStep);
        eng::CharacterController& cc = Runner({0, 0, 0});
        cc.Move({0, 0, 5});
        cc.Move({0, 0, 5});
        EXPECT_EQ(SeenBy(cc.gameObject()), (Seen{"Old/Untagged", "Coin/Untagged"}));
        // The coin is not in the list because it goes with the tile, its parent.
        for (GameObject* o : {&tile, &old, &cc.gameObject()}) w().Destroy(*o);
        tw.Frames(1, kStep);
    }
}

TEST_F(PhysicsTest, QueriesSeeVolumesWhereTheyNowAreAndRelistThem) {
    // A mover sees a wall that moved since its last move.
    Box("wall", {0, 1, 6.5f}, {10, 4, 1});
    eng::CharacterController& cc = Runner({0, 0, 0});
    cc.Move({0, 0, 4});
    ASSERT_NEAR(Pos(cc.gameObject()).z, 4, 1e-4);
    w().Find("wall")->transform().SetLocalPosition({0, 1, 5.5f});  // face at 5
    // No step runs after the wall is moved. From z = 4 the runner asks for 6 and has to stop at 5
    // - 0.5 - 0.02 = 4.48, so the sweep must use the wall's present place.
    cc.Move({0, 0, 2});
    EXPECT_NEAR(Pos(cc.gameObject()).z, 5 - 0.5f - cc.skinWidth, 2e-3);

    // A volume found off its slabs is listed where it now is.
    GameObject& crate = Box("crate", {0, 0.5f, 40}, {2, 1, 2});
    EXPECT_TRUE(physics.Raycast({0, 5, 40}, {0, -1, 0}, 10));
    crate.transform().SetLocalPosition({0, 0.5f, -40});
    // Again without a step: the crate must be gone from its old place and, with the next ray,
    // found at its new one.
    EXPECT_FALSE(physics.Raycast({0, 5, 40}, {0, -1, 0}, 10));
    EXPECT_TRUE(physics.Raycast({0, 5, -40}, {0, -1, 0}, 10));
}

TEST_F(PhysicsTest, VolumeMovedFromAfarIsFoundAtOnce) {
    record = false;
    for (int i = 0; i < 1000; ++i) Ball("far", {0, 1, 1000.0f + i}, 0.4f);
    record = true;
    GameObject& coin = Ball("Coin", {0, 1, 1500.5f}, 0.4f);
    GameObject& row = w().CreateObject("Row");
    GameObject& child = Ball("Child", {0, 1, 0}, 0.4f, true, &row);
    row.transform().SetLocalPosition({0, 0, 2000});
    tw.Frames(1, kStep);
    coin.transform().SetLocalPosition({0, 1, 5});  // nothing near it looks there
    // Puts the child at z = 8, in the runner's path, though only its parent's transform changes.
    row.transform().SetLocalPosition({0, 0, 8});   // the child moves with it
    eng::CharacterController& cc = Runner({0, 0, 0});
    // Called with no step after the two moves, so this one sweep has to find both volumes where
    // they now stand.
    cc.Move({0, 0, 10});
    EXPECT_EQ(SeenBy(coin), (Seen{"Runner/Player"}));
    EXPECT_EQ(SeenBy(child), (Seen{"Runner/Player"}));
}

// A box that counts how often the physics reads its placement.
class CountedBox : public eng::BoxCollider {
    ENG_COMPONENT(CountedBox, eng::BoxCollider)
  public:
    // Mutable because the override that counts is const.
    mutable int reads = 0;
    eng::physics::RoundedBox WorldShape(const eng::physics::Affine& m) const override {
        ++reads;
        return BoxCollider::WorldShape(m);
    }
};
ENG_DEFINE_COMPONENT(CountedBox) {}

TEST_F(PhysicsTest, StepsReadOnlyTheVolumesThatMoved) {
    std::vector<CountedBox*> boxes;
    GameObject& block = w().CreateObject("block");
    for (int i = 0; i < 50; ++i) {
        // The first five boxes are children of the block and move when it does, without being
        // written to themselves.
        GameObject& o = w().CreateObject("box", i < 5 ? &block : nullptr);
        o.transform().SetLocalPosition({0, 0, i * 3.0f});
        boxes.push_back(o.AddComponent<CountedBox>());
    }
    eng::CharacterController& cc = Runner({0, 5, -10});
    cc.gameObject().AddComponent<Driver>()->velocity = {0, 0, 20};
    tw.Frames(2, kStep);
    auto total = [&] {
        int n = 0;
        // Sums the reads and sets each counter back to 0, so one call covers only what happened
        // since the last.
        for (CountedBox* b : boxes) n += std::exchange(b->reads, 0);
        return n;
    };
    // Drops the reads made while the boxes were being set up.
    total();
    tw.Frames(20, kStep);
    EXPECT_EQ(total(), 0) << "the runner passing by re-reads nothing that stayed put";
    boxes[30]->transform().SetLocalPosition({1, 0, 90});
    block.transform().SetLocalPosition({0, 1, 0});
    tw.Frames(3, kStep);
    // Has to come before total(), which clears the counter. Three steps ran, yet the box is read
    // once, in answer to its one move.
    EXPECT_EQ(boxes[30]->reads, 1);
    EXPECT_EQ(total(), 6) << "the moved box and the block's five";
}

TEST_F(PhysicsTest, SteadyStepsAllocateNothing) {
    // A track of ground tiles and pooled coins from one template, and a runner
    // that collects them as it goes.
    record = false;
    for (int i = 0; i < 60; ++i) Box("tile", {0, -0.5f, i * 10.0f}, {8, 1, 10});
    for (int i = 0; i < 40; ++i) Box("block", {i % 2 ? 2.5f : -2.5f, 1, i * 15.0f}, {1, 2, 1});
    GameObject& coinTemplate = w().CreateTemplate("Coin");
    coinTemplate.AddComponent<eng::SphereCollider>()->isTrigger = true;
    // Tally is used here because Hits builds strings and would itself allocate during the measured
    // steps.
    coinTemplate.AddComponent<Tally>();
    for (int i = 0; i < 300; ++i) {
        GameObject& coin = w().Instantiate(coinTemplate);
        // Three lanes at x = -2.5, 0 and 2.5, one coin per unit of z. The middle lane has a coin
        // every 3 units, so 200 steps of 1 unit pass about 66, well above the 30 asked for below.
        coin.transform().SetLocalPosition({(i % 3 - 1) * 2.5f, 1, i * 1.0f});
    }
    eng::CharacterController& cc = Runner({0, 0.02f, 0});
    auto* tally = cc.gameObject().AddComponent<Tally>();
    tally->pool = true;
    // Each step goes 1 unit forward and presses 0.1 down, which keeps the runner on the tiles. The
    // 260 steps end near z = 260, well inside the track of almost 600 units.
    cc.gameObject().AddComponent<Driver>()->velocity = {0, -5, 50};

    // A warm-up before the count starts, so that storage which grows in the first steps is not
    // measured.
    tw.Frames(60, kStep);
    const int before = tally->count;
    testing_support::AllocationScope scope;
    tw.Frames(200, kStep);
    EXPECT_EQ(scope.count(), 0u);
    EXPECT_GT(tally->count - before, 30) << "the measured steps did collect coins";
    EXPECT_TRUE(cc.isGrounded());
}

}  // namespace
