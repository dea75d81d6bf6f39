// The floating origin: the world moves back under the action, invisibly to
// the objects, their components and the physics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/TestWorld.h"

using eng::GameObject;
using eng::Vec3;
using testing_support::TestWorld;

namespace {

constexpr float kStep = 0.02f;

// Keeps a world position of its own and asks for a shift from its tick.
class OriginKeeper : public eng::Component {
    ENG_COMPONENT(OriginKeeper, eng::Component)
  public:
    Vec3 mark;
    Vec3 askShift;
    std::vector<Vec3> shifts;
    // Where its object is when the shift happens (it has already moved).
    std::vector<Vec3> seenAt;
    void Update() override {
        if (askShift == Vec3::zero()) return;
        world().ShiftOrigin(askShift);
        askShift = Vec3::zero();
    }
    void OnOriginShift(Vec3 by) override {
        mark -= by;
        shifts.push_back(by);
        seenAt.push_back(transform().position());
    }
};
ENG_DEFINE_COMPONENT(OriginKeeper) {}

class OriginHits : public eng::Component {
    ENG_COMPONENT(OriginHits, eng::Component)
  public:
    int count = 0;
    void OnTriggerEnter(GameObject&) override { ++count; }
};
ENG_DEFINE_COMPONENT(OriginHits) {}

class OriginDriver : public eng::Component {
    ENG_COMPONENT(OriginDriver, eng::Component)
  public:
    Vec3 velocity;
    void FixedUpdate() override { transform().Translate(velocity * eng::Time::deltaTime()); }
};
ENG_DEFINE_COMPONENT(OriginDriver) {}

TEST(Origin, ShiftMovesEveryObjectAtTheFrameEndAndTellsComponents) {
    TestWorld tw;
    eng::World& w = *tw.world;
    GameObject& root = w.CreateObject("Root");
    root.transform().SetLocalPosition({1, 2, 2000});
    GameObject& child = w.CreateObject("Child", &root);
    child.transform().SetLocalPosition({0, 0, 5});
    GameObject& off = w.CreateObject("Off");
    off.transform().SetLocalPosition({0, 0, 1500});
    OriginKeeper* keeper = off.AddComponent<OriginKeeper>();
    keeper->mark = {0, 0, 1600};
    off.SetActive(false);  // inactive objects move too
    OriginKeeper* asker = root.AddComponent<OriginKeeper>();
    tw.Frames(1);

    asker->askShift = {0, 0, 1024};
    tw.Frames(1);
    EXPECT_EQ(child.transform().position(), (Vec3{1, 2, 981}));
    EXPECT_EQ(child.transform().localPosition(), (Vec3{0, 0, 5}));
    EXPECT_EQ(off.transform().position(), (Vec3{0, 0, 476}));
    EXPECT_EQ(keeper->mark, (Vec3{0, 0, 576}));
    ASSERT_EQ(asker->shifts.size(), 1u);
    EXPECT_EQ(asker->seenAt[0], (Vec3{1, 2, 976})) << "components hear of it after the move";
    EXPECT_EQ(w.origin().z, 1024.0);

    // Outside a frame it happens at once; shifts add up in double precision.
    for (int i = 0; i < 5000; ++i) w.ShiftOrigin({0, 0, 1024});
    EXPECT_EQ(w.origin().z, 1024.0 * 5001);
    EXPECT_EQ(w.originShifts(), 5001u);
}

TEST(Origin, ASceneLoadStartsAgainAtZero) {
    TestWorld tw;
    eng::World& w = *tw.world;
    GameObject* kept = nullptr;
    w.RegisterScene(0, "Main", [&](eng::World& world) {
        world.CreateObject("Track").transform().SetLocalPosition({0, 0, 10});
    });
    w.LoadSceneNow(0);
    kept = &w.CreateObject("Kept");
    kept->transform().SetLocalPosition({0, 0, 50});
    w.DontDestroyOnLoad(*kept);
    w.ShiftOrigin({0, 0, 2048});
    EXPECT_EQ(w.Find("Track")->transform().position().z, 10 - 2048);

    w.LoadScene(0);
    tw.Frames(1);
    EXPECT_EQ(w.origin().z, 0.0);
    EXPECT_EQ(w.Find("Track")->transform().position().z, 10);
    EXPECT_EQ(kept->transform().position().z, 50);
}

class OriginPhysics : public ::testing::Test {
  protected:
    TestWorld tw;
    eng::World& w() { return *tw.world; }
    eng::PhysicsWorld& physics = tw.world->AddSystem<eng::PhysicsWorld>();

    GameObject& Ball(const std::string& name, Vec3 at, float radius) {
        GameObject& o = w().CreateObject(name);
        o.transform().SetLocalPosition(at);
        auto* s = o.AddComponent<eng::SphereCollider>();
        s->radius = radius;
        s->isTrigger = true;
        o.AddComponent<OriginHits>();
        return o;
    }
    GameObject& Mover(Vec3 at, Vec3 velocity) {
        GameObject& o = Ball("Mover", at, 0.25f);
        o.AddComponent<eng::Rigidbody>();
        o.AddComponent<OriginDriver>()->velocity = velocity;
        return o;
    }
};

TEST_F(OriginPhysics, AFastBodySweepsAcrossAShiftAndOngoingContactsStay) {
    // 100 units/s at 50 Hz: the mover sits at z = 2.1, 4.1, 6.1 ... and only
    // its sweep meets the coin (4.75..5.25), in the step after the shift.
    GameObject& coin = Ball("Coin", {0, 0, 5}, 0.25f);
    GameObject& pad = Ball("Pad", {0, 0, 0}, 3.0f);  // overlaps the mover until z = 3.25
    GameObject& mover = Mover({0, 0, 0.1f}, {0, 0, 100});
    tw.Frames(2, kStep);
    ASSERT_NEAR(mover.transform().position().z, 4.1f, 1e-4f);
    EXPECT_EQ(pad.GetComponent<OriginHits>()->count, 1);

    w().ShiftOrigin({0, 0, 1024});
    tw.Frames(3, kStep);
    EXPECT_EQ(coin.GetComponent<OriginHits>()->count, 1);
    EXPECT_EQ(mover.GetComponent<OriginHits>()->count, 2);  // the pad, then the coin
    EXPECT_NEAR(mover.transform().position().z, 10.1f - 1024, 1e-3f);

    // An overlap that spans a shift is not reported again.
    GameObject& big = Ball("Big", mover.transform().position(), 5.0f);
    tw.Frames(1, kStep);
    EXPECT_EQ(big.GetComponent<OriginHits>()->count, 1);
    w().ShiftOrigin({0, 0, -1024});
    tw.Frames(1, kStep);
    EXPECT_EQ(big.GetComponent<OriginHits>()->count, 1);
}

}  // namespace
