/*
 * Sells rides for coins in a popup, and separately recognises the double tap that asks for a ride.
 * Opening the popup in a run sets the time scale to 0, and closing it hands the restart of time to
 * TimeHolds. A purchase changes the stored statistics first, then the labels that show them. The
 * gesture turns touches or the mouse into at most one press and one release per frame, and passes
 * a finished double tap to the game manager.
 */
#include "game/powerups/DoubleTapPowerController.h"

#include <string>

#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/data/GameStats.h"
#include "game/progression/MissionChecks.h"
#include "game/ui/HudController.h"
#include "game/ui/MainMenuScreen.h"
#include "game/ui/TimeHolds.h"

ENG_DEFINE_COMPONENT(DoubleTapPowerController) {
    ENG_METHOD(DoubleTapBuyerCallBack);
    ENG_METHOD(CloseNotEnoughCoinDisable);
    ENG_METHOD(StoreBtnCallback);
    ENG_METHOD(closeDoubleTapPopUp);
    ENG_METHOD(Open);
}

DoubleTapPowerController* DoubleTapPowerController::Instance() {
    if (DoubleTapPowerController* c = instance_.get()) return c;
    // It is hidden until opened, so it is looked up among hidden objects too.
    DoubleTapPowerController* found = eng::FindObjectOfType<DoubleTapPowerController>(true);
    // A failed search leaves the reference empty, so the next call searches again.
    instance_ = found;
    return found;
}

void DoubleTapPowerController::Awake() {
    instance_ = this;
}

void DoubleTapPowerController::Start() {
    ShowBalance();
}

void DoubleTapPowerController::OnEnable() {
    // Each opening starts afresh: the balance now, the buy button offered.
    ShowBalance();
    eng::SetActive(coinBtn, true);
    eng::SetActive(notEnoghCoins, false);
}

void DoubleTapPowerController::ShowBalance() {
    GameStats* stats = GameManager::Stats();
    if (eng::Text* t = coinsText.get()) t->text = std::to_string(stats ? stats->CoinsCount() : 0);
}

namespace {
bool InRun() {
    GameManager* gm = GameManager::Instance();
    return gm && gm->currentState == GameManager::GameState::HUDController;
}
}  // namespace

void DoubleTapPowerController::Open() {
    const bool inRun = InRun();
    if (inRun) eng::Time::SetTimeScale(0);
    // Set before the popup is shown, so HoldsRun is right from the moment the object is active.
    holdsRun_ = inRun;
    eng::SetActive(storeBtn, !inRun);
    gameObject().SetActive(true);
}

void DoubleTapPowerController::DoubleTapBuyerCallBack() {
    GameManager* gm = GameManager::Instance();
    GameStats* stats = GameManager::Stats();
    if (!gm || !stats) return;
    const int coins = stats->CoinsCount();
    // 299 coins bring up the notice and 300 buy a ride, leaving 0. SpendCoins would empty a short
    // purse instead of refusing, so the check has to stand before it.
    if (coins < kRidePrice) {
        eng::SetActive(coinBtn, false);
        eng::SetActive(notEnoghCoins, true);
        return;
    }
    // The coins, the ride and the mission it may unlock go together or not at all.
    eng::PlayerPrefs::Batch([&] {
        stats->SpendCoins(kRidePrice);
        stats->UnicornPurchase(eng::SaturatingAdd(stats->UnicornPurchase(), 1));
        MissionChecks::RidePurchased();
    });
    ShowBalance();
    // Refreshes the screen beneath the popup: the menu's coin label outside a run, the HUD's ride
    // count during one.
    if (gm->currentState != GameManager::GameState::HUDController) {
        if (MainMenuScreen* menu = MainMenuScreen::Instance())
            if (!menu->lifeTimecoins.empty())
                if (eng::Text* t = menu->lifeTimecoins[0].get())
                    t->text = std::to_string(stats->CoinsCount());
    } else if (HudController* hud = HudController::Instance()) {
        if (eng::Text* t = hud->unicronPurchaseNo.get())
            t->text = std::to_string(stats->UnicornPurchase());
    }
}

