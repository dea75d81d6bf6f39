/*
 * Switches the runner's powers on and off and drains their HUD bars. Magnet and double coins share
 * Enable, driven by a TimedPower row that names the flag, bar, notice and disable method; the
 * jetpack has a row too, but its own enable method because it also changes model, fog, sound and
 * speed. Enabling sets a flag and schedules the matching disable method, and Update drains a bar
 * for as long as its flag is set. A flight and a ride both decide which model is visible, so
 * starting a flight ends a ride.
 */
#include "game/powerups/PlayerPowerManager.h"

#include <algorithm>

#include "engine/animation/Animation.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderData.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/data/GameStats.h"
#include "game/powerups/UpperCoinsScript.h"
#include "game/runner/PlayerAnimationController.h"
#include "game/runner/PlayerScript.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(PlayerPowerManager) {
    ENG_METHOD(EnableMagnet);
    ENG_METHOD(DisableMagnet);
    ENG_METHOD(EnableDoubleCoin);
    ENG_METHOD(DisableDoubleCoin);
    ENG_METHOD(EnableJetPack);
    ENG_METHOD(DisableJetPack);
    ENG_METHOD(DisableUnicornRun);
    ENG_METHOD(DisableMagnetText);
    ENG_METHOD(Disable2xText);
    ENG_METHOD(MagnetShowPowerBar);
    ENG_METHOD(DoubleCoinsShowPowerBar);
    ENG_METHOD(FlyingShowPowerBar);
    ENG_METHOD(DoubleTapPowerBar);
}

namespace {
// Without a main camera the call does nothing.
void SetFar(float far) {
    if (eng::Camera* cam = eng::Camera::main()) cam->farClipPlane = far;
}
void SetFog(float start, float end) {
    eng::RenderSettings::fogStartDistance = start;
    eng::RenderSettings::fogEndDistance = end;
}
}  // namespace

const TimedPower& PlayerPowerManager::Magnet() {
    // The row is built on the first call and shared afterwards. Its member pointers are applied to
    // whichever manager and HUD are current when Enable runs, so it holds no object itself.
    static const TimedPower row{&PlayerPowerManager::EnableMagnet,
                                &PlayerPowerManager::isMagnetEnabled,
                                PowerBar::Magnet,
                                "MagnetTime",
                                eng::MethodKeyOf<&PlayerPowerManager::DisableMagnet>(),
                                &HudController::magnetText,
                                eng::MethodKeyOf<&PlayerPowerManager::DisableMagnetText>(),
                                "Mission2",
                                &GameManager::missionThreeCounter};
    return row;
}

const TimedPower& PlayerPowerManager::DoubleCoins() {
    static const TimedPower row{&PlayerPowerManager::EnableDoubleCoin,
                                &PlayerPowerManager::isDoubleCoinsEnabled,
                                PowerBar::DoubleCoins,
                                "DoubleCoins",
                                eng::MethodKeyOf<&PlayerPowerManager::DisableDoubleCoin>(),
                                &HudController::text2x,
                                eng::MethodKeyOf<&PlayerPowerManager::Disable2xText>(),
                                "Mission6",
                                &GameManager::missionSevenCounter};
    return row;
}

const TimedPower& PlayerPowerManager::Jetpack() {
    // The jetpack has no notice, hence the null entries. EnableJetPack uses only the bar and the
    // disable key of this row, and the duration functions take the row whole.
    static const TimedPower row{&PlayerPowerManager::EnableJetPack,
                                &PlayerPowerManager::isJetpackEnabled,
                                PowerBar::Jetpack,
                                "Flying_d1",
                                eng::MethodKeyOf<&PlayerPowerManager::DisableJetPack>(),
                                nullptr,
                                {},
                                nullptr,
                                nullptr};
    return row;
}

float PlayerPowerManager::Duration(const char* extraKey) {
    GameManager* gm = GameManager::Instance();
    // The stored extra is added to the base: with no game manager and an extra of 1.5, the power
    // lasts 7 + 1.5 = 8.5 seconds.
    float base = gm ? static_cast<float>(gm->powerDuration) : 7.0f;
    return base + eng::PlayerPrefs::GetFloat(extraKey, 0.0f);
}

