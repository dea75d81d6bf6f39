// Drawing the game during a run at 540×960 on the offscreen driver: draw
// calls, triangles and time per frame, the renderer's heap allocations per
// frame, and how soon after start-up the first frame is on screen.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimDriver.h"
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

// Taken while the program loads, so the first frame counts from start-up.
const Clock::time_point kLoaded = Clock::now();

struct Game {
    sdl::Window window;
    std::unique_ptr<sdl::Renderer> renderer;
    sdl::Font font;
    std::ostringstream dumps;
    std::unique_ptr<SimDriver> driver;
    double firstFrameMs = 0;
    // Where the first frame's time went: the window and its GL context, the
    // renderer's programs and buffers, what the game's start (made alongside
    // them, as the game does) still took after them with its first logic
    // frame, the frame itself.
    double contextMs = 0, rendererMs = 0, gameMs = 0, drawMs = 0;
    bool ok = false;

    Game() {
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
        firstFrameMs = Ms(mark - kLoaded);
        ok = true;
    }
    ~Game() {
        driver.reset();
        if (renderer) renderer->Release();
        window.Close();
    }
    void Draw() { renderer->Render(*eng::World::Current(), 540, 960); }
    // The frame's drawing done, not just queued.
    static void Finish() { glFinish(); }
};

void BM_RenderRun(benchmark::State& state) {
    static Game game;
    if (!game.ok) {
        state.SkipWithError("no GL ES 3.0 context");
        return;
    }
    static bool running = false;
    if (!running) {
        // Past the loading panel and into the run.
        game.driver->RunLine("call MainMenuScreen.PlayButtonClicked");
        game.driver->RunLine("frames 180");
        // A few frames first: the driver compiles its shader variants for
        // the run's first pictures, once.
        for (int i = 0; i < 30; ++i) {
            game.driver->RunLine("frames 1");
            game.Draw();
            game.window.Present();
        }
        running = true;
    }
    std::vector<double> frameMs;
    double draws = 0, triangles = 0, allocations = 0, maxDraws = 0;
    double sky = 0, world = 0, sparks = 0, ui = 0;
    for (auto _ : state) {
        state.PauseTiming();
        game.driver->RunLine("frames 1");
        state.ResumeTiming();
        const auto t0 = Clock::now();
        testing_support::AllocationScope scope;
        game.Draw();
        const size_t allocs = scope.count();
        Game::Finish();
        frameMs.push_back(Ms(Clock::now() - t0));
        state.PauseTiming();
        game.window.Present();
        const sdl::FrameStats& s = game.renderer->stats();
        draws += s.drawCalls;
        sky += s.skyDraws;
        world += s.worldDraws;
        sparks += s.sparkDraws;
        ui += s.uiDraws;
        maxDraws = std::max(maxDraws, static_cast<double>(s.drawCalls));
        triangles += static_cast<double>(s.triangles);
        allocations += static_cast<double>(allocs);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(frameMs.size());
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["draw_calls"] = draws / n;
    state.counters["draw_calls_max"] = maxDraws;
    // Where they go, by pass.
    state.counters["sky_draws"] = sky / n;
    state.counters["world_draws"] = world / n;
    state.counters["spark_draws"] = sparks / n;
    state.counters["ui_draws"] = ui / n;
    state.counters["triangles"] = triangles / n;
    state.counters["frame_ms_median"] = frameMs[frameMs.size() / 2];
    state.counters["frame_ms_p95"] = frameMs[static_cast<size_t>(n * 0.95)];
    state.counters["allocs_per_frame"] = allocations / n;
    state.counters["first_frame_ms"] = game.firstFrameMs;
    state.counters["context_ms"] = game.contextMs;
    state.counters["renderer_ms"] = game.rendererMs;
    state.counters["game_start_ms"] = game.gameMs;
    state.counters["first_draw_ms"] = game.drawMs;
}
BENCHMARK(BM_RenderRun)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
