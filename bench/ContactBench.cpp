// The cost of holding many trigger contacts at once: a body resting inside
// N trigger volumes keeps N contacts, each found again every fixed step. The
// lookup by pair is constant-time, so a step grows linearly with N.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

void BM_PhysicsStepHeldContacts(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    auto world = std::make_unique<eng::World>(eng::Services{});
    eng::World& w = *world;
    eng::PhysicsWorld& physics = w.AddSystem<eng::PhysicsWorld>(64.0f);
    {
        eng::World::BuildScope scope(w);
        for (int i = 0; i < n; ++i) {
            eng::GameObject& o = w.CreateObject("zone");
            o.transform().SetLocalPosition({static_cast<float>(i % 7) * 0.01f, 0, 0});
            auto* s = o.AddComponent<eng::SphereCollider>();
            s->isTrigger = true;
            s->radius = 4;
        }
        eng::GameObject& body = w.CreateObject("body");
        body.AddComponent<eng::Rigidbody>();
        body.AddComponent<eng::SphereCollider>()->radius = 0.5f;
    }
    physics.FixedStep(0.02f);
    if (physics.contactCount() != static_cast<size_t>(n))
        return state.SkipWithError("the contacts are not all held");
    for (auto _ : state) physics.FixedStep(0.02f);
    state.SetComplexityN(n);
}
BENCHMARK(BM_PhysicsStepHeldContacts)
    ->RangeMultiplier(4)
    ->Range(64, 4096)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
