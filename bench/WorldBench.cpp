// Frame costs of the engine core: tick dispatch and pending delayed calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/World.h"
#include "tests/support/AllocCounter.h"

namespace {

class Spinner : public eng::Component {
    ENG_COMPONENT(Spinner, eng::Component)
  public:
    float angle = 0;
    void Update() override { angle += 1.0f; }
};
ENG_DEFINE_COMPONENT(Spinner) {}

class Follower : public eng::Component {
    ENG_COMPONENT(Follower, eng::Component)
  public:
    float x = 0;
    void Update() override { x += 0.5f; }
    void LateUpdate() override { x *= 0.999f; }
    void Tick() { x += 1; }
};
ENG_DEFINE_COMPONENT(Follower) {
    ENG_METHOD(Tick);
}

std::unique_ptr<eng::World> MakeWorld(int objects) {
    auto w = std::make_unique<eng::World>(eng::Services{});
    for (int i = 0; i < objects; ++i) {
        eng::GameObject& o = w->CreateObject("o" + std::to_string(i));
        o.AddComponent<Spinner>();
        o.AddComponent<Follower>();
    }
    w->Step(1.0f / 60);
    return w;
}

// Steps the world once per iteration; reports heap allocations per frame.
int64_t RunFrames(benchmark::State& state, eng::World& w) {
    size_t allocs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        testing_support::AllocationScope scope;
        w.Step(1.0f / 60);
        allocs += scope.count();
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    return frames;
}

// 1,000 objects with two components each: three handler calls per object
// per frame (two frame ticks, one late tick).
void BM_FrameOf1000Objects(benchmark::State& state) {
    auto w = MakeWorld(1000);
    int64_t frames = RunFrames(state, *w);
    state.counters["ns_per_tick"] =
        benchmark::Counter(static_cast<double>(frames) * 3000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameOf1000Objects)->Unit(benchmark::kMicrosecond);

// A frame with 10,000 delayed calls waiting (none due).
void BM_FrameWith10000PendingCalls(benchmark::State& state) {
    auto w = MakeWorld(100);
    auto* f = w->FindObjectOfType<Follower>();
    for (int i = 0; i < 10000; ++i) f->Invoke<&Follower::Tick>(1000.0f + static_cast<float>(i));
    RunFrames(state, *w);
}
BENCHMARK(BM_FrameWith10000PendingCalls)->Unit(benchmark::kMicrosecond);

// Scheduling and firing: 10,000 calls spread over the next 10,000 frames
// keep the heap full while one or two fire each frame.
void BM_DelayedCallChurn(benchmark::State& state) {
    auto w = MakeWorld(10);
    auto* f = w->FindObjectOfType<Follower>();
    for (int i = 0; i < 10000; ++i) f->Invoke<&Follower::Tick>(static_cast<float>(i) / 60.0f);
    for (auto _ : state) {
        f->Invoke<&Follower::Tick>(10000.0f / 60.0f);
        w->Step(1.0f / 60);
    }
}
BENCHMARK(BM_DelayedCallChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
