/*
 * Runs the HUD of a run: its start-up, pause and resume, the timed bars, the drops ahead of the
 * runner, and leaving or restarting. Start puts the run's settings in place and schedules the ride
 * counter's fade and the drops. A pause sets the time scale to 0; resuming goes through TimeHolds,
 * and CountDownToResume starts a coroutine that sets the scale back to 1 unless time is still
 * held. Both sides share counting_ and loopAfterCount_, so a pause has to stop a running count
 * first.
 */
#include "game/ui/HudController.h"

#include <string>
#include <utility>

#include "engine/core/Random.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widgets.h"
#include "game/audio/SoundManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/RunTuning.h"
#include "game/core/ScreenState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/progression/_DailyChallengeManager.h"
#include "game/runner/PlayerScript.h"
#include "game/runner/SwipeController.h"
#include "game/track/BlockManager.h"
#include "game/track/GenerateCoinsInBlock.h"
#include "game/ui/PauseScreenScript.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TimeHolds.h"

ENG_DEFINE_COMPONENT(HudController) {
    ENG_METHOD(ShowMagnetPowerUpBar);
    ENG_METHOD(ShowDoubleCoinsPowerUpBar);
    ENG_METHOD(ShowFlyingPowerUpBar);
    ENG_METHOD(ShowDoubleTapPowerUpBar);
    ENG_METHOD(DoubleTapBuyerPopUpActive);
    ENG_METHOD(BlinkNumberOfUnicorns);
    ENG_METHOD(HideNumberofUnicorn);
    ENG_METHOD(HideDoubleTapIcon);
    ENG_METHOD(DisableDoubleTapIcon);
    ENG_METHOD(PlayerCollider);
    ENG_METHOD(PowerUpCreate);
    ENG_METHOD(PauseCallBack);
    ENG_METHOD(ResumeCallBack);
    ENG_METHOD(SettingsCallBack);
    ENG_METHOD(HomeCallBack);
    ENG_METHOD(ReStart);
    ENG_METHOD(OpenDoubleTapPopUp);
}

HudController* HudController::Instance() {
    return eng::LookUpInstance(instance);
}

namespace {
bool Shown(const eng::ObjectRef& r) {
    eng::GameObject* o = r.get();
    return o && o->activeInHierarchy();
}
bool JetpackOn() {
    PlayerPowerManager* p = PlayerPowerManager::instance();
    return p && p->isJetpackEnabled;
}
}  // namespace

void HudController::Start() {
    Game::gameState = Game::GameState::Start;
    Game::gameState = Game::GameState::Playing;
    if (ScriptDontDestory* flags = ScriptDontDestory::Instance()) flags->saveMeCoins = 100;
    if (GamePlayManager* gpm = GamePlayManager::Instance()) {
        if (eng::GameObject* canvas = gpm->mainCanvas.get())
            if (auto* c = canvas->GetComponent<eng::Canvas>())
                c->renderMode = eng::RenderMode::ScreenSpaceOverlay;
        if (eng::GameObject* cam = gpm->mainCamera.get()) {
            // The widest view of the run: GamePlayGUI's speed steps later cut the far clip to 200,
            // 190, 180 and 160 as the score grows.
            if (auto* c = cam->GetComponent<eng::Camera>()) c->farClipPlane = 220;
            if (auto* swipe = cam->GetComponent<SwipeController>()) swipe->SetEnabled(true);
        }
    }
    // The run shows the track again after the menu's open view.
    eng::RenderSettings::fog = true;
    if (SoundManager* sm = SoundManager::Instance()) sm->SetBGMVolume(0.8f);
    if (eng::Text* t = unicronPurchaseNo.get())
        t->text = std::to_string(GameStats::Live() ? GameStats::Live()->UnicornPurchase() : 0);
    Invoke<&HudController::BlinkNumberOfUnicorns>(4.0f);
    Invoke<&HudController::HideNumberofUnicorn>(6.0f);
    // The first try comes after 3 seconds, then one every 15: at 3, 18, 33.
    InvokeRepeating<&HudController::PowerUpCreate>(3.0f, 15.0f);
}

void HudController::DoubleTapBuyerPopUpActive() {
    if (Shown(pausePanel)) return;
    eng::SetActive(numberofUnicornIcon, true);
    Invoke<&HudController::HideDoubleTapIcon>(2.3f);
    if (eng::Text* t = unicronPurchaseNo.get())
        t->text = std::to_string(GameStats::Live() ? GameStats::Live()->UnicornPurchase() : 0);
}

void HudController::BlinkNumberOfUnicorns() {
    if (eng::GameObject* o = numberofUnicornIcon.get())
        if (auto* fade = o->GetComponent<eng::TweenAlpha>()) fade->PlayForward();
}

