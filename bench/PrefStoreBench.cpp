/*
 * Times a SQLite-backed preference store at the grain a game feels: single writes and reads, a
 * batched purchase, and the first open after a killed process. Every benchmark builds its own
 * temporary store and skips with an error if that did not open. The ones that report percentiles
 * keep a clock reading per pass and sort them after the loop. The reopen case forks a writer and
 * so depends on a strict order: close, fork, wait, then time.
 */
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// A store in its own temp folder (TMPDIR picks the disk), removed afterwards.
class BenchStore {
  public:
    // The process id plus a random number keeps runs side by side out of each other's folder. A
    // failed open leaves the pointer null, which callers test through get().
    BenchStore() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() /
               ("lanes-prefs-bench-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        store_ = eng::OpenSqlitePrefStore(dir_ / eng::kPrefFileName, [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
        });
    }
    // The store goes first so that its database is closed before the files are deleted. The
    // error_code overload keeps a failed removal from throwing out of a destructor.
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    eng::PrefStore* get() const { return store_.get(); }
    const fs::path& dir() const { return dir_; }
    void Close() { store_.reset(); }

  private:
    fs::path dir_;
    std::unique_ptr<eng::PrefStore> store_;
};

// About as many keys as the game's settings screen and progress use.
const std::vector<std::string>& Keys() {
    // Built once, on the first call; the benchmarks call this ahead of their loops, so making the
    // strings is not timed.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < 100; ++i) k.push_back("settings.option." + std::to_string(i));
        return k;
    }();
    return keys;
}

void BM_SetInt(benchmark::State& state) {
    BenchStore s;
    if (s.get() == nullptr) return state.SkipWithError("store did not open");
    const auto& keys = Keys();
    std::size_t i = 0;
    for (auto _ : state) {
        // Keys repeat after 100 writes with a value 100 higher: option 0 gets 0, then 100, so a
        // write always changes what is stored.
        s.get()->SetInt(keys[i % keys.size()], static_cast<int>(i));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetInt);

void BM_GetInt(benchmark::State& state) {
    BenchStore s;
    if (s.get() == nullptr) return state.SkipWithError("store did not open");
    const auto& keys = Keys();
    // Fills every key first, so the timed reads all find a stored value.
    for (std::size_t k = 0; k < keys.size(); ++k) s.get()->SetInt(keys[k], static_cast<int>(k));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(s.get()->GetInt(keys[i % keys.size()]));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

void BM_SetString(benchmark::State& state) {
    BenchStore s;
    if (s.get() == nullptr) return state.SkipWithError("store did not open");
    const auto& keys = Keys();
    // The value changes every call: rewriting identical bytes costs SQLite almost nothing.
    std::string value = "player-name-with-some-length-";
    const std::size_t prefix = value.size();
    std::size_t i = 0;
    for (auto _ : state) {
        // Cuts the previous number off and keeps the prefix, so the value does not grow with each
        // pass.
        value.resize(prefix);
        value += std::to_string(i);
        s.get()->SetString(keys[i % keys.size()], value);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString);

// Per-call SetInt latency; the tail matters more than the mean for a write made mid-frame.
void BM_SetIntLatency(benchmark::State& state) {
    BenchStore s;
    if (s.get() == nullptr) return state.SkipWithError("store did not open");
    const auto& keys = Keys();
    std::vector<double> micros;
    // Room for all samples up front, so the vector does not reallocate during the run.
    micros.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.get()->SetInt(keys[i % keys.size()], static_cast<int>(i));
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        ++i;
    }
    std::sort(micros.begin(), micros.end());
    // Rounds the rank down: with 20,000 samples, 0.99 * 19999 = 19799.01 reads index 19799. Needs
    // sorted, non-empty samples.
    const auto at = [&](double q) {
        return micros[static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1))];
    };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
}
BENCHMARK(BM_SetIntLatency)->Iterations(20000);

// Sorts the caller's vector in place, and needs at least one sample because size() - 1 is
// unsigned. Of five samples, 0.5 * 4 picks index 2, the median.
double Quantile(std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1))];
}

// A purchase: five keys in one batch, committed before the call returns.
void BM_PurchaseBatch(benchmark::State& state) {
    BenchStore s;
    if (s.get() == nullptr) return state.SkipWithError("store did not open");
    eng::PrefStore& p = *s.get();
    std::vector<double> micros;
    int i = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The coins and the price differ on each pass, so no batch repeats the one before it.
        p.Batch([&] {
            p.SetInt("magnetpowerupclickCount", i % 6);
            p.SetFloat("magnetValue", static_cast<float>(i % 6) * 0.167f);
            p.SetInt("coins", 100000 - i);
            p.SetFloat("MagnetTime", static_cast<float>(i % 6));
            p.SetInt("validBuyMagnetCoins", 500 + i);
        });
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
        ++i;
    }
    state.counters["p50_us"] = Quantile(micros, 0.5);
    state.counters["p99_us"] = Quantile(micros, 0.99);
}
BENCHMARK(BM_PurchaseBatch)->Iterations(2000);

// Gives 0 when the size cannot be read, as when the file does not exist.
std::uintmax_t FileSize(const fs::path& p) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(p, ec);
    return ec ? 0 : n;
}

// Opening the store after a process made 50,000 writes (coins over 2,000 keys) and was
// killed: what the next launch waits for.
void BM_ReopenAfterKill(benchmark::State& state) {
    std::vector<double> millis;
    double walBytes = 0;
    for (auto _ : state) {
        BenchStore s;
        if (s.get() == nullptr) return state.SkipWithError("store did not open");
        const fs::path file = s.dir() / eng::kPrefFileName;
        // Closed before the fork: a SQLite connection must not be carried into a child process.
        // The folder stays until s goes out of scope.
        s.Close();
        const pid_t child = fork();
        if (child == 0) {
            auto store = eng::OpenSqlitePrefStore(file, [](const std::string&) {});
            // Each of the 2,000 keys is written 25 times; coins.0 ends at 48000.
            for (int i = 0; i < 50'000; ++i) store->SetInt("coins." + std::to_string(i % 2000), i);
            // SIGKILL cannot be caught, so no destructor closes the store and the log is left as
            // it was.
            kill(getpid(), SIGKILL);
        }
        int status = 0;
        // The child must be gone before the log is measured and the store reopened.
        waitpid(child, &status, 0);
        walBytes = static_cast<double>(FileSize(file.string() + "-wal"));
        const auto start = std::chrono::steady_clock::now();
        auto reopened = eng::OpenSqlitePrefStore(file, [](const std::string&) {});
        const auto end = std::chrono::steady_clock::now();
        // With UseManualTime only this span counts, not the fork or the 50,000 writes.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        millis.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        benchmark::DoNotOptimize(reopened->GetInt("coins.0"));
    }
    state.counters["median_ms"] = Quantile(millis, 0.5);
    state.counters["wal_MB_after_kill"] = walBytes / (1 << 20);
}
BENCHMARK(BM_ReopenAfterKill)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
