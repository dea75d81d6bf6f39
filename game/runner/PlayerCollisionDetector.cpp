/*
 * Turns each trigger contact of the runner into its effect: a lane change back, a crash, a
 * power-up, a coin or a letter of the daily word. OnTriggerEnter finds the contact's kind by tag
 * and branches on it; FatalHit ends the run and TakePower handles the two pickups that share a
 * TimedPower row. Effects that must end or follow later are scheduled with Invoke on the small
 * methods at the end. Managers are looked up at each contact and may be absent, in which case
 * their part is skipped.
 */
#include "game/runner/PlayerCollisionDetector.h"

#include <charconv>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Singleton.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/RenderData.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/GamePlayManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/progression/_DailyChallengeManager.h"
#include "game/runner/CameraFollowScript.h"
#include "game/runner/PlayerScript.h"
#include "game/track/ObjectPooling.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(PlayerCollisionDetector) {
    ENG_METHOD(StopCoinPfxEmition);
    ENG_METHOD(waitLetter);
    ENG_METHOD(DisableDailyChallengePopUp);
}

PlayerCollisionDetector* PlayerCollisionDetector::Instance() {
    return eng::LookUpInstance(instance);
}

// Keeps the model's animation after the first successful lookup. While there is none, each call
// asks the runner again, so callers must accept null.
eng::Animation* PlayerCollisionDetector::PlayAnim() {
    if (eng::Animation* a = playAnim.get()) return a;
    PlayerScript* runner = PlayerScript::instance();
    playAnim = runner ? runner->ModelAnimation() : nullptr;
    return playAnim.get();
}

void PlayerCollisionDetector::FatalHit() {
    // The crash is heard and felt once, when it ends a live run.
    const bool live = Game::gameState == Game::GameState::Playing;
    // The state was read above because GameIsOver may change it. A hit outside a live run still
    // gets this call and the death clip, but no sound or shake.
    if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->GameIsOver();
    if (eng::Animation* a = PlayAnim()) a->Play("DeathOne_d1");
    if (!live) return;
    if (SoundManager* sound = SoundManager::Instance()) {
        sound->Play_OneShot(sound->_hitCar);
        sound->Play_OneShot(sound->_deathSound);
    }
    if (eng::Camera* cam = eng::Camera::main())
        if (auto* follow = cam->gameObject().GetComponent<CameraFollowScript>())
            follow->Shake(kCrashShakeSeconds, kCrashShakeAmplitude);
}

// The third pickup completes the mission: the counter goes 0, 1, 2, 3, and at 3 the key changes
// from "locked" to "Unlocked". From then on both conditions fail, so further pickups neither count
// nor raise the flag again. The counter is the caller's own variable, changed in place.
void PlayerCollisionDetector::MissionCount(const char* key, int& counter) {
    if (counter <= 3 && eng::PlayerPrefs::GetString(key) == "locked")
        counter = eng::SaturatingAdd(counter, 1);
    if (counter >= 3 && eng::PlayerPrefs::GetString(key) == "locked") {
        eng::PlayerPrefs::SetString(key, "Unlocked");
        if (ScriptDontDestory* flags = ScriptDontDestory::Instance())
            flags->missionCompleteCheck = true;
    }
}

namespace {
void ShowSaveParticle() {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        if (eng::GameObject* p = gpm->playerSaveParticle.get()) p->SetActive(true);
}
}  // namespace

void PlayerCollisionDetector::TakePower(const TimedPower& row, eng::GameObject& pickup) {
    PlayerPowerManager* power = PlayerPowerManager::instance();
    SoundManager* sound = SoundManager::Instance();
    GameManager* gm = GameManager::Instance();
    // The row names the member function that switches the power on, so one body serves both the
    // magnet and double coins.
    if (power) (power->*row.enable)();
    ShowSaveParticle();
    // A row without a mission key counts towards no mission.
    if (gm && row.missionKey) MissionCount(row.missionKey, gm->*row.missionCounter);
    if (sound) sound->Play_OneShot(sound->_Slide);
    GiveBack(pickup);
}

