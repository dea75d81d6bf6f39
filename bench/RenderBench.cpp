// Drawing the game on the offscreen driver, at a phone's sizes: a run on the
// ground and in flight, the still main menu and the game-over panel, each
// beside a frame that only clears. Per frame: the time (median and 95th
// percentile), draw calls and triangles by pass, what reached GL (calls,
// state sets and how many of them set what was already set, bytes sent),
// the renderer's heap allocations, and how soon after start-up the first
// frame was on screen, by phase.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimDriver.h"
#include "bench/GlCounter.h"
#include "engine/core/World.h"
#include "game/core/RunState.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"
#include "tests/support/AllocCounter.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Processor time of the whole process (the driver's threads too), in ms:
// the work a frame took, less swayed than its wall time by whatever else
// the machine runs.
double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Taken while the program loads, so the first frame counts from start-up.
const Clock::time_point kLoaded = Clock::now();

enum Scene { kGround, kFlying, kMenu, kGameOver };

struct Game {
    int width, height;
    Scene scene;
    sdl::Window window;
    std::unique_ptr<sdl::Renderer> renderer;
    sdl::Font font;
    std::ostringstream dumps;
    std::unique_ptr<SimDriver> driver;
    // Where the first frame's time went: the window and its GL context, the
    // renderer's programs and buffers, what the game's start (made alongside
    // them, as the game does) still took after them with its first logic
    // frame, the frame itself. Only the process's first game starts cold.
    bool firstInProcess = false;
    double firstFrameMs = 0;
    double contextMs = 0, rendererMs = 0, gameMs = 0, drawMs = 0;
    bool ok = false;
    int64_t frames = 0;

    Game(int w, int h, Scene s) : width(w), height(h), scene(s) {
        static bool first = true;
        firstInProcess = first;
        first = false;
        const Clock::time_point start = firstInProcess ? kLoaded : Clock::now();
        auto mark = Clock::now();
        auto lap = [&mark] {
            const auto now = Clock::now();
            const double ms = Ms(now - mark);
            mark = now;
            return ms;
        };
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // Trains and barricades on both sides, the centre lane free: the
        // run goes on for as long as the benchmark lasts.
        SimOptions so;
        so.testBlocks = {"FirstBlock"};
        so.width = w;
        so.height = h;
        driver = std::make_unique<SimDriver>(so, dumps);
        bool started = false, fontLoaded = false;
        std::string startError, fontError;
        std::thread prepare([&] {
            started = driver->Start(startError);
            const sdl::FontFile file = sdl::FindGameFont(fontError);
            fontLoaded = !file.path.empty() && font.Load(file, fontError);
        });
        std::string error;
        sdl::WindowOptions o;
        o.width = w;
        o.height = h;
        o.vsync = false;
        bool opened = window.Open(o, error);
        contextMs = lap();
        renderer = std::make_unique<sdl::Renderer>();
        opened = opened && renderer->Init(error);
        rendererMs = lap();
        prepare.join();
        if (!opened || !started) return;
        if (fontLoaded) renderer->SetFont(&font);
        driver->RunLine("frames 1");
        gameMs = lap();
        Draw();
        window.Present();
        Finish();
        drawMs = lap();
        firstFrameMs = Ms(mark - start);
        ok = true;
        Prepare();
    }
    ~Game() {
        driver.reset();
        if (renderer) renderer->Release();
        window.Close();
    }
    void Run(const char* lines) {
        std::istringstream in(lines);
        std::string line;
        while (std::getline(in, line)) driver->RunLine(line);
    }
    // Brings the scene up, then draws a few frames: the driver compiles its
    // shader variants for the scene's first pictures, once.
    void Prepare() {
        switch (scene) {
            case kGround:
            case kFlying:
                Run("frames 9\ncall MainMenuScreen.PlayButtonClicked\nframes 180");
                break;
            case kMenu:
                Run("frames 9");
                break;
            case kGameOver:
                // Into the train ahead in the centre lane, then past the
                // continue offer and the record to the final view.
                Run("frames 9\ncall MainMenuScreen.PlayButtonClicked\nwait 1\n"
                    "spawn Train 1 30\nwait 12.5");
                break;
        }
        for (int i = 0; i < 30; ++i) Step(), Draw(), window.Present();
    }
    // One logic frame; a flight is re-armed before its jetpack lapses, and
    // rises for two seconds before it is measured.
    void Step() {
        if (scene == kFlying && frames++ % 240 == 0) {
            driver->RunLine("call PlayerPowerManager.EnableJetPack");
            if (frames == 1) driver->RunLine("wait 2");
        }
        driver->RunLine("frames 1");
    }
    void Draw() { renderer->Render(*eng::World::Current(), width, height); }
    // The frame's drawing done, not just queued.
    static void Finish() { glFinish(); }
};

// The game of these arguments (the one before is closed first).
Game* GameFor(int w, int h, Scene s) {
    static std::unique_ptr<Game> game;
    if (!game || game->width != w || game->height != h || game->scene != s) {
        game.reset();
        game = std::make_unique<Game>(w, h, s);
    }
    return game->ok ? game.get() : nullptr;
}

struct Sums {
    std::vector<double> frameMs, cpuMs;
    double draws = 0, maxDraws = 0, triangles = 0, allocations = 0;
    double sky = 0, world = 0, sparks = 0, ui = 0;
    double skyTris = 0, worldTris = 0, sparkTris = 0, uiTris = 0;
    double calls = 0, sets = 0, redundant = 0, bytes = 0, maxBytes = 0, uploads = 0;
    double dropped = 0, placed = 0;
    double over32k = 0;  // frames that sent more than 32 KB
};