void DoubleTapPowerController::CloseNotEnoughCoinDisable() {
    eng::SetActive(notEnoghCoins, false);
}

void DoubleTapPowerController::StoreBtnCallback() {
    if (InRun()) return;
    gameObject().SetActive(false);
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameManager::GameState::STORE);
}

bool DoubleTapPowerController::HoldsRun() const {
    // The flag alone is not enough, since it stays set when the popup is hidden by other means
    // than its close method.
    return holdsRun_ && gameObject().activeInHierarchy();
}

void DoubleTapPowerController::closeDoubleTapPopUp() {
    // Flag and object are both cleared before Resume, so HoldsRun is already false when time is
    // asked to run again.
    holdsRun_ = false;
    gameObject().SetActive(false);
    // A pause that came meanwhile (focus lost) still holds the run.
    TimeHolds::Resume();
}

// ---------------------------------------------------------------- gesture

ENG_DEFINE_COMPONENT(DoubleTapGesture) {}

void DoubleTapGesture::OnDisable() {
    // A half-made gesture is forgotten, so it cannot pair with a tap after the component is
    // enabled again.
    pressed_ = haveTap_ = false;
}

void DoubleTapGesture::Update() {
    // One press per frame at most: a script may send a finger and the mouse
    // for the same tap.
    bool down = false, up = false;
    eng::Vec2 downAt, upAt;
    for (int i = 0; i < eng::Input::touchCount(); ++i) {
        const eng::Touch& t = eng::Input::GetTouch(i);
        if (t.fromKeys) continue;
        if (t.phase == eng::TouchPhase::Began && !down) {
            down = true;
            downAt = t.position;
        } else if ((t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) &&
                   !up) {
            up = true;
            upAt = t.position;
        }
    }
    if (!down && eng::Input::GetMouseButtonDown(0)) {
        down = true;
        downAt = eng::Input::mousePosition();
    }
    if (!up && eng::Input::GetMouseButtonUp(0)) {
        up = true;
        upAt = eng::Input::mousePosition();
    }
    // The press goes first, so a tap that begins and ends within one frame still counts.
    if (down) Press(downAt);
    if (up) Release(upAt);
}

void DoubleTapGesture::Press(eng::Vec2 where) {
    // Unscaled time keeps the limits in real seconds even when the time scale is 0.
    const float now = eng::Time::unscaledTime();
    if (haveTap_ && now - tapTime_ > maxGap) haveTap_ = false;
    // A press on a button or a panel belongs to it.
    if (eng::EventSystem::PointerOverUI(world(), where)) {
        // Clearing both flags makes the matching release do nothing, and keeps a tap, a button
        // press and another tap from counting as a double tap.
        pressed_ = haveTap_ = false;
        return;
    }
    pressed_ = true;
    pressAt_ = where;
    pressTime_ = now;
}

void DoubleTapGesture::Release(eng::Vec2 where) {
    if (!pressed_) return;
    pressed_ = false;
    const float now = eng::Time::unscaledTime();
    // On a screen 1000 wide the default 0.1 allows a movement of 100.
    const float reach = maxDistance * static_cast<float>(eng::Screen::width());
    if (now - pressTime_ > maxTapTime || (where - pressAt_).magnitude() > reach) {
        haveTap_ = false;  // a swipe or a hold
        return;
    }
    // The gap runs from the first release to the second press. With a first release at 10.0 s, a
    // second press at 10.3 and its release at 10.5, the gap of 0.3 and the press of 0.2 both pass.
    if (haveTap_ && pressTime_ - tapTime_ <= maxGap && (pressAt_ - tapAt_).magnitude() <= reach) {
        // Cleared so that a third quick tap begins a new pair.
        haveTap_ = false;
        if (GameManager* gm = GameManager::Instance()) gm->UnicornActiveOnDoubleTap();
        return;
    }
    // A tap too far from the waiting one also ends here and takes its place as the first.
    haveTap_ = true;
    tapAt_ = where;
    tapTime_ = now;
}
