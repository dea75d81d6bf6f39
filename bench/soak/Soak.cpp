// Soak run: the real game scene for an hour of simulated running (or as long
// as asked), on empty blocks or on the real track. Reports frame cost
// percentiles, heap allocations per frame, pool sizes and resident memory over
// time. On the real track a jetpack and a magnet are taken every 7.5 s, so the
// run goes on over blocks and coins are taken all the time.
//
//   lanes_soak [--minutes M] [--fps N] [--track empty|real]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/RunState.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"
#include "game/ui/MainMenuScreen.h"
#include "platform/headless/TempFolder.h"
#include "tests/support/AllocCounter.h"

namespace {

// Resident memory of the process's own allocations (not mapped files).
long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "RssAnon:") {
            status >> value;
            return value;
        }
        status.ignore(256, '\n');
    }
    return 0;
}

size_t PoolTotal() {
    ObjectPoolingManager* m = ObjectPoolingManager::instance();
    if (!m) return 0;
    size_t n = 0;
    for (auto* p :
         {m->coinPool.get(), m->redTrainPool.get(), m->greenTrainPool.get(),
          m->slantTrainPool.get(), m->smallBarigadePool.get(), m->largeBarigadePool.get()})
        if (p) n += p->objectArrayList.size();
    return n;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    double minutes = 60;
    int fps = 60;
    bool realTrack = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--minutes")) {
            minutes = std::atof(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--fps")) {
            fps = std::atoi(argv[i + 1]);
        } else if (!std::strcmp(argv[i], "--track")) {
            realTrack = !std::strcmp(argv[i + 1], "real");
            if (!realTrack && std::strcmp(argv[i + 1], "empty")) {
                std::fprintf(stderr, "--track takes empty or real\n");
                return 2;
            }
        }
    }
    eng::Log::SetSink(nullptr);
    headless::TempFolder data;
    auto store = eng::OpenSqlitePrefStore(
        data.path() / eng::kPrefFileName,
        [](const std::string& e) { std::fprintf(stderr, "%s\n", e.c_str()); });
    eng::ManualClock clock(eng::LocalDateTime{2026, 12, 23, 9, 0, 0});
    eng::NoHost host;
    GameSession session(eng::Services{store.get(), &clock, &host}, 1);
    const float dt = 1.0f / static_cast<float>(fps);
    session.Frame(dt);
    if (BlockManager* bm = BlockManager::instance(); bm && !realTrack) bm->SetTestBlocks({"Empty"});
    session.Frame(dt);
    if (MainMenuScreen* menu = MainMenuScreen::Instance()) menu->PlayButtonClicked();

    const int64_t frames = static_cast<int64_t>(minutes * 60 * fps);
    const int64_t perMinute = 60 * fps;
    // Microseconds per frame after the first minute. Filled up front so that
    // its own pages do not show as growth of the game's memory.
    std::vector<double> costs(static_cast<size_t>(std::max<int64_t>(frames - perMinute, 0)), 0.0);
    size_t measured = 0;
    size_t allocs = 0;
    int64_t allocFrames = 0, framesWithAllocs = 0;
    auto wallStart = std::chrono::steady_clock::now();
    std::printf("minute  z        pools  anon_kib objects\n");
    const int64_t powersEvery = fps * 15 / 2;
    for (int64_t f = 0; f < frames; ++f) {
        // The run has started after its first second.
        if (realTrack && f >= fps && (f - fps) % powersEvery == 0)
            if (PlayerPowerManager* p = PlayerPowerManager::instance()) {
                p->EnableJetPack();
                p->EnableMagnet();
            }
        testing_support::AllocationScope scope;
        auto t0 = std::chrono::steady_clock::now();
        session.Frame(dt);
        auto t1 = std::chrono::steady_clock::now();
        clock.Advance(dt);
        if (f >= perMinute) {
            costs[measured++] = std::chrono::duration<double, std::micro>(t1 - t0).count();
            size_t n = scope.count();
            allocs += n;
            ++allocFrames;
            if (n) ++framesWithAllocs;
        }
        if ((f + 1) % perMinute == 0 &&
            ((f + 1) / perMinute <= 5 || (f + 1) % (perMinute * 10) == 0)) {
            PlayerScript* r = PlayerScript::instance();
            std::printf("%6lld  %-8.0f %-6zu %-8ld %zu\n",
                        static_cast<long long>((f + 1) / perMinute),
                        r ? r->transform().position().z : 0.0f, PoolTotal(), ResidentKiB(),
                        session.world().objectCount());
        }
    }
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("%s track, the run %s at the end\n", realTrack ? "real" : "empty",
                Game::gameState.get() == Game::GameState::Playing ? "still going" : "over");
    std::printf("simulated %.0f s in %.1f s wall: %.0f simulated seconds per wall second\n",
                minutes * 60, wall, minutes * 60 / wall);
    std::printf("frame cost (after the first minute): median %.2f us, p99 %.2f us, max %.1f us\n",
                Percentile(costs, 0.5), Percentile(costs, 0.99), Percentile(costs, 1.0));
    std::printf("heap allocations: %.3f per frame on average; %lld of %lld frames allocated\n",
                allocFrames ? static_cast<double>(allocs) / static_cast<double>(allocFrames) : 0.0,
                static_cast<long long>(framesWithAllocs), static_cast<long long>(allocFrames));
    return 0;
}