void PlayerPowerManager::Enable(const TimedPower& power) {
    HudController* hud = HudController::Instance();
    if (hud) hud->SetFill(power.bar, 1.0f);
    this->*power.on = true;
    if (hud && power.notice) eng::SetActive(hud->*power.notice, true);
    if (power.hideNotice) InvokeKey(power.hideNotice, 2.0f, 0);
    // A pickup while the power is still on restarts its time. With 7 seconds, a second pickup at
    // second 5 ends the power at 12; without the cancel, the first timer would end it at 7.
    CancelInvokeKey(power.disable);
    InvokeKey(power.disable, StartTimer(power), 0);
}

float PlayerPowerManager::StartTimer(const TimedPower& power) {
    const float d = Duration(power);
    // The length is kept so that the bar drains over the same span as the scheduled disable, even
    // if the stored extra changes meanwhile.
    barDuration_[static_cast<size_t>(power.bar)] = d;
    return d;
}

float PlayerPowerManager::BarDuration(const TimedPower& power) {
    const float d = barDuration_[static_cast<size_t>(power.bar)];
    // A zero entry means StartTimer has recorded no length for this bar, so the length is worked
    // out afresh instead of dividing by zero.
    return d != 0 ? d : Duration(power);
}

void PlayerPowerManager::EnableMagnet() {
    Enable(Magnet());
}

void PlayerPowerManager::DisableMagnet() {
    // Only the flag is cleared: Update then stops draining the bar, and the notice has its own
    // timer.
    isMagnetEnabled = false;
}

void PlayerPowerManager::EnableDoubleCoin() {
    Enable(DoubleCoins());
}

void PlayerPowerManager::DisableDoubleCoin() {
    isDoubleCoinsEnabled = false;
}

void PlayerPowerManager::DisableMagnetText() {
    if (HudController* hud = HudController::Instance()) eng::SetActive(hud->magnetText, false);
}

void PlayerPowerManager::Disable2xText() {
    if (HudController* hud = HudController::Instance()) eng::SetActive(hud->text2x, false);
}

void PlayerPowerManager::EnableJetPack() {
    PlayerScript* runner = PlayerScript::instance();
    GameManager* gm = GameManager::Instance();
    // The running model is hidden because the flight shows the runner with jetPackObject;
    // DisableJetPack swaps them back.
    if (runner) eng::SetActive(runner->playerFBX, false);
    // A run animation still waiting to start must not play during the flight.
    if (PlayerAnimationController* pac = PlayerAnimationController::instance())
        pac->CancelInvoke<&PlayerAnimationController::PlayRunAnimation>();
    GameStats* stats = gm ? gm->gameStats.get() : nullptr;
    int select = stats ? stats->PlayerSelect() : 0;
    // Choices 0 to 2 pick a texture from Colors, if the list is long enough. Any other choice
    // leaves the flying material's texture as it is.
    if (runner && select >= 0 && select <= 2 && runner->CurrentFlyingPlayerActive &&
        static_cast<size_t>(select) < runner->Colors.size())
        runner->CurrentFlyingPlayerActive->mainTexture =
            runner->Colors[static_cast<size_t>(select)];
    // The fog is complete at 145.6, short of the far plane at 160, so distant objects fade out
    // before they are cut off.
    SetFog(100.6f, 145.6f);
    SetFar(160);
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->StopOtherLoop();
        sm->SetBGMVolume(1.0f);
    }
    if (runner) runner->hasJumpedFromGround = true;
    if (HudController* hud = HudController::Instance()) hud->SetFill(Jetpack().bar, 1.0f);
    if (runner) {
        runner->speedBoostDueToJetPack = gm ? gm->speedBoostDueToJetPack : 2.0f;
        eng::SetActive(runner->jetPackObject, true);
        runner->isJetPackActive = 1;
    }
    // This flag must be set before the ride is ended: DisableUnicornRun reads it to keep the
    // running model hidden and to play the flying clip.
    isJetpackEnabled = true;
    if (isUnicornRunPower) DisableUnicornRun();
    // As in Enable, a pickup in mid-flight drops the earlier timer, so the flight lasts a full
    // duration from the latest pickup.
    CancelInvokeKey(Jetpack().disable);
    InvokeKey(Jetpack().disable, StartTimer(Jetpack()), 0);
    if (UpperCoinsScript* trail = UpperCoinsScript::instance())
        StartCoroutine(trail->CreateJetpackCoins());
}