void PlayerCollisionDetector::OnTriggerEnter(eng::GameObject& other) {
    const ContactRow* contact = ContactByTag(other.tag);
    // Objects whose tag has no row are ignored.
    if (!contact) return;
    PlayerScript* runner = PlayerScript::instance();
    PlayerPowerManager* power = PlayerPowerManager::instance();
    SoundManager* sound = SoundManager::Instance();
    const bool jetpack = power && power->isJetpackEnabled;

    switch (contact->kind) {
        case ContactKind::SideCollider:  // back into the lane the runner came from
            // After a move from lane 1 to lane 2, previousLane is 1, so the runner is steered back
            // to 1. PlayerScript's Update does the actual sliding.
            if (runner) runner->currentLane = runner->previousLane;
            break;
        case ContactKind::SmallBarigade:
        case ContactKind::Train:
        case ContactKind::Car:
            if (!jetpack) FatalHit();
            break;
        case ContactKind::LargeBarigade:
            // The one obstacle a roll gets under. isRolling holds until PlayRunAnimation clears
            // it, so the timing of that call decides how long the runner is protected.
            if (!jetpack && !(runner && runner->isRolling)) FatalHit();
            break;
        case ContactKind::MagnetPower:
            TakePower(PlayerPowerManager::Magnet(), other);
            break;
        case ContactKind::JatPackPower: {
            eng::Animation* a = PlayAnim();
            // A runner already in the death clip can't take off any more.
            if (a && a->IsPlaying("DeathOne_d1")) break;
            ShowSaveParticle();
            // The music is turned down to make room for the flight's looping sound started below.
            if (sound) sound->SetBGMVolume(0.3f);
            if (power) power->EnableJetPack();
            if (sound) sound->Play_OtherLoop(sound->unicornPowerUpSound);
            break;
        }
        case ContactKind::DoubleCoin:
            TakePower(PlayerPowerManager::DoubleCoins(), other);
            break;
        case ContactKind::Coin:
            if (GamePlayGUI* gui = GamePlayGUI::instance()) gui->OnCoinCollected();
            if (sound) {
                sound->StopOneShot();
                sound->Play_OneShot(sound->_coinsPickUp);
            }
            if (eng::ParticleEmitter* pfx = coinPfx.get()) pfx->emit = true;
            // The emitter runs for a twentieth of a second per coin, then StopCoinPfxEmition turns
            // it off.
            Invoke<&PlayerCollisionDetector::StopCoinPfxEmition>(0.05f);
            other.SetActive(false);  // back to the coin pool
            break;
        case ContactKind::Alphabet: {
            HudController* hud = HudController::Instance();
            if (hud)
                if (eng::GameObject* popup = hud->dailyChallengePopUp.get()) popup->SetActive(true);
            int index = 0;
            const std::string& name = other.name;
            auto r = std::from_chars(name.data(), name.data() + name.size(), index);
            // The whole name must be a number, since it is the letter's position in the word: "3"
            // gives 3, while "3a" stops early and an empty name fails to parse. A negative number
            // does pass here and is left to UpdateIndexValue, which reports indexes outside the
            // word.
            if (r.ec != std::errc() || r.ptr != name.data() + name.size()) {
                eng::Log::Error("letter object '" + name + "' has no letter index");
                break;
            }
            _DailyChallengeManager* daily = _DailyChallengeManager::instance();
            if (daily) daily->UpdateIndexValue(index);
            // The challenge data is set up again a moment after the letter has been recorded,
            // through waitLetter.
            Invoke<&PlayerCollisionDetector::waitLetter>(0.11f);
            if (sound) sound->Play_OneShot(sound->alphabetSound);
            ShowSaveParticle();
            if (daily)
                if (eng::GameObject* panel = daily->dailyChallengePanel.get())
                    panel->SetActive(true);
            Invoke<&PlayerCollisionDetector::DisableDailyChallengePopUp>(2.5f);
            // Comes last, once the letter's name has been read and used.
            GiveBack(other);
            break;
        }
    }
}

void PlayerCollisionDetector::StopCoinPfxEmition() {
    if (eng::ParticleEmitter* pfx = coinPfx.get()) pfx->emit = false;
}

void PlayerCollisionDetector::waitLetter() {
    if (_DailyChallengeManager* daily = _DailyChallengeManager::instance())
        daily->Initialize_Challenge_Data();
}

// Hides the HUD's popup only; the daily manager's own panel is not touched here.
void PlayerCollisionDetector::DisableDailyChallengePopUp() {
    if (HudController* hud = HudController::Instance())
        if (eng::GameObject* popup = hud->dailyChallengePopUp.get()) popup->SetActive(false);
}
