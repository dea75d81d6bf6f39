// Physics cost of one fixed step while the runner crosses the track: its move
// (with ground and obstacle collision and its contacts) plus the world's step.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/AllocCounter.h"

namespace {

constexpr float kTrackLength = 1000;
constexpr float kStep = 0.02f;

struct Track {
    std::unique_ptr<eng::World> world;
    eng::PhysicsWorld* physics = nullptr;
    eng::CharacterController* runner = nullptr;
};

eng::GameObject& Place(eng::World& w, const char* name, eng::Vec3 at) {
    eng::GameObject& o = w.CreateObject(name);
    o.transform().SetLocalPosition(at);
    return o;
}

// Per `lengths` of 1,000 units: 100 ground tiles, 100 blocks in the side
// lanes and 500 coins over the three lanes.
Track MakeTrack(int lengths) {
    Track t;
    t.world = std::make_unique<eng::World>(eng::Services{});
    eng::World& w = *t.world;
    t.physics = &w.AddSystem<eng::PhysicsWorld>();
    {
        eng::World::BuildScope scope(w);
        for (int i = 0; i < 100 * lengths; ++i) {
            const float z = i * 10.0f;
            Place(w, "tile", {0, -0.5f, z + 5}).AddComponent<eng::BoxCollider>()->size = {8, 1, 10};
            Place(w, "block", {i % 2 ? 2.5f : -2.5f, 1, z + 3})
                .AddComponent<eng::BoxCollider>()
                ->size = {1.5f, 2, 1.5f};
        }
        for (int i = 0; i < 500 * lengths; ++i) {
            auto* s = Place(w, "coin", {(i % 3 - 1) * 2.5f, 1, i * 2.0f})
                          .AddComponent<eng::SphereCollider>();
            s->isTrigger = true;
        }
        eng::GameObject& runner = Place(w, "runner", {0, 0.02f, 0});
        t.runner = runner.AddComponent<eng::CharacterController>();
        t.runner->center = {0, 1, 0};
        auto* magnet = w.CreateObject("magnet", &runner).AddComponent<eng::SphereCollider>();
        magnet->isTrigger = true;
        magnet->radius = 3;
        magnet->center = {0, 1, 0};
    }
    w.Step(kStep);
    return t;
}

// 100 units/s: 2 units per fixed step.
void BM_PhysicsStepOnTrack(benchmark::State& state) {
    const int lengths = static_cast<int>(state.range(0));
    Track t = MakeTrack(lengths);
    eng::Transform& tr = t.runner->transform();
    size_t allocs = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        if (tr.localPosition().z > kTrackLength * lengths - 10) tr.SetLocalPosition({0, 0.02f, 0});
        testing_support::AllocationScope scope;
        t.runner->Move({0, -0.1f, 2});
        t.physics->FixedStep(kStep);
        allocs += scope.count();
        ++steps;
    }
    state.counters["volumes"] = static_cast<double>(t.physics->volumeCount());
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps);
}
BENCHMARK(BM_PhysicsStepOnTrack)
    ->Arg(1)
    ->Arg(4)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The magnet makes the coins it pulls bodies while they fly (so that they meet
// obstacles): the step should grow with the coins in flight, a handful at a
// time, not with the coins on the track. Arg: coins flying beside the runner.
void BM_PhysicsStepWithPulledCoins(benchmark::State& state) {
    const int flying = static_cast<int>(state.range(0));
    Track t = MakeTrack(1);
    eng::World& w = *t.world;
    // As the game has them: coins in flight do not meet each other.
    constexpr int kCoinLayer = 8;
    t.physics->IgnoreLayerCollision(kCoinLayer, kCoinLayer);
    std::vector<eng::Transform*> coins;
    {
        eng::World::BuildScope scope(w);
        for (int i = 0; i < flying; ++i) {
            eng::GameObject& c = Place(w, "pulled", {(i % 3 - 1) * 2.5f, 1, 4.0f + i});
            c.layer = kCoinLayer;
            auto* s = c.AddComponent<eng::SphereCollider>();
            s->isTrigger = true;
            c.AddComponent<eng::Rigidbody>();
            coins.push_back(&c.transform());
        }
    }
    w.Step(kStep);
    eng::Transform& tr = t.runner->transform();
    for (auto _ : state) {
        if (tr.localPosition().z > kTrackLength - 40) tr.SetLocalPosition({0, 0.02f, 0});
        t.runner->Move({0, -0.1f, 2});
        const float z = tr.localPosition().z;
        for (size_t i = 0; i < coins.size(); ++i)
            coins[i]->SetLocalPosition(
                {(static_cast<float>(i % 3) - 1) * 2.5f, 1, z + 4.0f + static_cast<float>(i)});
        t.physics->FixedStep(kStep);
    }
    state.counters["bodies"] = static_cast<double>(flying + 1);
}
BENCHMARK(BM_PhysicsStepWithPulledCoins)
    ->Arg(0)
    ->Arg(20)
    ->Arg(500)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