void PlayerPowerManager::DisableJetPack() {
    PlayerScript* runner = PlayerScript::instance();
    if (runner) runner->speedBoostDueToJetPack = 1;
    isJetPackJustTurnedOff = false;
    GamePlayGUI* gui = GamePlayGUI::instance();
    int score = gui ? gui->score : 0;
    // The tests build on each other and the last one that holds wins. A score of 7000 sets the far
    // plane to 200 and then 180, with fog from 120.6 to 165.6; a score of 15000 passes all three
    // and ends at 160.
    if (score > 3000) SetFar(200);
    if (score > 6000) {
        SetFar(180);
        SetFog(120.6f, 165.6f);
    }
    if (score > 14000) {
        SetFar(160);
        SetFog(100.6f, 145.6f);
    }
    if (SoundManager* sm = SoundManager::Instance()) sm->StopOtherLoop();
    if (runner) runner->isJetPackActive = 0;
    isJetpackEnabled = false;
    // The coins laid for the flight are handed back to the trail once the flag is off.
    if (UpperCoinsScript* trail = UpperCoinsScript::instance()) trail->ResetCoins();
    if (runner) {
        eng::SetActive(runner->playerFBX, true);
        eng::SetActive(runner->jetPackObject, false);
    }
}

// Besides ending a ride, this is called by EnableJetPack to cut one short, so it has to leave the
// runner right both on the ground and in flight.
void PlayerPowerManager::DisableUnicornRun() {
    HudController* hud = HudController::Instance();
    if (hud) eng::SetActive(hud->doubleTapPower, false);
    isUnicornRunPower = false;
    if (hud) eng::SetActive(hud->doubleTapSpriteAnim, false);
    // The rider models are hidden before the null check on the runner, so they go even when there
    // is no runner.
    ShowRider(false);
    PlayerScript* runner = PlayerScript::instance();
    if (!runner) return;
    // During a flight its own model shows the runner: the running one stays hidden.
    if (!isJetpackEnabled) eng::SetActive(runner->playerFBX, true);
    if (eng::Animation* a = runner->ModelAnimation())
        a->Play(isJetpackEnabled ? "Flying_d1" : "Run_d2");
}

void PlayerPowerManager::ShowRider(bool on) {
    GamePlayManager* gpm = GamePlayManager::Instance();
    if (!gpm) return;
    GameStats* stats = GameManager::Stats();
    // The same choice of model as the runner's own.
    const size_t mine = stats && stats->PlayerSelect() == 3 ? 1 : 0;
    // Passing false hides every model. Passing true shows one: choice 3 takes index 1, the rest
    // index 0, and a list with a single model falls back to that one. The subtraction cannot wrap,
    // since the loop body runs only when the list has an entry.
    for (size_t i = 0; i < gpm->unicornGirls.size(); ++i)
        eng::SetActive(gpm->unicornGirls[i],
                       on && i == std::min(mine, gpm->unicornGirls.size() - 1));
}

// Hands the HUD this frame's share of the whole duration: 0.02 seconds of an 8 second magnet is
// 0.0025, and 400 such frames add up to the full bar. Scaled time is used, so a stopped game
// drains nothing.
void PlayerPowerManager::MagnetShowPowerBar() {
    if (HudController* hud = HudController::Instance())
        hud->ShowMagnetPowerUpBar(eng::Time::deltaTime() / BarDuration(Magnet()));
}

void PlayerPowerManager::DoubleCoinsShowPowerBar() {
    if (HudController* hud = HudController::Instance())
        hud->ShowDoubleCoinsPowerUpBar(eng::Time::deltaTime() / BarDuration(DoubleCoins()));
}

void PlayerPowerManager::FlyingShowPowerBar() {
    if (HudController* hud = HudController::Instance())
        hud->ShowFlyingPowerUpBar(eng::Time::deltaTime() / BarDuration(Jetpack()));
}

void PlayerPowerManager::DoubleTapPowerBar() {
    HudController* hud = HudController::Instance();
    GameManager* gm = GameManager::Instance();
    // A ride of no length has nothing to drain.
    if (!hud || !gm || gm->unicronPowerDuration <= 0) return;
    // A ride's length comes from the game manager each frame, not from barDuration_, because no
    // TimedPower row describes a ride.
    hud->ShowDoubleTapPowerUpBar(eng::Time::deltaTime() /
                                 static_cast<float>(gm->unicronPowerDuration));
}

void PlayerPowerManager::Update() {
    // The tests are independent because powers overlap: a magnet picked up in flight drains its
    // bar beside the jetpack's.
    if (isJetpackEnabled) FlyingShowPowerBar();
    if (isMagnetEnabled) MagnetShowPowerBar();
    if (isUnicornRunPower) DoubleTapPowerBar();
    if (isDoubleCoinsEnabled) DoubleCoinsShowPowerBar();
}
