#include "game/core/GameManager.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Singleton.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdEmpty.h"
#include "game/core/MenuManager.h"
#include "game/data/GameStats.h"

ENG_DEFINE_COMPONENT(GameManager) {
    ENG_METHOD(TotalCoinsUpdate);
    ENG_METHOD(ChangeGameStateTo);
}

GameManager* GameManager::Instance() {
    return eng::LookUpInstance(instance);
}

GameStats* GameManager::Stats() {
    GameManager* gm = Instance();
    return gm ? gm->gameStats.get() : nullptr;
}

const char* GameStateName(ScreenState s) {
    using S = GameManager::GameState;
    switch (s) {
        case S::MainMenu:
            return "MainMenu";
        case S::STORE:
            return "STORE";
        case S::RATEUSPOPUP:
            return "RATEUSPOPUP";
        case S::DOUBLETAPPOPUP:
            return "DOUBLETAPPOPUP";
        case S::PAUSEMENU:
            return "PAUSEMENU";
        case S::HUDController:
            return "HUDController";
        case S::CharacterSelection:
            return "CharacterSelection";
        case S::GameOver:
            return "GameOver";
        case S::HighScorePanel:
            return "HighScorePanel";
        case S::MissionsPanel:
            return "MissionsPanel";
        case S::DailyChallengePannel:
            return "DailyChallengePannel";
        case S::ExitPopUp:
            return "ExitPopUp";
    }
    return "?";
}

const char* RunStateName(Game::GameState s) {
    using S = Game::GameState;
    switch (s) {
        case S::None:
            return "None";
        case S::Start:
            return "Start";
        case S::Playing:
            return "Playing";
        case S::Pause:
            return "Pause";
        case S::GameOver:
            return "GameOver";
    }
    return "?";
}

void GameManager::Awake() {
    currentState = initialState;
    // The first copy stays in charge; one that arrives with a reloaded scene goes.
    if (eng::CountWithTag("GameManager") > 1) {
        eng::Destroy(gameObject());
        return;
    }
    if (GameManager* gm = Instance()) {
        gm->GameStateChanged.Subscribe(this, [this](GameState g) { HandleGameStateChanged(g); });
        subscribed_ = true;
    }
}

void GameManager::OnDestroy() {
    if (!subscribed_) return;
    if (GameManager* gm = Instance()) gm->GameStateChanged.Unsubscribe(this);
}

void GameManager::Start() {
    for (int n = 0; n <= 9; ++n) {
        std::string key = "Mission" + std::to_string(n);
        if (!eng::PlayerPrefs::HasKey(key)) eng::PlayerPrefs::SetString(key, "locked");
    }
}

void GameManager::Update() {
    if (eng::Input::GetKeyDown(eng::KeyCode::Escape) && currentState == GameState::MainMenu) {
        eng::Log::Info("退出");
        // The back key in the main menu asks whether to leave.
        if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::ExitPopUp);
    }
}

void GameManager::ChangeGameStateTo(GameState g) {
    GameStateChanged.Raise(g);
    previousState = currentState;
}

void GameManager::TotalCoinsUpdate(int) {
    eng::Log::Info("在这里保存金币");
}

void GameManager::ConfigureLevelForState(GameState) {}

void GameManager::HandleGameStateChanged(GameState) {}

// ---------------------------------------------------------------- flags

ENG_DEFINE_COMPONENT(ScriptDontDestory) {}

ScriptDontDestory* ScriptDontDestory::Instance() {
    return eng::LookUpInstance(instance);
}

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
