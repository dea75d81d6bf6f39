// The game in a web page: the desktop game's window, drawing, sound and
// input through SDL's web backend, driven by the browser's frames. Saves
// live in IndexedDB (mounted at /data by the page, loaded before main);
// `--script FILE` runs a lanes-sim script in fixed steps while it draws.
#include <emscripten.h>

#include <SDL2/SDL.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Frontend.h"
#include "app/GameSession.h"
#include "app/SimDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/prefs/PrefStore.h"
#include "platform/web/FolderWatch.h"

// platform/web/library.js
extern "C" void lanes_saves_changed();
extern "C" void lanes_script_done();
extern "C" void lanes_first_frame();
extern "C" void lanes_quit();

namespace {

constexpr const char* kDataFolder = "/data";  // the page mounts IndexedDB here
constexpr const char* kFontFile = "/assets/font.ttf";
// The share of a browser frame that a script's frames may take.
constexpr auto kScriptSlice = std::chrono::milliseconds(12);
// Frames a script line runs at once before the rest goes to later browser frames.
constexpr int64_t kScriptFramesAtOnce = 120;

// The page's safe-area insets in CSS pixels (top, bottom, left, right): the
// page hands them over as soon as the runtime is up, before main.
float g_insetCss[4] = {0, 0, 0, 0};

void Say(const std::string& line) {
    std::fprintf(stderr, "lanes: %s\n", line.c_str());
}

struct WebGame {
    Frontend f;
    // A played game.
    std::unique_ptr<eng::PrefStore> store;
    std::unique_ptr<web::FolderWatch> saves;
    eng::SystemClock clock;
    eng::NoHost host;
    std::unique_ptr<GameSession> session;
    sdl::FrameClock frames;
    double seconds = 0;
    int64_t frameCount = 0;
    // A scripted one.
    std::unique_ptr<SimDriver> driver;
    std::vector<std::string> script;
    size_t nextLine = 0;
    bool scriptDone = false;
    std::string dump;