void HudController::HideNumberofUnicorn() {
    eng::SetActive(numberofUnicornIcon, false);
}
void HudController::HideDoubleTapIcon() {
    eng::SetActive(numberofUnicornIcon, false);
}
void HudController::DisableDoubleTapIcon() {
    eng::SetActive(doubleTapGamePlayIcon, false);
}

// Places at most one thing per call: a letter if the challenge manager hands one out, otherwise a
// random power-up. Without tuning, a camera or three lanes it places nothing.
void HudController::PowerUpCreate() {
    const RunTuning* gm = RunTuning::Live();
    eng::Camera* cam = eng::Camera::main();
    if (!gm || gm->lanePositions.size() < 3 || !cam) return;
    float x = gm->lanePositions[static_cast<size_t>(eng::Random::Range(0, 3))];
    eng::Vec3 drop{x, -1.2f, cam->transform().position().z + 200.0f};
    // Nothing drops into the stretch laid for a newcomer's lessons: a
    // jetpack there would fly her over them.
    if (const BlockManager* bm = BlockManager::instance(); bm && bm->InOpening(drop.z)) return;
    _DailyChallengeManager* daily = _DailyChallengeManager::instance();
    if (eng::GameObject* letter = daily ? daily->GetAlphabet() : nullptr) {
        // Lifts the letter from -1.2 to 0.1. The return keeps a power-up from landing on the same
        // spot.
        letter->transform().SetPosition(drop + eng::Vec3{0, 1.3f, 0});
        return;
    }
    PowerUpGenerator* gen = PowerUpGenerator::instance();
    if (!gen || gen->powerUps.empty()) return;
    size_t pick =
        static_cast<size_t>(eng::Random::Range(0, static_cast<int>(gen->powerUps.size())));
    if (eng::GameObject* tmpl = gen->powerUps[pick].get())
        gen->drops.Take(world(), *tmpl, drop, eng::Quat::identity());
}

void HudController::PauseRun() {
    // Has to be stopped here: the count runs on the wall clock, so it would go on during the pause
    // and set the time scale back to 1.
    StopCountDown();
    SoundManager* sm = SoundManager::Instance();
    if (JetpackOn() && sm) sm->StopOtherLoop();
    eng::Time::SetTimeScale(0);
}

bool HudController::PausePanelUp() const {
    const eng::GameObject* p = pausePanel.get();
    return p && p->activeSelf();
}

void HudController::ShowSideControls(bool shown) {
    eng::SetActive(sideControls, shown);
}

void HudController::PauseCallBack() {
    // Only a run being played pauses: over a finished run (the high-score
    // panel leaves the button in reach) it would stop the panel's own time.
    if (Game::gameState != Game::GameState::Playing) return;
    // The pause board is up: the run is paused already, one pause at a time.
    if (PauseScreenScript* board = PauseScreenScript::Instance(); board && board->isIn()) return;
    // The same stop as in PauseRun, with the panel on top. The panel shows the timer once the
    // daily challenge is complete, and the word otherwise, also when there is no challenge
    // manager.
    StopCountDown();
    eng::SetActive(pausePanel, true);
    SoundManager* sm = SoundManager::Instance();
    if (JetpackOn() && sm) sm->StopOtherLoop();
    _DailyChallengeManager* daily = _DailyChallengeManager::instance();
    if (daily && daily->isChallengeComplete()) {
        eng::SetActive(wordPannel, false);
        eng::SetActive(pauseTimer, true);
    } else {
        eng::SetActive(wordPannel, true);
        eng::SetActive(pauseTimer, false);
    }
    eng::Time::SetTimeScale(0);
}

void HudController::SettingsCallBack() {
    if (PausePanelUp()) SettingsPanel::Open();
}

// Gaining focus does nothing, so the run stays paused until it is resumed.
void HudController::OnApplicationFocus(bool hasFocus) {
    if (!hasFocus && Game::gameState == Game::GameState::Playing) PauseCallBack();
}

// Hides the panel and leaves the time scale to TimeHolds. counting_ is read only after that call:
// if a count is running by then, the jetpack's loop waits for its end.
void HudController::ResumeCallBack() {
    eng::SetActive(pausePanel, false);
    // The ride popup or an advert may still hold the run.
    TimeHolds::Resume();
    // The flight is heard again when it moves again.
    if (counting_)
        loopAfterCount_ = true;
    else if (JetpackOn())
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayOtherLoop();
}

// Three things must hold: the state is Playing, this object is active in the hierarchy, and the
// HUD is on top of the navigation stack. An empty stack or no MenuManager gives false.
bool HudController::RunWaits() const {
    if (Game::gameState != Game::GameState::Playing || !gameObject().activeInHierarchy())
        return false;
    const MenuManager* mm = MenuManager::Instance();
    return mm && !mm->navigationStack.empty() &&
           mm->navigationStack.back() == ScreenState::HUDController;
}

