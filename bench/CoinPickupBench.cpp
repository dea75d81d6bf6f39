#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"

namespace {

// Frames of a real run on the real store (a temporary data folder), each pair with a coin
// laid where the runner is: the pickup writes the balance. Against the same frames
// without a coin, what the write costs the frame.
void PickupFrames(benchmark::State& state, bool withCoin) {
    std::ostringstream dumps;
    SimOptions options;
    options.testBlocks = {"Empty"};
    SimDriver driver(options, dumps);
    std::string error;
    if (!driver.Start(error)) return state.SkipWithError(error.c_str());
    driver.RunLine("frames 2");
    driver.RunLine("call MainMenuScreen.PlayButtonClicked");
    driver.RunLine("frames 120");
    std::vector<double> micros;
    int coinsBefore = eng::PlayerPrefs::GetInt("coins");
    for (auto _ : state) {
        if (withCoin) driver.RunLine("spawn Coin 1 0.2");
        const auto start = std::chrono::steady_clock::now();
        driver.RunLine("frames 2");
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    const int picked = eng::PlayerPrefs::GetInt("coins") - coinsBefore;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["coins"] = picked;
}

void BM_TwoFramesWithACoinPickup(benchmark::State& state) {
    PickupFrames(state, true);
}
void BM_TwoFramesWithoutACoin(benchmark::State& state) {
    PickupFrames(state, false);
}
BENCHMARK(BM_TwoFramesWithACoinPickup)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoFramesWithoutACoin)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