    eng::World* world() { return session ? &session->world() : eng::World::Current(); }
    // The insets in drawing pixels, for the canvas's size now.
    void ScaleInsets() {
        int ww, wh, dw, dh;
        f.window.Size(ww, wh);
        f.window.DrawableSize(dw, dh);
        const float kx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
        const float ky = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
        auto px = [](float css, float k) { return static_cast<int>(std::lround(css * k)); };
        f.safeArea = {px(g_insetCss[0], ky), px(g_insetCss[1], ky), px(g_insetCss[2], kx),
                      px(g_insetCss[3], kx)};
    }
};

WebGame* game = nullptr;

void PlayFrame() {
    WebGame& g = *game;
    const float dt = g.frames.Tick();
    eng::World& w = g.session->world();
    g.ScaleInsets();
    PumpEvents(g.f, w, &w.input());
    g.session->Frame(dt);
    g.seconds += dt;
    ++g.frameCount;
    // No thread of its own here: the store commits what the frame wrote.
    g.store->Pump();
    if (g.saves->Changed()) lanes_saves_changed();
    // The exit question's yes: a page cannot close its own tab, so the game
    // stops here and the page says so (and writes the saves back first).
    if (w.quitRequested()) {
        g.store->Flush();
        emscripten_cancel_main_loop();
        lanes_quit();
        return;
    }
    g.f.Draw(w);
    g.f.window.Present();
    // After the picture, as on the desktop: first sounds are made here.
    g.f.audio.Pump(w, dt);
    lanes_first_frame();
}

// One script line a browser frame: the frames a line asks for run in fixed
// steps, as many as fit a slice of the browser's frame, and the page shows where
// they are; a long `wait` goes on over the next frames, and the page stays live.
void ScriptFrame() {
    WebGame& g = *game;
    if (!g.scriptDone) {
        if (g.driver->owedFrames() > 0) {
            const auto until = std::chrono::steady_clock::now() + kScriptSlice;
            do {
                g.driver->RunOwed(1);
            } while (g.driver->owedFrames() > 0 && std::chrono::steady_clock::now() < until);
        } else if (g.nextLine < g.script.size()) {
            if (!g.driver->RunLine(g.script[g.nextLine++])) g.nextLine = g.script.size();
        }
        if (g.nextLine >= g.script.size() && g.driver->owedFrames() == 0) {
            g.scriptDone = true;
            lanes_script_done();
        }
    }
    eng::World* w = g.world();
    if (!w) return;
    PumpEvents(g.f, *w, nullptr);
    g.f.audio.Pump(*w, 0);
    g.f.Draw(*w);
    g.f.window.Present();
    lanes_first_frame();
}

bool StartPlay(WebGame& g) {
    g.store = eng::OpenSqlitePrefStore(std::string(kDataFolder) + "/" + eng::kPrefFileName,
                                       [](const std::string& line) { Say(line); });
    g.saves = std::make_unique<web::FolderWatch>(kDataFolder);
    const auto seed =
        static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    g.session =
        std::make_unique<GameSession>(eng::Services{g.store.get(), &g.clock, &g.host}, seed);
    return true;
}

bool StartScript(WebGame& g, const std::string& path, uint64_t seed) {
    std::ifstream file(path);
    if (!file) {
        Say("cannot read script " + path);
        return false;
    }
    for (std::string line; std::getline(file, line);) g.script.push_back(line);
    SimOptions so;  // no data folder: a temporary one, so a script leaves no saves behind
    so.seed = seed;
    so.soundsMoveOn = false;  // the mixer plays them
    g.driver = std::make_unique<SimDriver>(so, std::cout);
    g.driver->SliceFrames(kScriptFramesAtOnce);
    std::string error;
    if (!g.driver->Start(error)) {
        Say(error);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// The page was hidden (1) or shown again (0): the game hears of it as of a
// window's focus, so a run in the background pauses. The page writes the
// saves back next, so everything pending is committed first.
EMSCRIPTEN_KEEPALIVE void lanes_page_hidden(int hidden) {
    if (!game || game->driver || !game->session) return;
    game->session->world().SetApplicationFocus(!hidden);
    if (hidden) game->store->Flush();
}

// What a notch, rounded corners or the system's bars cover of the canvas, in
// its CSS pixels (the page reads env(safe-area-inset-*)): the HUD keeps clear
// of it, as --safe-area has it on the desktop.
EMSCRIPTEN_KEEPALIVE void lanes_safe_area(float top, float bottom, float left, float right) {
    const float v[4] = {top, bottom, left, right};
    for (int i = 0; i < 4; ++i) g_insetCss[i] = std::isfinite(v[i]) && v[i] > 0 ? v[i] : 0;
}

// The current dump line (window.lanesDump()).
EMSCRIPTEN_KEEPALIVE const char* lanes_dump() {
    if (!game) return "null";
    if (game->driver)
        game->dump = game->driver->State();
    else if (game->session)
        game->dump = SimDriver::DumpState(game->session->world(), *game->store, game->seconds,
                                          game->frameCount);
    else
        game->dump = "null";
    return game->dump.c_str();
}

}  // extern "C"

int main(int argc, char** argv) {
    std::string scriptPath;
    uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string_view a = argv[i], v = argv[i + 1];
        if (a == "--script") {
            scriptPath = v;
        } else if (a == "--seed") {
            auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
            if (r.ec != std::errc() || r.ptr != v.data() + v.size()) {
                Say("--seed takes a non-negative integer; using 1");
                seed = 1;
            }
        }
    }
    game = new WebGame();  // lives as long as the page
    WebGame& g = *game;
    sdl::WindowOptions wo;
    std::string error;
    if (!g.f.window.Open(wo, error) || !g.f.renderer.Init(error)) {
        Say(error);
        return 1;
    }
    if (!g.f.font.Load(sdl::FontFile{kFontFile, 0}, error))
        Say(error);
    else
        g.f.renderer.SetFont(&g.f.font);
    if (!g.f.audio.Open(error)) Say(error + "; playing without sound");
    const bool scripted = !scriptPath.empty();
    if (scripted ? !StartScript(g, scriptPath, seed) : !StartPlay(g)) return 1;
    // The browser calls each frame; main returns and the page lives on.
    emscripten_set_main_loop(scripted ? ScriptFrame : PlayFrame, 0, 0);
    return 0;
}