// A second call during a count is ignored, so one coroutine at a time writes the label, and count_
// names the one to stop.
void HudController::CountDownToResume() {
    if (counting_) return;
    counting_ = true;
    count_ = StartCoroutine(ResumeCount());
}

// Does the clean-up that the stopped coroutine will not reach: hides the label and clears both
// flags. A waiting request for the jetpack's loop is dropped too, as the next ResumeCallBack makes
// it anew.
void HudController::StopCountDown() {
    if (!counting_) return;
    counting_ = false;
    loopAfterCount_ = false;
    StopCoroutine(count_);
    if (eng::Text* t = resumeCount.get()) t->gameObject().SetActive(false);
}

// On the wall clock: the game stands still meanwhile.
eng::Routine HudController::ResumeCount() {
    eng::Text* t = resumeCount.get();
    if (t) t->gameObject().SetActive(true);
    for (const char* n : {"3", "2", "1"}) {
        if (t) t->text = n;
        // Three steps of 0.8 make 2.4 seconds. A wait in game time would not end while the time
        // scale is 0.
        co_await eng::WaitForSecondsRealtime(kResumeStep);
    }
    if (t) t->gameObject().SetActive(false);
    counting_ = false;
    if (TimeHolds::Held()) co_return;
    eng::Time::SetTimeScale(1);
    // The exchange comes first, so the request is cleared even when the jetpack is no longer on
    // and cannot carry over to a later count.
    if (std::exchange(loopAfterCount_, false) && JetpackOn())
        if (SoundManager* sm = SoundManager::Instance()) sm->PlayOtherLoop();
}

// The enum's value is the index: Jetpack reads entry 3. A shorter list gives null, which SetFill
// and BarStep take as no bar.
eng::Image* HudController::FillBar(PowerBar bar) const {
    const auto i = static_cast<size_t>(bar);
    return i < fillBar.size() ? fillBar[i].get() : nullptr;
}

eng::GameObject* HudController::BarGroup(PowerBar bar) const {
    const auto i = static_cast<size_t>(bar);
    return i < powerUp.size() ? powerUp[i].get() : nullptr;
}

void HudController::SetFill(PowerBar bar, float fill) {
    if (eng::Image* image = FillBar(bar)) image->fillAmount = fill;
}

// The value is the share taken off per call, not the new fill. From 1 with 0.25 the fill goes
// 0.75, 0.5, 0.25, 0, and the fifth call hides the group. After a refill above 0.01 the next call
// shows it again.
void HudController::BarStep(eng::Image* bar, eng::GameObject* group, float value) {
    if (!bar) return;
    if (bar->fillAmount <= 0.01f) {
        if (group) group->SetActive(false);
        return;
    }
    if (group && !group->activeSelf()) group->SetActive(true);
    bar->fillAmount -= value;
}

void HudController::ShowMagnetPowerUpBar(float value) {
    BarStep(FillBar(PowerBar::Magnet), BarGroup(PowerBar::Magnet), value);
}
void HudController::ShowDoubleCoinsPowerUpBar(float value) {
    BarStep(FillBar(PowerBar::DoubleCoins), BarGroup(PowerBar::DoubleCoins), value);
}
void HudController::ShowFlyingPowerUpBar(float value) {
    BarStep(FillBar(PowerBar::Jetpack), BarGroup(PowerBar::Jetpack), value);
}
void HudController::ShowDoubleTapPowerUpBar(float value) {
    BarStep(doubleTapPowerBar.get(), doubleTapPower.get(), value);
}

void HudController::PlayerCollider() {
    if (PlayerScript* runner = PlayerScript::instance())
        if (eng::CharacterController* cc = runner->controller.get()) cc->detectCollisions = true;
}

// A pause leaves the time scale at 0, so it is set to 1 before the active scene is loaded again.
void HudController::HomeCallBack() {
    eng::Time::SetTimeScale(1);
    eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
}

// Differs from HomeCallBack in raising checkFromGameOver before the load, and in setting the state
// to Playing after the call.
void HudController::ReStart() {
    eng::Time::SetTimeScale(1);
    if (ScriptDontDestory* flags = ScriptDontDestory::Instance()) flags->checkFromGameOver = true;
    eng::SceneManager::LoadScene(eng::SceneManager::activeSceneIndex());
    Game::gameState = Game::GameState::Playing;
}

void HudController::OpenDoubleTapPopUp() {
    if (DoubleTapPowerController* popup = DoubleTapPowerController::Instance()) popup->Open();
}
