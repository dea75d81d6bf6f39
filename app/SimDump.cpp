/*
 * Turns the state of a running game into one JSON object, and places or configures game objects
 * for a scenario. DumpOf builds the object key by key, and the helpers in the unnamed namespace
 * each supply one part of it. Some state is found by searching the given world, the rest through
 * the static accessors of the managers, so both must belong to the same game. A manager that does
 * not exist yields null, zero, false or an empty list instead of stopping the dump. Sounds, host
 * calls and log lines are handed in by the caller, because they are events and not state.
 */
#include "app/SimDump.h"

#include <cmath>

#include "app/SimText.h"
#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/FloatText.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/PrefStore.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/BaseMenu.h"
#include "game/core/ContactKinds.h"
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
#include "scene/Track.h"

using json = nlohmann::ordered_json;
using simtext::ParseNumber;

namespace {

// A float as JSON with its shortest decimal form (0.167, not 0.16699999...).
json FloatJson(float f) {
    return json(eng::ShortestDecimal(f));
}

// A coordinate along the track from the true origin (the world's origin
// moves with the runner), as FloatJson prints the part the world holds.
json TrackJson(float z, double origin) {
    // With the origin at zero the float's own shortest form is already exact enough. Otherwise the
    // shortest decimal is taken before adding: 812.3f really holds 812.299988, so adding origin
    // 1000 directly would print 1812.299988, while this way gives 1812.3. The final rounding to
    // six places removes the noise of the double addition.
    if (origin == 0) return FloatJson(z);
    return json(std::round((origin + FloatJson(z).get<double>()) * 1e6) / 1e6);
}

// The runner's entry, or null as a whole when the world has no PlayerScript. A runner without a
// controller reports grounded and collisions as false, and one without a model animation reports
// an empty clip, so a reader cannot tell those cases from real values.
json RunnerJson(eng::World& w) {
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

// Fill amounts of the power bars. A null means there is no HUD or no image for that bar, which
// differs from 0, a bar that exists but is empty.
json BarsJson() {
    HudController* hud = HudController::Instance();
    auto fill = [&](PowerBar bar) -> json {
        eng::Image* image = hud ? hud->FillBar(bar) : nullptr;
        return image ? FloatJson(image->fillAmount) : json(nullptr);
    };
    // This bar is a field of its own on the HUD and is not looked up through FillBar, so it needs
    // its own null checks.
    json unicorn = nullptr;
    if (hud && hud->doubleTapPowerBar) unicorn = FloatJson(hud->doubleTapPowerBar->fillAmount);
    return {{"magnet", fill(PowerBar::Magnet)},
            {"doubleCoins", fill(PowerBar::DoubleCoins)},
            {"jetpack", fill(PowerBar::Jetpack)},
            {"unicorn", unicorn}};
}

// `[x, y, width, height]` of a rectangle on the screen, or null when there is none.
json RectJson(bool placed, const eng::Rect& r) {
    // A null keeps an object without a rectangle apart from one whose rectangle has zero size.
    return placed ? json::array(
                        {FloatJson(r.x), FloatJson(r.y), FloatJson(r.width), FloatJson(r.height)})
                  : json(nullptr);
}

// Every object active in the hierarchy with a `T`, with its rectangle on the
// screen when it has one.
template <class T, class F>
void ForEachPlaced(eng::World& w, F&& f) {
    w.ForEachObject([&](eng::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        auto* c = o.GetComponent<T>();
        if (!c) return;
        eng::Rect r;
        // When this is false, r holds nothing usable. The object is still passed on, so callbacks
        // must check placed before they use the rectangle.
        const bool placed = eng::EventSystem::ScreenRectOf(w, o, r);
        f(o, *c, placed, r);
    });
}

// Every button active in the hierarchy: what its scene binding calls,
// whether it shows, takes clicks, and would get a tap at its centre.
json ButtonsJson(eng::World& w) {
    json out = json::array();
    ForEachPlaced<eng::Button>(
        w, [&](eng::GameObject& o, eng::Button& b, bool placed, const eng::Rect& r) {
            const bool shown = eng::EventSystem::Shown(o);
            // The order of the tests matters: the centre is only meaningful once the button is
            // placed. A disabled button can still count as reachable here as far as this line
            // goes, since interactable is reported separately.
            const bool reachable = shown && placed && simdump::TappableAt(w, b, r.center());
            // Only the first click binding is named; a button with none gets an empty handler.
            out.push_back({{"name", o.name},
                           {"handler", b.onClick.empty() ? std::string() : b.onClick[0].Handler()},
                           {"shown", shown},
                           {"interactable", b.interactable},
                           {"reachable", reachable},
                           {"rect", RectJson(placed, r)}});
        });
    return out;
}

json TextsJson(eng::World& w) {
    json out = json::array();
    ForEachPlaced<eng::Text>(
        w, [&](eng::GameObject& o, eng::Text& t, bool placed, const eng::Rect& r) {
            // The glyph size is optional, and a text without one is still listed, with px as null.
            const std::optional<float> px = eng::EventSystem::GlyphPixels(w, o);
            out.push_back({{"name", o.name},
                           {"text", t.text},
                           {"rect", RectJson(placed, r)},
                           {"px", px ? FloatJson(*px) : json(nullptr)}});
        });
    return out;
}

// Today's word and its letters taken.
json DailyJson() {
    _DailyChallengeManager* daily = _DailyChallengeManager::instance();
    json collected = json::array();
    std::string letters;
    // Without a word both the letters and the flags stay empty, yet the challenge number is still
    // reported if the manager exists. With no manager it is -1.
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
json ModelsJson() {
    // An unset reference counts as not shown, so callers need no null check of their own.
    auto shown = [](const eng::ObjectRef& r) { return r && r->activeInHierarchy(); };
    PlayerScript* runner = PlayerScript::instance();
    json riders = json::array();
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        for (const eng::ObjectRef& g : gpm->unicornGirls) riders.push_back(shown(g));
    // The runner's material: characters 0 to 2 share it, and its picture
    // says which of them runs.
    json material = nullptr;
    const eng::GameObject* model = runner ? runner->playerFBX.get() : nullptr;
    // The material stays null if any link is missing: runner, model, mesh renderer or shared
    // material. A material without a picture is still listed, with an empty mainTexture.
    if (auto* r = model ? model->GetComponentInChildren<eng::MeshRenderer>(true) : nullptr;
        r && r->sharedMaterial)
        material = {
            {"name", r->sharedMaterial->name},
            {"mainTexture", r->sharedMaterial->mainTexture ? r->sharedMaterial->mainTexture->name
                                                           : std::string()}};
    return {{"playerFBX", runner && shown(runner->playerFBX)},
            {"jetPackObject", runner && shown(runner->jetPackObject)},
            {"unicornGirls", riders},
            {"playerMaterial", material}};
}

}  // namespace

namespace simdump {

// Compares the button the event system finds at the point with b itself, so a different button on
// top makes this false even if it has the same name. Press uses the same test to choose among
// buttons that share a name, which keeps its choice in step with the dump's reachable flag.
bool TappableAt(eng::World& w, eng::Button& b, eng::Vec2 at) {
    const eng::InputState& in = w.input();
    // The far edges are exclusive: in a window 540 wide, x = 539.5 is inside and x = 540 is not.
    // Without this test a button laid out beyond the screen could pass on the event system's
    // answer alone.
    const bool inWindow = at.x >= 0 && at.y >= 0 && at.x < static_cast<float>(in.screenWidth) &&
                          at.y < static_cast<float>(in.screenHeight);
    return inWindow && eng::EventSystem::ButtonAt(w, at) == &b;
}

// The JSON type keeps keys in the order they are first assigned, so the order of the statements
// here is the order in the printed line. Moving one changes the output text for whoever compares
// dumps.
json DumpOf(eng::World& w, eng::PrefStore& store, double simTime, int64_t frames, json sounds,
            json calls, const std::vector<std::string>& logLines) {
    json j;
    // Rounding to microseconds hides the error that builds up when frame times are summed: one
    // frame at 60 per second prints as 0.016667.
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
    // Gathered from the menu components on active objects, independently of the manager's current
    // state above, so the two can be compared. Two active menus with the same state give two
    // entries.
    json screens = json::array();
    w.ForEachObject([&](eng::GameObject& o) {
        if (!o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (auto* menu = dynamic_cast<BaseMenu*>(c.get()))
                screens.push_back(GameStateName(menu->state));
    });
    j["screens"] = screens;
    GamePlayGUI* gui = GamePlayGUI::instance();
    // No GUI prints as 0 here, the same as a real score of 0, whereas saveMeCoins below is null
    // when its owner is missing.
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
    // The clip name is filled only while the source plays, so an assigned but stopped clip prints
    // as empty. Whether anything is audible is asked of the world, not of this source.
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
    // References into prefs and types themselves, so what is appended below lands in those two
    // objects.
    auto& prefList = prefs.get_ref<json::object_t&>();
    auto& typeList = types.get_ref<json::object_t&>();
    for (auto& e : store.All()) {
        // Floats go through FloatJson for their short form; the other value types convert to JSON
        // directly.
        json value = std::visit(
            [&](auto& v) -> json {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, float>)
                    return FloatJson(v);
                else
                    return v;
            },
            e.value);
        // Calls the underlying vector's emplace_back, which does no key search. A repeated key
        // would therefore be written twice instead of being ignored.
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

// All checks come before the object is made, so a refused spawn leaves the scene unchanged. An
// empty result means success. The lane is an index into the game manager's positions, which is why
// the manager must exist first.
std::optional<std::string> Spawn(eng::World& w, std::string_view what, int lane, float distance) {
    GameManager* gm = GameManager::Instance();
    if (!gm || lane < 0 || static_cast<size_t>(lane) >= gm->lanePositions.size())
        return "spawn lane must be 0, 1 or 2";
    std::string name;
    std::string tag(what);
    eng::GameObject* tmpl = nullptr;
    if (what.starts_with("alphabet:")) {
        int n;
        // The prefix is nine characters long, so "alphabet:3" leaves "3" to parse.
        if (!ParseNumber(what.substr(9), n) || n < 0)
            return "spawn alphabet:N needs a letter index";
        tag = TagOf(ContactKind::Alphabet);
        name = std::to_string(n);
        // The tile of that letter of today's word; past its end, a tile
        // of no letter (the pickup then reports the index).
        const _DailyChallengeManager* daily = _DailyChallengeManager::instance();
        if (daily && daily->word &&
            static_cast<size_t>(n) < daily->word->CollectableAlphabets.size())
            tmpl = daily->word->CollectableAlphabets[static_cast<size_t>(n)].get();
    }
    // Reached for every kind other than a letter, and for a letter whose tile was not found above;
    // tag then already holds the alphabet tag, not the text of the script line.
    if (!tmpl) tmpl = scene::FindSpawnTemplate(w, tag);
    if (!tmpl) return "the scene has no template for '" + std::string(what) + "'";
    PlayerScript* runner = w.FindObjectOfType<PlayerScript>(true);
    // This is the world's own z, not the distance from the true origin that the dump prints. A
    // runner at 40 and a distance of 30 place the object at 70, even when the origin has moved by
    // 1000. Without a runner the distance counts from 0.
    float z = runner ? runner->transform().position().z : 0.0f;
    eng::GameObject& o =
        w.Instantiate(*tmpl, {gm->lanePositions[static_cast<size_t>(lane)], 0, z + distance},
                      eng::Quat::identity());
    // Only letters are renamed, to their index; other objects keep the name Instantiate gave them.
    if (!name.empty()) o.name = name;
    // Makes the copy active whatever state its template was in.
    o.SetActive(true);
    return std::nullopt;
}

// A scene without a block manager only logs an error, so the run goes on without the test blocks.
void SetTestBlocks(eng::World& w, const std::vector<std::string>& names) {
    if (BlockManager* bm = w.FindObjectOfType<BlockManager>(true))
        bm->SetTestBlocks(names);
    else
        eng::Log::Error("no block manager in the scene for --test-blocks");
}

}  // namespace simdump
