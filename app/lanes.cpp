// The desktop game: a window, the game's scene, sound and input.
#include <SDL2/SDL.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/Frontend.h"
#include "app/GameSession.h"
#include "app/SimDriver.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/core/World.h"
#include "engine/prefs/PrefStore.h"
#include "platform/sdl/AudioMixer.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/InputPump.h"
#include "platform/sdl/Png.h"
#include "platform/sdl/Renderer.h"
#include "platform/sdl/Window.h"

namespace {

struct Options {
    std::optional<std::filesystem::path> data;
    uint64_t seed = 1;
    // Tells a given "--seed 1" from the default. PrepareGame takes a seed from the clock when this
    // is false, while a script run uses `seed` either way and so repeats itself.
    bool seedGiven = false;
    int width = 540, height = 960;
    bool fullscreen = false;
    std::string script, screenshot;
    eng::SafeArea safeArea;  // the desktop has none; --safe-area plays a phone's
};

const char* const kUsage =
    "usage: lanes [--data DIR] [--seed N] [--size WxH] [--safe-area TOP[,BOTTOM]]\n"
    "             [--fullscreen] [--script FILE] [--screenshot PATH]\n";

// Each number must fill its side of the first 'x': "540x960" passes, "540x960x2" fails because the
// second number stops early. `w` and `h` may already be changed when this returns false, so the
// caller must drop them.
bool ParseSize(std::string_view v, int& w, int& h) {
    size_t x = v.find('x');
    if (x == std::string_view::npos) return false;
    auto a = std::from_chars(v.data(), v.data() + x, w);
    auto b = std::from_chars(v.data() + x + 1, v.data() + v.size(), h);
    return a.ec == std::errc() && a.ptr == v.data() + x && b.ec == std::errc() &&
           b.ptr == v.data() + v.size() && w >= 90 && h >= 160 && w <= 8192 && h <= 8192;
}

// Returns nothing and sets `error` on the first bad argument. A repeated option overwrites the
// earlier value, and --help ends the process here, before a window or thread exists.
std::optional<Options> Parse(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves `i` onto it, so the loop doesn't read it again as an
        // option. It is taken as it stands, even if it begins with "--".
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return std::nullopt;
            }
            return std::string_view(argv[++i]);
        };
        if (a == "--data") {
            auto v = value();
            if (!v) return std::nullopt;
            o.data = std::filesystem::path(std::string(*v));
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return std::nullopt;
            auto r = std::from_chars(v->data(), v->data() + v->size(), o.seed);
            // The end pointer catches trailing text such as "12abc"; the error code catches a
            // minus sign, an empty value and a number too large for 64 bits.
            if (r.ec != std::errc() || r.ptr != v->data() + v->size()) {
                error = "--seed takes a non-negative integer";
                return std::nullopt;
            }
            o.seedGiven = true;
        } else if (a == "--size") {
            auto v = value();
            if (!v) return std::nullopt;
            if (!ParseSize(*v, o.width, o.height)) {
                error = "--size takes WxH (for example 540x960), not '" + std::string(*v) + "'";
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            auto v = value();
            if (!v) return std::nullopt;
            const size_t comma = v->find(',');
            // Without a comma, substr(0, npos) is the whole value and the bottom is "0": "40"
            // means 40 and 0, "40,20" means 40 and 20. "40," is refused, since its bottom part is
            // empty.
            const std::string_view top = v->substr(0, comma),
                                   bottom =
                                       comma == std::string_view::npos ? "0" : v->substr(comma + 1);
            auto r = std::from_chars(top.data(), top.data() + top.size(), o.safeArea.top);
            auto s =
                std::from_chars(bottom.data(), bottom.data() + bottom.size(), o.safeArea.bottom);
            if (r.ec != std::errc() || r.ptr != top.data() + top.size() || s.ec != std::errc() ||
                s.ptr != bottom.data() + bottom.size() || o.safeArea.top < 0 ||
                o.safeArea.bottom < 0) {
                error =
                    "--safe-area takes TOP or TOP,BOTTOM in pixels, not '" + std::string(*v) + "'";
                return std::nullopt;
            }
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--script") {
            auto v = value();
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--screenshot") {
            auto v = value();
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        } else {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        }
    }
    if (!o.screenshot.empty() && o.script.empty()) {
        error = "--screenshot needs --script (the picture is taken when the script ends)";
        return std::nullopt;
    }
    return o;
}

