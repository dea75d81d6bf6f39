/*
 * Keeps the current and previous screen state, answers the static lookups for tuning and
 * statistics, and runs the paid ride. The menu manager drives the state: it has ChangeGameStateTo
 * raise the event, and a push or pop writes currentState afterwards. A double tap spends an owned
 * ride, swaps the runner's model for the rider and schedules DisableUnicornRun. The small
 * components at the end keep their objects across scene loads or ask for an advert.
 */
#include "game/core/GameManager.h"

#include "engine/animation/Animation.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Widgets.h"
#include "game/ads/AdEmpty.h"
#include "game/core/GameMarkers.h"
#include "game/core/GamePlayManager.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/data/GameStats.h"
#include "game/powerups/DoubleTapPowerController.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(GameManager) {
    ENG_METHOD(TotalCoinsUpdate);
    ENG_METHOD(ChangeGameStateTo);
    ENG_METHOD(UnicornActiveOnDoubleTap);
    ENG_METHOD(girlsSittingOnUnicornAnim);
    ENG_METHOD(DisableUnicornRun);
}

GameManager* GameManager::Instance() {
    return eng::LookUpInstance(instance);
}

std::optional<ScreenState> ScreenNow() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return std::nullopt;
    return gm->currentState;
}

// The game manager derives from RunTuning, so this is its base part; a null instance stays null.
const RunTuning* RunTuning::Live() {
    return GameManager::Instance();
}

GameStats* GameStats::Live() {
    return GameManager::Stats();
}

// Null without a game manager and also while its gameStats reference is empty, so one test covers
// both.
GameStats* GameManager::Stats() {
    GameManager* gm = Instance();
    return gm ? gm->gameStats.get() : nullptr;
}

void GameManager::Awake() {
    currentState = initialState;
    // The first copy stays in charge; one that arrives with a reloaded scene goes.
    if (eng::CountWithTag("GameManager") > 1) {
        eng::Destroy(gameObject());
        return;
    }
    if (GameManager* gm = Instance()) {
        // `this` is the key OnDestroy unsubscribes with. A surplus copy has returned above, so its
        // subscribed_ stays false and its destruction leaves the event alone.
        gm->GameStateChanged.Subscribe(this, [this](GameState g) { HandleGameStateChanged(g); });
        subscribed_ = true;
    }
}

void GameManager::OnDestroy() {
    if (!subscribed_) return;
    if (GameManager* gm = Instance()) gm->GameStateChanged.Unsubscribe(this);
}

void GameManager::Start() {
    // Mission0 to Mission9 start out locked; a key that exists keeps its value, so stored progress
    // survives the next start.
    for (int n = 0; n <= 9; ++n) {
        std::string key = "Mission" + std::to_string(n);
        if (!eng::PlayerPrefs::HasKey(key)) eng::PlayerPrefs::SetString(key, "locked");
    }
}

void GameManager::Update() {
    // Once the exit pop-up is pushed, currentState is ExitPopUp, so a second press fails this test
    // and does not stack another one.
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape) && currentState == GameState::MainMenu) {
        // Not from under the ride popup, whose buttons would stay in reach.
        if (DoubleTapPowerController* ride = DoubleTapPowerController::Instance();
            ride && ride->gameObject().activeInHierarchy())
            return;
        eng::Log::Info("退出");
        // The back key in the main menu asks whether to leave.
        if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::ExitPopUp);
    }
}

// Subscribers run while currentState still holds the screen being left; `g` reaches them only as
// the argument and is not stored here.
void GameManager::ChangeGameStateTo(GameState g) {
    GameStateChanged.Raise(g);
    previousState = currentState;
}

void GameManager::TotalCoinsUpdate(int) {
    eng::Log::Info("在这里保存金币");
}

void GameManager::ConfigureLevelForState(GameState) {}

void GameManager::HandleGameStateChanged(GameState) {}

// ---------------------------------------------------------------- ride

void GameManager::UnicornActiveOnDoubleTap() {
    // A paid ride is spent only on a run being played: not paused, not over,
    // not from a menu.
    if (Game::gameState != Game::GameState::Playing || currentState != GameState::HUDController ||
        eng::Time::timeScale() <= 0)
        return;
    GameStats* stats = gameStats.get();
    if (!stats) return;
    PlayerScript* runner = PlayerScript::instance();
    eng::Animation* model = runner ? runner->ModelAnimation() : nullptr;
    const bool flying = model && model->IsPlaying("Flying_d1");
    const int owned = stats->UnicornPurchase();
    HudController* hud = HudController::Instance();
    // With a ride owned but the runner's model already playing its flying clip, neither branch
    // runs: nothing is spent and no pop-up opens.
    if (owned > 0 && !flying) {
        if (hud && hud->doubleTapPowerBar) hud->doubleTapPowerBar->fillAmount = 1;
        stats->UnicornPurchase(owned - 1);
        // GamePlayManager::GameIsOver reads this flag to end the ride when the runner crashes.
        if (PlayerPowerManager* ppm = PlayerPowerManager::instance()) ppm->isUnicornRunPower = true;
        PlayerPowerManager::ShowRider(true);
        girlsSittingOnUnicornAnim();
        if (runner) eng::SetActive(runner->playerFBX, false);
        // An end still pending from an earlier ride would cut this one short: with 10 seconds a
        // ride, one scheduled 4 seconds ago would fire after 6.
        CancelInvoke<&GameManager::DisableUnicornRun>();
        Invoke<&GameManager::DisableUnicornRun>(static_cast<float>(unicronPowerDuration));
    } else if (owned <= 0) {
        if (hud) hud->DoubleTapBuyerPopUpActive();
    }
}

void GameManager::girlsSittingOnUnicornAnim() {
    if (GamePlayManager* gpm = GamePlayManager::Instance())
        for (const eng::ObjectRef& rider : gpm->unicornGirls)
            if (eng::GameObject* o = rider.get())
                if (auto* a = o->GetComponent<eng::Animation>()) a->Play("Flying_d1");
}

// A member of this class so that Invoke can schedule it here. GamePlayManager cancels it when a
// run ends during a ride and when a new scene starts.
void GameManager::DisableUnicornRun() {
    if (PlayerPowerManager* ppm = PlayerPowerManager::instance()) ppm->DisableUnicornRun();
}

// ---------------------------------------------------------------- flags

ENG_DEFINE_COMPONENT(ScriptDontDestory) {}

ScriptDontDestory* ScriptDontDestory::Instance() {
    return eng::LookUpInstance(instance);
}

// The first object stays with its flags; a copy loaded with a later scene finds the tag twice and
// goes, so its default values never replace the kept ones.
void ScriptDontDestory::Awake() {
    if (eng::CountWithTag("ObjectDontDestory") < 2)
        eng::DontDestroyOnLoad(gameObject());
    else
        eng::Destroy(gameObject());
}

// ---------------------------------------------------------------- markers

ENG_DEFINE_COMPONENT(GameOver) {}

void GameOver::OnEnable() {
    eng::Log::Info("游戏结束");
    if (AdEmpty* ads = AdEmpty::Instance()) ads->ADShowChaPing();
}

ENG_DEFINE_COMPONENT(DoNotDistroy) {}

void DoNotDistroy::Start() {
    eng::DontDestroyOnLoad(gameObject());
}
