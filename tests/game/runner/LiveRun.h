#pragma once
// The real game scene over in-memory services on a track without obstacles,
// for tests that watch the runner and the screens.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameSession.h"
#include "engine/animation/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/Clock.h"
#include "engine/core/HostBridge.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/prefs/PrefStore.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/runner/PlayerScript.h"
#include "game/track/BlockManager.h"
#include "game/ui/HudController.h"
#include "game/ui/MainMenuScreen.h"
#include "scene/Track.h"
#include "tests/game/GameTesting.h"
#include "tests/support/TestWorld.h"

namespace live_run {

inline constexpr float kFrame = 1.0f / 60.0f;
using State = ScreenState;
using States = std::vector<State>;

struct LiveRun {
    testing_support::LogCapture log;
    std::unique_ptr<eng::PrefStore> prefs = eng::MakeMemoryPrefStore();
    eng::ManualClock clock{eng::LocalDateTime{2026, 12, 23, 9, 0, 0}};
    eng::ScriptedHost host{"VIVO"};
    std::unique_ptr<GameSession> session;

    // Nothing stands in the lanes but what a test places there.
    explicit LiveRun(std::unique_ptr<eng::PrefStore> store = eng::MakeMemoryPrefStore())
        : prefs(std::move(store)) {
        session = std::make_unique<GameSession>(eng::Services{prefs.get(), &clock, &host}, 7);
        if (BlockManager* bm = BlockManager::instance()) bm->SetTestBlocks({"Empty"});
    }
    ~LiveRun() { eng::AudioSource::SetRecording(false); }

    eng::World& w() { return session->world(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            session->Frame(kFrame);
            clock.Advance(kFrame);
        }
    }
    // Whole frames covering `s` seconds of unscaled time.
    void Seconds(float s) { Frames(static_cast<int>(s / kFrame + 0.5f)); }
    // The count a resumed run waits for, to the frame that lets time run.
    void CountIn() {
        HudController* hud = HudController::Instance();
        for (int f = 0; f < 300 && hud && hud->CountingDown(); ++f) Frames(1);
    }

    // Two frames of main menu, then the play button; returns after `settle`
    // more frames. The HUD's pickup drops are cancelled: a jetpack met by
    // chance would change every rule under test.
    void Play(int settle = 10) {
        Frames(2);
        MainMenuScreen::Instance()->PlayButtonClicked();
        Frames(1);
        if (HudController* hud = HudController::Instance())
            hud->CancelInvoke<&HudController::PowerUpCreate>();
        Frames(settle);
    }

    // After a restart or home: the frame that reloads, then the new scene's
    // first frames, again on an empty track.
    void Reloaded() {
        Frames(1);
        if (BlockManager* bm = BlockManager::instance()) bm->SetTestBlocks({"Empty"});
        Frames(2);
        if (HudController* hud = HudController::Instance())
            hud->CancelInvoke<&HudController::PowerUpCreate>();
    }

    PlayerScript& runner() { return *PlayerScript::instance(); }
    eng::CharacterController& body() { return *runner().controller; }
    eng::Vec3 pos() { return runner().transform().position(); }
    // The clip the runner model plays, or "".
    std::string Clip() {
        eng::Animation* a = runner().ModelAnimation();
        return a ? a->currentClip() : "";
    }
    States stack() { return MenuManager::Instance()->navigationStack; }

    // A pickup or obstacle from the scene's own templates, shown at `at`.
    eng::GameObject& Place(std::string_view tag, eng::Vec3 at) {
        eng::GameObject* tmpl = scene::FindSpawnTemplate(w(), tag);
        eng::GameObject& o = w().Instantiate(*tmpl, at, eng::Quat::identity());
        o.SetActive(true);
        return o;
    }

    // Sound instructions from here on, collected by Sounds().
    void RecordSounds() {
        eng::AudioSource::SetRecording(true);
        eng::AudioSource::TakeEvents();
    }
    std::vector<eng::SoundEvent> Sounds() { return eng::AudioSource::TakeEvents(); }
    // How many of `events` were `mode` ("play", "oneshot", "stop") of `clip`
    // (any clip when empty) on `source`.
    static int Count(const std::vector<eng::SoundEvent>& events, std::string_view source,
                     std::string_view clip, std::string_view mode) {
        int n = 0;
        for (const eng::SoundEvent& e : events)
            n += e.source == source && (clip.empty() || e.clip == clip) && e.mode == mode;
        return n;
    }
};

}  // namespace live_run