// Goes to stderr because in a script run the driver prints its own output to stdout.
void Say(const std::string& line) {
    std::fprintf(stderr, "lanes: %s\n", line.c_str());
}

// Returns 2 when the script can't be read, 1 when the game can't start or the picture fails, and 0
// otherwise. It makes its own game through SimDriver and uses nothing that PrepareGame makes.
int RunScript(Frontend& f, const Options& o) {
    std::error_code ec;
    // On some systems a folder opens as a stream and just yields no lines, which would look like
    // an empty script that succeeded.
    if (std::filesystem::is_directory(o.script, ec)) {
        Say("the script " + o.script + " is a folder");
        return 2;
    }
    std::ifstream file(o.script);
    if (!file) {
        Say("cannot read script " + o.script);
        return 2;
    }
    SimOptions so;
    so.data = o.data;  // none: a temporary folder, so a script leaves no saves behind
    so.seed = o.seed;
    so.soundsMoveOn = false;  // the mixer plays them
    // The script sees the window as drawn, notch and all.
    f.window.DrawableSize(so.width, so.height);
    so.safeArea = o.safeArea;
    SimDriver driver(so, std::cout);
    std::string error;
    if (!driver.Start(error)) {
        Say(error);
        return 1;
    }
    // The world that last got a ScriptPresenter. `attach` runs after the start and after each
    // line, and adds a presenter only when the current world is a different one, so a world that
    // stays isn't given a second.
    eng::World* presented = nullptr;
    auto attach = [&] {
        // A relaunch in the script makes a new world.
        eng::World* w = eng::World::Current();
        if (w && w != presented) {
            w->AddSystem<ScriptPresenter>(f, *w);
            presented = w;
        }
    };
    attach();
    std::string line;
    while (!f.quit && std::getline(file, line)) {
        // A false result ends the reading but still goes on to the screenshot; a quit asked for by
        // the game, on the next line, returns without one.
        if (!driver.RunLine(line)) break;
        if (driver.quitRequested()) return 0;  // the game asked to leave
        attach();
    }
    if (f.quit || o.screenshot.empty()) return 0;
    eng::World* w = eng::World::Current();
    if (!w) {
        Say("no game to take a picture of");
        return 1;
    }
    // Drawn once more so that the picture shows the state after the last line that ran.
    f.Draw(*w);
    std::vector<uint8_t> rgba;
    int pw, ph;
    if (!f.window.ReadPixels(rgba, pw, ph) || !sdl::WritePng(o.screenshot, pw, ph, rgba, error)) {
        // ReadPixels has no parameter for a reason, so an empty `error` gets a general message.
        Say(error.empty() ? "cannot read the picture back" : error);
        return 1;
    }
    std::fprintf(stderr, "lanes: saved %s (%dx%d)\n", o.screenshot.c_str(), pw, ph);
    return 0;
}

// What the game needs before its first frame that touches neither the
// window nor GL: the saves, the game's world and the font. Made on a thread
// of its own while the window and its GL context open.
struct Prepared {
    // Members are destroyed in reverse order. The session holds pointers to the store, clock and
    // host, so it must stay declared after them; this matters when an exception skips the resets
    // at the end of RunGame.
    std::unique_ptr<eng::PrefStore> store;
    eng::SystemClock clock;
    eng::NoHost host;
    std::unique_ptr<GameSession> session;
    std::string error;  // the game cannot start
    sdl::FontFile font;
    bool fontLoaded = false;
    std::string fontError;
};

// Runs on the preparing thread, where an escaping exception would terminate the process, so
// failures are put in `p.error`. A null session is what tells RunGame that the game can't start.
void PrepareGame(Prepared& p, const Options& o) {
    try {
        std::filesystem::path folder = o.data ? *o.data : eng::DefaultDataFolder();
        p.store = eng::OpenSqlitePrefStore(folder / eng::kPrefFileName,
                                           [](const std::string& line) { Say(line); });
        if (!p.store) {
            p.error = "cannot keep saves in " + folder.string();
            return;
        }
        uint64_t seed = o.seed;
        if (!o.seedGiven)
            seed =
                static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // The services point into `p`, so `p` must stay where it is for as long as the session
        // lives.
        p.session =
            std::make_unique<GameSession>(eng::Services{p.store.get(), &p.clock, &p.host}, seed);
    } catch (const std::exception& e) {
        p.error = std::string("stopped: ") + e.what();
    }
}

// Runs on the preparing thread while the main thread opens the window, so it fills the font but
// leaves the renderer alone; main hands the font over after the join. An empty path means that no
// font was found, and Load is then skipped.
void LoadFont(Prepared& p, sdl::Font& font) {
    p.font = sdl::FindGameFont(p.fontError);
    p.fontLoaded = !p.font.path.empty() && font.Load(p.font, p.fontError);
}

// Each turn takes input, steps the game, draws, presents, feeds the sound and then sleeps off the
// time left. Returns 1 if there is no session to run.
int RunGame(Frontend& f, Prepared& p) {
    if (!p.session) {
        Say(p.error);
        return 1;
    }
    GameSession* session = p.session.get();
    eng::World& w = session->world();
    sdl::FrameClock frames;
    sdl::FramePacer pacer(f.window.RefreshRate());
    const auto start = std::chrono::steady_clock::now();
    while (!f.quit) {
        const float dt = frames.Tick();
        PumpEvents(f, w, &w.input());
        // Checked again straight after the events, so that a quit arriving there ends the loop
        // without another step or picture.
        if (f.quit) break;
        session->Frame(dt);
        // The exit question's yes: leave as the window's close would.
        if (w.quitRequested()) break;
        f.Draw(w);
        f.window.Present();
        // After the picture: a sound heard for the first time is made
        // here, and the first frame is on screen before it.
        f.audio.Pump(w, dt);
        // Seconds since the loop began, not since the last frame. The pacer answers with how long
        // to wait, and a result of zero or less means going straight on.
        const std::chrono::duration<double> now = std::chrono::steady_clock::now() - start;
        if (const double wait = pacer.WaitAfter(now.count()); wait > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
    // Every save was written as it happened; the game goes before its store.
    p.session.reset();
    p.store.reset();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "lanes: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // On the heap so that it can be destroyed before SDL_Quit; a plain local would live until main
    // returns.
    auto frontend = std::make_unique<Frontend>();
    Frontend& f = *frontend;
    f.safeArea = options->safeArea;
    sdl::WindowOptions wo;
    wo.width = options->width;
    wo.height = options->height;
    wo.fullscreen = options->fullscreen;
    // The game and the font are made while the window opens; a script's
    // game waits for the window, whose size it is told.
    const bool play = options->script.empty();
    Prepared prepared;
    // Shares `prepared`, the options and `f.font` by reference, so until the join the main thread
    // must not touch the first or the last. Its errors go to fields of `prepared`, which leaves
    // `error` to the main thread.
    std::thread prepare([&] {
        if (play) PrepareGame(prepared, *options);
        LoadFont(prepared, f.font);
    });
    // The renderer is set up only once the window has opened, and `error` keeps the reason of
    // whichever step failed.
    const bool opened = f.window.Open(wo, error) && f.renderer.Init(error);
    // Must come before the return below: destroying a thread that hasn't been joined terminates
    // the process.
    prepare.join();
    if (!opened) {
        Say(error);
        return 1;
    }
    // A missing font is reported but doesn't stop the run, and neither does a failure to open the
    // sound.
    if (prepared.fontLoaded)
        f.renderer.SetFont(&f.font);
    else
        Say(prepared.fontError);
    if (!f.audio.Open(error)) Say(error + "; playing without sound");
    // SDL reports a controller's input only once it is opened, so those already connected are
    // opened here.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
    // Held until the end so that a failed run goes through the same closing steps as a good one.
    int rc;
    try {
        rc = play ? RunGame(f, prepared) : RunScript(f, *options);
    } catch (const std::exception& e) {
        // Said plainly rather than aborting; the window still closes in order.
        Say(std::string("stopped: ") + e.what());
        rc = 1;
    }
    // GL objects go while their context lives, and SDL goes last.
    f.renderer.Release();
    f.window.Close();
    frontend.reset();
    SDL_Quit();
    return rc;
}
