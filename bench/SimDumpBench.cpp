// The cost of one lanes-sim dump as the store grows: linear in its keys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/SimDriver.h"
#include "engine/prefs/PrefStore.h"
#include "platform/headless/TempFolder.h"

namespace {

// The keys are written straight to the store before the driver starts, so the timed loop holds
// dumps alone.
void BM_SimDumpStoredKeys(benchmark::State& state) {
    const auto keys = static_cast<int>(state.range(0));
    headless::TempFolder data;
    {
        // This scope closes the store before the driver is started on the same folder.
        auto store =
            eng::OpenSqlitePrefStore(data.path() / eng::kPrefFileName, [](const std::string&) {});
        if (!store) return state.SkipWithError("store did not open");
        for (int i = 0; i < keys; ++i) store->SetInt("bench.key." + std::to_string(i), i);
    }
    SimOptions o;
    o.data = data.path();
    std::ostringstream out;
    SimDriver sim(o, out);
    std::string error;
    if (!sim.Start(error)) return state.SkipWithError(error.c_str());
    for (auto _ : state) {
        sim.RunLine("dump");
        benchmark::DoNotOptimize(out.tellp());
        // Empties the stream after each dump; otherwise the text of all earlier passes would pile
        // up in memory.
        out.str("");
    }
    // Gives Complexity() the key count to fit the times against.
    state.SetComplexityN(keys);
}
BENCHMARK(BM_SimDumpStoredKeys)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
