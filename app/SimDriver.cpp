#include "app/SimDriver.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <iostream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/GameSession.h"
#include "app/SimText.h"
#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/FloatText.h"
#include "engine/core/HostBridge.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/BaseMenu.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/progression/_DailyChallengeManager.h"
#include "game/runner/PlayerScript.h"
#include "game/track/BlockManager.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"
#include "platform/headless/TempFolder.h"
#include "scene/Track.h"

using json = nlohmann::ordered_json;

namespace {

// Records every call the game makes, whether the host behind answers or not.
class RecordingHost final : public eng::HostBridge {
  public:
    explicit RecordingHost(std::shared_ptr<eng::HostBridge> inner) : inner_(std::move(inner)) {}
    bool Call(std::string_view method, const std::vector<std::string>& args) override {
        calls.push_back({std::string(method), args});
        return inner_->Call(method, args);
    }
    std::optional<std::string> GetStaticString(std::string_view field) override {
        return inner_->GetStaticString(field);
    }
    std::vector<eng::HostCall> calls;

  private:
    std::shared_ptr<eng::HostBridge> inner_;
};

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` is what follows, trimmed.
std::string_view Word(std::string_view s, std::string_view& rest) {
    s = Trim(s);
    size_t sp = 0;
    while (sp < s.size() && !std::isspace(static_cast<unsigned char>(s[sp]))) ++sp;
    rest = Trim(s.substr(sp));
    return s.substr(0, sp);
}

using simtext::JsonLine;
using simtext::ParseNumber;

template <class T>
void KeepLatest(std::vector<T>& v, size_t limit) {
    if (v.size() > limit) v.erase(v.begin(), v.end() - static_cast<ptrdiff_t>(limit / 2));
}

// A float as JSON with its shortest decimal form (0.167, not 0.16699999...).
json FloatJson(float f) {
    return json(eng::ShortestDecimal(f));
}

// A coordinate along the track from the true origin (the world's origin
// moves with the runner), as FloatJson prints the part the world holds.
json TrackJson(float z, double origin) {
    if (origin == 0) return FloatJson(z);
    return json(std::round((origin + FloatJson(z).get<double>()) * 1e6) / 1e6);
}

}  // namespace

std::optional<SimOptions> SimOptions::Parse(int argc, char** argv, std::string& script,
                                            std::string& error) {
    SimOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (a == "--data") {
            if (!value(v)) return std::nullopt;
            o.data = std::filesystem::path(std::string(v));
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber(v, o.seed)) {
                if (error.empty()) error = "--seed takes a non-negative integer";
                return std::nullopt;
            }
        } else if (a == "--now") {
            if (!value(v)) return std::nullopt;
            o.now = eng::LocalDateTime::Parse(v);
            if (!o.now) {
                error = "--now takes YYYY-MM-DDTHH:MM:SS, not '" + std::string(v) + "'";
                return std::nullopt;
            }
        } else if (a == "--host") {
            if (!value(v)) return std::nullopt;
            if (v != "none" && v != "VIVO" && v != "MI" && v != "OPPO") {
                error = "--host takes none, VIVO, MI or OPPO, not '" + std::string(v) + "'";
                return std::nullopt;
            }
            o.host = v;
        } else if (a == "--fps") {
            if (!value(v) || !ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 1000) {
                if (error.empty()) error = "--fps takes an integer from 1 to 1000";
                return std::nullopt;
            }
        } else if (a == "--size") {
            int w = 0, h = 0;
            const size_t x = value(v) ? v.find('x') : std::string_view::npos;
            if (x == std::string_view::npos || !ParseNumber(v.substr(0, x), w) ||
                !ParseNumber(v.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192) {
                error = "--size takes WxH in pixels, each from 64 to 8192";
                return std::nullopt;
            }
            o.width = w;
            o.height = h;
        } else if (a == "--safe-area") {
            int top = 0, bottom = 0;
            const size_t comma = value(v) ? v.find(',') : std::string_view::npos;
            const bool ok = comma == std::string_view::npos
                                ? ParseNumber(v, top)
                                : ParseNumber(v.substr(0, comma), top) &&
                                      ParseNumber(v.substr(comma + 1), bottom);
            if (v.empty() || !ok || top < 0 || bottom < 0 || top + bottom >= o.height) {
                error = "--safe-area takes TOP or TOP,BOTTOM in pixels";
                return std::nullopt;
            }
            o.safeArea.top = top;
            o.safeArea.bottom = bottom;
        } else if (a == "--test-blocks") {
            if (!value(v)) return std::nullopt;
            std::string_view list = v;
            while (!list.empty()) {
                size_t comma = list.find(',');
                std::string_view name = Trim(list.substr(0, comma));
                if (!name.empty()) o.testBlocks.emplace_back(name);
                list =
                    comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
            }
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + std::string(a);
            return std::nullopt;
        } else if (script.empty()) {
            script = a;
        } else {
            error = "only one script may be given";
            return std::nullopt;
        }
    }
    return o;
}

struct SimDriver::Impl {
    SimOptions options;
    std::ostream& out;
    std::unique_ptr<headless::TempFolder> temp;
    std::filesystem::path dataFolder;
    std::unique_ptr<eng::PrefStore> store;
    std::unique_ptr<eng::DeviceClock> clock;
    eng::ManualClock* manualClock = nullptr;  // the clock when it follows the frames
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<GameSession> session;
    std::vector<std::string> log;
    int64_t frames = 0;
    double simTime = 0;
    int lineNo = 0;
    int64_t framesLeft = -1;  // LimitFrames; negative: no limit
    int64_t slice = -1;       // SliceFrames; negative: a line's frames all at once
    int64_t owed = 0;         // frames of the last line still to run
    bool outOfFrames = false;

    Impl(SimOptions o, std::ostream& os) : options(std::move(o)), out(os) {}

    void Error(const std::string& message) {
        json j;
        j["error"] = "line " + std::to_string(lineNo) + ": " + message;
        out << JsonLine(j) << "\n";
        out.flush();
    }

    bool OpenStore(std::string& error) {
        store = eng::OpenSqlitePrefStore(dataFolder / eng::kPrefFileName,
                                         [](const std::string& line) { eng::Log::Error(line); });
        if (!store) error = "cannot open the preference store in " + dataFolder.string();
        return store != nullptr;
    }

    void Launch() {
        eng::Services services{store.get(), clock.get(), host.get()};
        session = std::make_unique<GameSession>(services, options.seed);
        eng::InputState& in = session->world().input();
        in.screenWidth = options.width;
        in.screenHeight = options.height;
        in.safeArea = options.safeArea;
        if (!options.testBlocks.empty()) {
            if (BlockManager* bm = session->world().FindObjectOfType<BlockManager>(true))
                bm->SetTestBlocks(options.testBlocks);
            else
                eng::Log::Error("no block manager in the scene for --test-blocks");
        }
    }

    // One frame with a single touch in `phase` at `p`.
    void TouchFrame(eng::TouchPhase phase, eng::Vec2 p, eng::Vec2 delta, int taps = 1) {
        eng::InputState& in = session->world().input();
        in.touches[0] =
            eng::Touch{0, p, delta, 1.0f / static_cast<float>(options.fps), taps, phase};
        in.touchCount = 1;
        Frame();
    }

    void Swipe(std::string_view dir) {
        eng::Vec2 d;
        const float len = 0.15f * static_cast<float>(options.width);
        if (dir == "up")
            d = {0, len};
        else if (dir == "down")
            d = {0, -len};
        else if (dir == "left")
            d = {-len, 0};
        else if (dir == "right")
            d = {len, 0};
        else
            return Error("swipe takes up, down, left or right");
        eng::Vec2 start{static_cast<float>(options.width) / 2,
                        static_cast<float>(options.height) / 2};
        TouchFrame(eng::TouchPhase::Began, start, {});
        TouchFrame(eng::TouchPhase::Moved, start + d * 0.5f, d * 0.5f);
        TouchFrame(eng::TouchPhase::Ended, start + d, d * 0.5f);
    }

    void Drag(eng::Vec2 a, eng::Vec2 b) {
        eng::InputState& in = session->world().input();
        in.mousePosition = a;
        in.mouseDown[0] = true;
        in.mouseHeld[0] = true;
        Frame();
        in.mousePosition = b;
        in.mouseHeld[0] = false;
        in.mouseUp[0] = true;
        Frame();
    }

    // A tap is a touch and a pointer click at the centre of the play area.
    void Tap(int taps) {
        eng::InputState& in = session->world().input();
        eng::Vec2 c{static_cast<float>(options.width) / 2, static_cast<float>(options.height) / 2};
        in.mousePosition = c;
        in.mouseDown[0] = true;
        in.mouseHeld[0] = true;
        TouchFrame(eng::TouchPhase::Began, c, {}, taps);
        in.mouseHeld[0] = false;
        in.mouseUp[0] = true;
        TouchFrame(eng::TouchPhase::Ended, c, {}, taps);
    }

    void Spawn(std::string_view rest) {
        std::string_view tail;
        std::string_view what = Word(rest, tail);
        std::string_view distText;
        std::string_view laneText = Word(tail, distText);
        int lane;
        float distance;
        if (what.empty() || !ParseNumber(laneText, lane) || !ParseNumber(distText, distance))
            return Error("spawn takes WHAT LANE DISTANCE");
        GameManager* gm = GameManager::Instance();
        if (!gm || lane < 0 || static_cast<size_t>(lane) >= gm->lanePositions.size())
            return Error("spawn lane must be 0, 1 or 2");
        std::string name;
        std::string tag(what);
        eng::World& w = session->world();
        eng::GameObject* tmpl = nullptr;
        if (what.starts_with("alphabet:")) {
            int n;
            if (!ParseNumber(what.substr(9), n) || n < 0)
                return Error("spawn alphabet:N needs a letter index");
            tag = "alphabet";
            name = std::to_string(n);
            // The tile of that letter of today's word; past its end, a tile
            // of no letter (the pickup then reports the index).
            const _DailyChallengeManager* daily = _DailyChallengeManager::instance();
            if (daily && daily->word &&
                static_cast<size_t>(n) < daily->word->CollectableAlphabets.size())
                tmpl = daily->word->CollectableAlphabets[static_cast<size_t>(n)].get();
        }
        if (!tmpl) tmpl = scene::FindSpawnTemplate(w, tag);
        if (!tmpl) return Error("the scene has no template for '" + std::string(what) + "'");
        PlayerScript* runner = w.FindObjectOfType<PlayerScript>(true);
        float z = runner ? runner->transform().position().z : 0.0f;
        eng::GameObject& o =
            w.Instantiate(*tmpl, {gm->lanePositions[static_cast<size_t>(lane)], 0, z + distance},
                          eng::Quat::identity());
        if (!name.empty()) o.name = name;
        o.SetActive(true);
    }

    void Frame() { Frame(1.0f / static_cast<float>(options.fps)); }
    void Frame(float dt) {
        if (framesLeft == 0) {
            outOfFrames = true;
            return;
        }
        if (framesLeft > 0) --framesLeft;
        session->Frame(dt);
        if (options.soundsMoveOn) eng::AudioSource::MoveAllOn(session->world(), dt);
        if (manualClock) manualClock->Advance(dt);
        if (options.recordLimit) {
            KeepLatest(log, options.recordLimit);
            KeepLatest(host->calls, options.recordLimit);
        }
        simTime += dt;
        ++frames;
    }

    void RunFrames(int64_t n, bool sliced = false) {
        if (sliced && slice >= 0 && n > slice) {
            owed = n - slice;
            n = slice;
        }
        if (framesLeft >= 0 && n > framesLeft) {
            n = framesLeft;
            outOfFrames = true;
        }
        for (int64_t i = 0; i < n; ++i) Frame();
    }

    json Dump() {
        json sounds = json::array();
        for (auto& e : eng::AudioSource::TakeEvents())
            sounds.push_back({{"source", e.source}, {"clip", e.clip}, {"mode", e.mode}});
        json calls = json::array();
        for (auto& c : host->calls) calls.push_back({{"method", c.method}, {"args", c.args}});
        host->calls.clear();
        json j = DumpOf(session->world(), *store, simTime, frames, std::move(sounds),
                        std::move(calls), log);
        j["soundsDropped"] = eng::AudioSource::TakeDroppedEvents();
        log.clear();
        return j;
    }

    // A dump line of `w`; `sounds`, `calls` and `logLines` are what happened
    // since the last one.
    static json DumpOf(eng::World& w, eng::PrefStore& store, double simTime, int64_t frames,
                       json sounds, json calls, const std::vector<std::string>& logLines) {
        json j;
        j["t"] = std::round(simTime * 1e6) / 1e6;
        j["frame"] = frames;
        j["timeScale"] = FloatJson(w.time().timeScale);
        j["runState"] = RunStateName(Game::gameState);
        GameManager* gm = GameManager::Instance();
        j["screen"] = gm ? json(GameStateName(gm->currentState)) : json(nullptr);
        j["previous"] = gm ? json(GameStateName(gm->previousState)) : json(nullptr);
        json stack = json::array();
        if (MenuManager* mm = MenuManager::Instance())
            for (auto s : mm->navigationStack) stack.push_back(GameStateName(s));
        j["stack"] = stack;
        json screens = json::array();
        w.ForEachObject([&](eng::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            for (auto& c : o.components())
                if (auto* menu = dynamic_cast<BaseMenu*>(c.get()))
                    screens.push_back(GameStateName(menu->state));
        });
        j["screens"] = screens;
        GamePlayGUI* gui = GamePlayGUI::instance();
        j["score"] = gui ? gui->score : 0;
        j["coinsCollected"] = gui ? gui->coinsCollected : 0;
        ScriptDontDestory* flags = ScriptDontDestory::Instance();
        j["saveMeCoins"] = flags ? json(flags->saveMeCoins) : json(nullptr);
        json lanes = json::array();
        if (gm)
            for (float x : gm->lanePositions) lanes.push_back(FloatJson(x));
        j["lanes"] = lanes;
        j["runner"] = RunnerJson(w);
        PlayerPowerManager* ppm = PlayerPowerManager::instance();
        j["powerups"] = {{"magnet", ppm && ppm->isMagnetEnabled},
                         {"doubleCoins", ppm && ppm->isDoubleCoinsEnabled},
                         {"jetpack", ppm && ppm->isJetpackEnabled},
                         {"unicorn", ppm && ppm->isUnicornRunPower}};
        j["bars"] = BarsJson();
        eng::Camera* cam = eng::Camera::main();
        if (cam) {
            eng::Vec3 p = cam->transform().position();
            j["camera"] = {{"x", FloatJson(p.x)},
                           {"y", FloatJson(p.y)},
                           {"z", TrackJson(p.z, w.origin().z)},
                           {"far", FloatJson(cam->farClipPlane)},
                           {"cullingMask", cam->cullingMask}};
        } else {
            j["camera"] = nullptr;
        }
        j["fog"] = {{"enabled", eng::RenderSettings::fog},
                    {"start", FloatJson(eng::RenderSettings::fogStartDistance)},
                    {"end", FloatJson(eng::RenderSettings::fogEndDistance)}};
        SoundManager* sm = SoundManager::Instance();
        eng::AudioSource* bgm = sm ? sm->BGM.get() : nullptr;
        if (bgm)
            j["music"] = {{"volume", FloatJson(bgm->volume)},
                          {"muted", bgm->mute},
                          {"clip", bgm->isPlaying() && bgm->clip ? bgm->clip->name : ""},
                          {"audible", eng::AudioSource::AnySounding(w)}};
        else
            j["music"] = nullptr;
        j["sounds"] = std::move(sounds);
        // The store's keys are unique, so entries are appended as they come: a
        // keyed insert into an ordered object searches it first, which made a
        // dump quadratic in the number of keys.
        json prefs = json::object(), types = json::object();
        auto& prefList = prefs.get_ref<json::object_t&>();
        auto& typeList = types.get_ref<json::object_t&>();
        for (auto& e : store.All()) {
            json value = std::visit(
                [&](auto& v) -> json {
                    using V = std::decay_t<decltype(v)>;
                    if constexpr (std::is_same_v<V, float>)
                        return FloatJson(v);
                    else
                        return v;
                },
                e.value);
            prefList.Container::emplace_back(e.key, std::move(value));
            typeList.Container::emplace_back(e.key, eng::PrefTypeName(e.type()));
        }
        j["prefs"] = prefs;
        j["prefTypes"] = types;
        j["hostCalls"] = std::move(calls);
        j["log"] = logLines;
        j["buttons"] = ButtonsJson(w);
        j["texts"] = TextsJson(w);
        j["models"] = ModelsJson();
        j["daily"] = DailyJson();
        j["quitRequested"] = w.quitRequested();
        return j;
    }

    // A finger at `at` presses `b`: the point is in the window and nothing
    // drawn over it takes the tap.
    static bool TappableAt(eng::World& w, eng::Button& b, eng::Vec2 at) {
        const eng::InputState& in = w.input();
        const bool inWindow = at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(in.screenWidth) &&
                              at.y < static_cast<float>(in.screenHeight);
        return inWindow && eng::EventSystem::ButtonAt(w, at) == &b;
    }

    // Every button active in the hierarchy: what its scene binding calls,
    // whether it shows, takes clicks, and would get a tap at its centre.
    static json ButtonsJson(eng::World& w) {
        json out = json::array();
        w.ForEachObject([&](eng::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            auto* b = o.GetComponent<eng::Button>();
            if (!b) return;
            eng::Rect r;
            const bool placed = eng::EventSystem::ScreenRectOf(w, o, r);
            const bool shown = eng::EventSystem::Shown(o);
            const bool reachable = shown && placed && TappableAt(w, *b, r.center());
            out.push_back(
                {{"name", o.name},
                 {"handler", b->onClick.empty() ? std::string() : b->onClick[0].Handler()},
                 {"shown", shown},
                 {"interactable", b->interactable},
                 {"reachable", reachable},
                 {"rect", placed ? json::array({FloatJson(r.x), FloatJson(r.y), FloatJson(r.width),
                                                FloatJson(r.height)})
                                 : json(nullptr)}});
        });
        return out;
    }

    static json TextsJson(eng::World& w) {
        json out = json::array();
        w.ForEachObject([&](eng::GameObject& o) {
            if (!o.activeInHierarchy()) return;
            auto* t = o.GetComponent<eng::Text>();
            if (!t) return;
            eng::Rect r;
            const bool placed = eng::EventSystem::ScreenRectOf(w, o, r);
            const std::optional<float> px = eng::EventSystem::GlyphPixels(w, o);
            out.push_back({{"name", o.name},
                           {"text", t->text},
                           {"rect", placed ? json::array({FloatJson(r.x), FloatJson(r.y),
                                                          FloatJson(r.width), FloatJson(r.height)})
                                           : json(nullptr)},
                           {"px", px ? FloatJson(*px) : json(nullptr)}});
        });
        return out;
    }

    // Today's word and its letters taken.
    static json DailyJson() {
        _DailyChallengeManager* daily = _DailyChallengeManager::instance();
        json collected = json::array();
        std::string letters;
        if (daily && daily->word) {
            letters.assign(daily->word->Alphabets.begin(), daily->word->Alphabets.end());
            for (bool b : daily->IsAlphabetPicked) collected.push_back(b);
        }
        return {{"challenge", daily ? daily->currentChallenge : -1},
                {"word", letters},
                {"collected", collected},
                {"complete", daily && daily->isChallengeComplete()}};
    }

    // The runner's models, shown or not.
    static json ModelsJson() {
        auto shown = [](const eng::ObjectRef& r) { return r && r->activeInHierarchy(); };
        PlayerScript* runner = PlayerScript::instance();
        json riders = json::array();
        if (GamePlayManager* gpm = GamePlayManager::Instance())
            for (const eng::ObjectRef& g : gpm->unicornGirls) riders.push_back(shown(g));
        // The runner's material: characters 0 to 2 share it, and its picture
        // says which of them runs.
        json material = nullptr;
        const eng::GameObject* model = runner ? runner->playerFBX.get() : nullptr;
        if (auto* r = model ? model->GetComponentInChildren<eng::MeshRenderer>(true) : nullptr;
            r && r->sharedMaterial)
            material = {{"name", r->sharedMaterial->name},
                        {"mainTexture", r->sharedMaterial->mainTexture
                                            ? r->sharedMaterial->mainTexture->name
                                            : std::string()}};
        return {{"playerFBX", runner && shown(runner->playerFBX)},
                {"jetPackObject", runner && shown(runner->jetPackObject)},
                {"unicornGirls", riders},
                {"playerMaterial", material}};
    }

    // A tap at the centre of the shown button of that name, through the
    // event system: whatever is drawn over it takes the tap.
    void Press(std::string_view name) {
        if (name.empty()) return Error("press needs a button name");
        eng::World& w = session->world();
        eng::Button* pick = nullptr;
        bool pickReachable = false;
        eng::Rect at;
        w.ForEachObject([&](eng::GameObject& o) {
            if (pickReachable || o.name != name || !eng::EventSystem::Shown(o)) return;
            auto* b = o.GetComponent<eng::Button>();
            eng::Rect r;
            if (!b || !eng::EventSystem::ScreenRectOf(w, o, r)) return;
            const bool reachable = TappableAt(w, *b, r.center());
            if (!pick || reachable) {
                pick = b;
                pickReachable = reachable;
                at = r;
            }
        });
        if (!pick) return Error("no shown button named '" + std::string(name) + "'");
        Drag(at.center(), at.center());
    }

    static json RunnerJson(eng::World& w) {
        PlayerScript* r = w.FindObjectOfType<PlayerScript>(true);
        if (!r) return nullptr;
        eng::Vec3 p = r->transform().position();
        eng::CharacterController* cc = r->controller.get();
        eng::Animation* anim = r->ModelAnimation();
        return {{"active", r->gameObject().activeInHierarchy()},
                {"x", FloatJson(p.x)},
                {"y", FloatJson(p.y)},
                {"z", TrackJson(p.z, w.origin().z)},
                {"lane", r->currentLane},
                {"previousLane", r->previousLane},
                {"speed", FloatJson(r->speed)},
                {"grounded", cc && cc->isGrounded()},
                {"rolling", r->isRolling},
                {"collisions", cc && cc->detectCollisions},
                {"clip", anim ? anim->currentClip() : ""}};
    }

    static json BarsJson() {
        HudController* hud = HudController::Instance();
        auto fill = [&](PowerBar bar) -> json {
            eng::Image* image = hud ? hud->FillBar(bar) : nullptr;
            return image ? FloatJson(image->fillAmount) : json(nullptr);
        };
        json unicorn = nullptr;
        if (hud && hud->doubleTapPowerBar) unicorn = FloatJson(hud->doubleTapPowerBar->fillAmount);
        return {{"magnet", fill(PowerBar::Magnet)},
                {"doubleCoins", fill(PowerBar::DoubleCoins)},
                {"jetpack", fill(PowerBar::Jetpack)},
                {"unicorn", unicorn}};
    }

    void Call(std::string_view target, std::string_view arg) {
        size_t dot = target.find('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == target.size())
            return Error("call needs TYPE.METHOD, not '" + std::string(target) + "'");
        // Views, not copies: a scripted call costs the frame nothing.
        const std::string_view typeName = target.substr(0, dot), method = target.substr(dot + 1);
        const eng::TypeInfo* type = eng::TypeInfo::FindByName(typeName);
        if (!type) return Error("unknown component type " + std::string(typeName));
        eng::Component* c = session->world().FindComponentByType(*type, true);
        if (!c) return Error("no live " + std::string(typeName) + " in the scene");
        const eng::MethodInfo* m = type->FindMethod(method);
        if (!m)
            return Error(std::string(typeName) + " has no operation '" + std::string(method) + "'");
        eng::CallArg a;
        // An enum with named values (the screen states) takes a name too.
        if (!arg.empty()) a = std::string(arg);
        std::string error;
        if (!session->world().CallMethod(*c, *m, a, &error)) Error(error);
    }

    bool Run(const std::string& raw) {
        ++lineNo;
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == '#') return true;
        if (!simtext::IsUtf8(line))
            return Error("the line is not UTF-8 text: " + std::string(line)), true;
        std::string_view rest;
        std::string_view cmd = Word(line, rest);
        if ((cmd == "dump" || cmd == "quit" || cmd == "relaunch") && !rest.empty())
            return Error(std::string(cmd) + " takes nothing"), true;
        if (cmd == "frames") {
            int64_t n;
            if (!ParseNumber(rest, n) || n < 0)
                Error("frames takes a non-negative integer");
            else
                RunFrames(n, true);
        } else if (cmd == "wait") {
            // Bounded so that the frame count always fits its integer.
            constexpr double kMaxWait = 1e12;
            double s;
            if (!ParseNumber(rest, s) || s < 0 || s > kMaxWait)
                Error("wait takes a non-negative number of seconds, at most 1e12");
            else
                RunFrames(static_cast<int64_t>(std::ceil(s * options.fps - 1e-9)), true);
        } else if (cmd == "call") {
            std::string_view arg;
            std::string_view target = Word(rest, arg);
            if (target.empty())
                Error("call needs TYPE.METHOD");
            else
                Call(target, arg);
        } else if (cmd == "key") {
            eng::KeyCode k = eng::KeyCodeFromName(rest);
            if (k == eng::KeyCode::None)
                return Error("unknown key '" + std::string(rest) + "'"), true;
            session->world().input().PressKey(k);
            Frame();
        } else if (cmd == "swipe") {
            Swipe(rest);
        } else if (cmd == "drag") {
            std::string_view r1, r2, r3, r4;
            std::string_view a = Word(rest, r1), b = Word(r1, r2), c = Word(r2, r3),
                             d = Word(r3, r4);
            float x0, y0, x1, y1;
            if (!r4.empty() || !ParseNumber(a, x0) || !ParseNumber(b, y0) || !ParseNumber(c, x1) ||
                !ParseNumber(d, y1))
                Error("drag takes X0 Y0 X1 Y1");
            else
                Drag({x0, y0}, {x1, y1});
        } else if (cmd == "tap" || cmd == "doubletap") {
            if (!rest.empty()) return Error(std::string(cmd) + " takes nothing"), true;
            Tap(1);
            if (cmd == "doubletap") {
                RunFrames(static_cast<int64_t>(std::ceil(0.15 * options.fps)) - 2);
                Tap(2);
            }
        } else if (cmd == "focus") {
            if (rest == "out")
                session->world().SetApplicationFocus(false);
            else if (rest == "in")
                session->world().SetApplicationFocus(true);
            else
                Error("focus takes out or in");
        } else if (cmd == "press") {
            Press(rest);
        } else if (cmd == "host") {
            // The host answers the advert bridge, whose object is named "AdEmpty".
            session->world().PostHostMessage("AdEmpty", "ReceiveRewardFromAndroid",
                                             std::string(rest));
        } else if (cmd == "spawn") {
            Spawn(rest);
        } else if (cmd == "clock") {
            auto t = eng::LocalDateTime::Parse(rest);
            if (!t)
                Error("clock takes YYYY-MM-DDTHH:MM:SS");
            else if (!manualClock)
                Error("the clock is the device's own here");
            else
                manualClock->Set(*t);
        } else if (cmd == "pref-int" || cmd == "pref-float" || cmd == "pref-string") {
            std::string_view value;
            std::string_view key = Word(rest, value);
            if (key.empty()) return Error(std::string(cmd) + " needs a key"), true;
            if (cmd == "pref-string") {
                store->SetString(key, value);
            } else if (cmd == "pref-int") {
                int v;
                if (!ParseNumber(value, v))
                    Error("pref-int takes an integer value");
                else
                    store->SetInt(key, v);
            } else {
                float v;
                if (!ParseNumber(value, v))
                    Error("pref-float takes a number value");
                else
                    store->SetFloat(key, v);
            }
        } else if (cmd == "pref-delete") {
            if (rest.empty())
                Error("pref-delete needs a key");
            else
                store->DeleteKey(rest);
        } else if (cmd == "relaunch") {
            session.reset();
            store.reset();
            std::string error;
            if (!OpenStore(error)) {
                Error(error);
                return false;
            }
            Launch();
        } else if (cmd == "dump") {
            out << JsonLine(Dump()) << "\n";
            out.flush();
        } else if (cmd == "quit") {
            return false;
        } else {
            Error("unknown command '" + std::string(cmd) + "'");
        }
        return true;
    }
};

SimDriver::SimDriver(SimOptions options, std::ostream& out)
    : impl_(std::make_unique<Impl>(std::move(options), out)) {}

SimDriver::~SimDriver() {
    // The game goes before the services it uses.
    impl_->session.reset();
    eng::Log::SetTap(nullptr);
}

bool SimDriver::Start(std::string& error) {
    Impl& s = *impl_;
    eng::Log::SetTap([&s](eng::LogLevel level, std::string_view line) {
        s.log.push_back((level == eng::LogLevel::Error ? "error: " : "") + std::string(line));
    });
    // The dumps carry the log; the terminal stays quiet.
    eng::Log::SetSink(nullptr);
    eng::AudioSource::SetRecording(s.options.recordSounds);
    try {
        if (s.options.data) {
            s.dataFolder = *s.options.data;
        } else {
            s.temp = std::make_unique<headless::TempFolder>();
            s.dataFolder = s.temp->path();
        }
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    if (!s.OpenStore(error)) return false;
    if (s.options.deviceClock) {
        s.clock = std::make_unique<eng::SystemClock>();
    } else {
        auto manual = std::make_unique<eng::ManualClock>(s.options.now ? *s.options.now
                                                                       : eng::SystemClock().Now());
        s.manualClock = manual.get();
        s.clock = std::move(manual);
    }
    std::shared_ptr<eng::HostBridge> inner = s.options.hostBridge;
    if (!inner && s.options.host == "none")
        inner = std::make_shared<eng::NoHost>();
    else if (!inner)
        inner = std::make_shared<eng::ScriptedHost>(s.options.host);
    s.host = std::make_unique<RecordingHost>(std::move(inner));
    s.Launch();
    return true;
}

void SimDriver::Frame(float seconds) {
    impl_->Frame(seconds);
}

eng::HostBridge& SimDriver::host() {
    return *impl_->host;
}

bool SimDriver::quitRequested() const {
    return impl_->session && impl_->session->world().quitRequested();
}

std::string SimDriver::State() const {
    Impl& s = *impl_;
    if (!s.session || !s.store) return "null";
    return JsonLine(Impl::DumpOf(s.session->world(), *s.store, s.simTime, s.frames, json::array(),
                                 json::array(), {}));
}

std::string SimDriver::DumpState(eng::World& w, eng::PrefStore& store, double seconds,
                                 int64_t frame) {
    return JsonLine(Impl::DumpOf(w, store, seconds, frame, json::array(), json::array(), {}));
}

bool SimDriver::RunLine(const std::string& line) {
    // A line that fails in a way nobody foresaw still gets its error line,
    // and the script goes on.
    Impl& s = *impl_;
    bool more = true;
    try {
        more = s.Run(line);
    } catch (const std::exception& e) {
        s.Error(std::string("cannot carry out the line: ") + e.what());
    }
    if (s.outOfFrames) {
        s.outOfFrames = false;
        s.Error("the line ran out of frames");
    }
    return more;
}

void SimDriver::LimitFrames(int64_t frames) {
    impl_->framesLeft = frames < 0 ? -1 : frames;
}

void SimDriver::SliceFrames(int64_t most) {
    impl_->slice = most < 0 ? -1 : most;
}

int64_t SimDriver::owedFrames() const {
    return impl_->owed;
}

void SimDriver::RunOwed(int64_t most) {
    Impl& s = *impl_;
    const int64_t n = std::min(s.owed, std::max<int64_t>(most, 0));
    s.owed -= n;
    s.RunFrames(n);
    if (s.outOfFrames) {
        s.outOfFrames = false;
        s.owed = 0;
        s.Error("the line ran out of frames");
    }
}

void SimDriver::RunScript(std::istream& in) {
    std::string line;
    while (std::getline(in, line))
        if (!RunLine(line)) break;
}