void Report(benchmark::State& state, Sums& s) {
    const double n = static_cast<double>(s.frameMs.size());
    if (n == 0) return;
    std::sort(s.frameMs.begin(), s.frameMs.end());
    auto& c = state.counters;
    c["frame_ms_median"] = s.frameMs[s.frameMs.size() / 2];
    c["frame_ms_p95"] = s.frameMs[static_cast<size_t>(n * 0.95)];
    std::sort(s.cpuMs.begin(), s.cpuMs.end());
    c["cpu_ms_median"] = s.cpuMs[s.cpuMs.size() / 2];
    c["gl_calls"] = s.calls / n;
    c["state_sets"] = s.sets / n;
    c["redundant_sets"] = s.redundant / n;
    c["redundant_share"] = s.calls > 0 ? s.redundant / s.calls : 0;
    c["upload_kb"] = s.bytes / n / 1024;
    c["upload_kb_max"] = s.maxBytes / 1024;
    c["buffer_uploads"] = s.uploads / n;
    c["upload_over_32kb_share"] = s.over32k / n;
    if (s.draws == 0) return;  // a clear-only frame
    c["draw_calls"] = s.draws / n;
    c["draw_calls_max"] = s.maxDraws;
    // Where they go, by pass.
    c["sky_draws"] = s.sky / n;
    c["world_draws"] = s.world / n;
    c["spark_draws"] = s.sparks / n;
    c["ui_draws"] = s.ui / n;
    c["triangles"] = s.triangles / n;
    c["sky_tris"] = s.skyTris / n;
    c["world_tris"] = s.worldTris / n;
    c["spark_tris"] = s.sparkTris / n;
    c["ui_tris"] = s.uiTris / n;
    c["allocs_per_frame"] = s.allocations / n;
    // Renderers left out for want of room (none should be), and those whose
    // placement was worked out afresh because they moved.
    c["dropped"] = s.dropped / n;
    c["placed"] = s.placed / n;
}

void Counted(Sums& s) {
    const glcount::Counts g = glcount::Take();
    s.calls += static_cast<double>(g.calls);
    s.sets += static_cast<double>(g.stateSets);
    s.redundant += static_cast<double>(g.redundant);
    s.bytes += static_cast<double>(g.bytes);
    s.maxBytes = std::max(s.maxBytes, static_cast<double>(g.bytes));
    if (g.bytes > 32 * 1024) ++s.over32k;
    s.uploads += static_cast<double>(g.bufferUploads);
}

// Arguments: width, height and the scene.
void BM_Render(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Game* game = GameFor(w, h, static_cast<Scene>(state.range(2)));
    if (!game) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    Sums s;
    for (auto _ : state) {
        state.PauseTiming();
        game->Step();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const double cpu0 = CpuMs();
        glcount::Count(true);
        testing_support::AllocationScope scope;
        game->Draw();
        const size_t allocs = scope.count();
        glcount::Count(false);
        Counted(s);
        Game::Finish();
        s.frameMs.push_back(Ms(Clock::now() - t0));
        s.cpuMs.push_back(CpuMs() - cpu0);
        state.PauseTiming();
        game->window.Present();
        const sdl::FrameStats& f = game->renderer->stats();
        s.draws += f.drawCalls;
        s.sky += f.skyDraws;
        s.world += f.worldDraws;
        s.sparks += f.sparkDraws;
        s.ui += f.uiDraws;
        s.skyTris += static_cast<double>(f.skyTriangles);
        s.worldTris += static_cast<double>(f.worldTriangles);
        s.sparkTris += static_cast<double>(f.sparkTriangles);
        s.uiTris += static_cast<double>(f.uiTriangles);
        s.maxDraws = std::max(s.maxDraws, static_cast<double>(f.drawCalls));
        s.triangles += static_cast<double>(f.triangles);
        s.dropped += f.dropped;
        s.placed += f.placed;
        s.allocations += static_cast<double>(allocs);
        state.ResumeTiming();
    }
    Report(state, s);
    if (game->firstInProcess) {
        auto& c = state.counters;
        c["first_frame_ms"] = game->firstFrameMs;
        c["context_ms"] = game->contextMs;
        c["renderer_ms"] = game->rendererMs;
        c["game_start_ms"] = game->gameMs;
        c["first_draw_ms"] = game->drawMs;
    }
}

// The same window cleared and nothing drawn: what any frame costs.
void BM_RenderClear(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Game* game = GameFor(w, h, kMenu);
    if (!game) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    Sums s;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const double cpu0 = CpuMs();
        glcount::Count(true);
        glViewport(0, 0, w, h);
        glClearColor(0.5f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glcount::Count(false);
        Counted(s);
        Game::Finish();
        s.frameMs.push_back(Ms(Clock::now() - t0));
        s.cpuMs.push_back(CpuMs() - cpu0);
        state.PauseTiming();
        game->window.Present();
        state.ResumeTiming();
    }
    Report(state, s);
}

void Sizes(benchmark::internal::Benchmark* b, bool scenes) {
    b->ArgNames({"w", "h", "scene"});
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}, std::pair{90, 160}}) {
        if (!scenes) {
            b->Args({w, h, kMenu});
            continue;
        }
        for (Scene s : {kGround, kFlying, kMenu, kGameOver}) b->Args({w, h, s});
    }
}

// Scenes: 0 the run on the ground, 1 in flight, 2 the main menu, 3 game over.
BENCHMARK(BM_Render)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, true); })
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderClear)
    ->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, false); })
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace
