#include "game/core/GamePlayManager.h"

#include "engine/core/Singleton.h"
#include "engine/physics/CharacterController.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/powerups/CoinScript.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"
#include "game/track/PlatformManager.h"
#include "game/ui/GamePlayGUI.h"

ENG_DEFINE_COMPONENT(GamePlayManager) {
    // Its first tick pushes onto the stack the menu manager's first tick builds.
    t.Order(100);
    ENG_METHOD(StartGame);
    ENG_METHOD(GameIsOver);
    ENG_METHOD(PlayerColider);
    ENG_METHOD(Collider);
}

GamePlayManager* GamePlayManager::Instance() {
    return eng::LookUpInstance(instance);
}

void GamePlayManager::Awake() {
    instance = this;
}

void GamePlayManager::Start() {
    Game::gameState = Game::GameState::Start;
    if (SoundManager* sm = SoundManager::Instance()) {
        sm->SetBGMVolume(1.0f);
        sm->StopOtherLoop();
        sm->Play_BGM(sm->bgm);
    }
    ScriptDontDestory* flags = ScriptDontDestory::Instance();
    if (flags && flags->checkFromGameOver) {
        if (PlatformManager* pm = PlatformManager::instance()) pm->gameStartFunction();
        if (eng::GameObject* p = player.get()) p->SetActive(true);
        if (MenuManager* mm = MenuManager::Instance())
            mm->PushMenu(GameManager::GameState::HUDController);
        flags->checkFromGameOver = false;
    }
}

void GamePlayManager::StartGame() {
    if (Game::gameState != Game::GameState::Playing) Game::gameState = Game::GameState::Playing;
}

void GamePlayManager::GameIsOver() {
    if (Game::gameState == Game::GameState::GameOver) return;
    Game::gameState = Game::GameState::GameOver;
    if (GamePlayGUI* gui = GamePlayGUI::instance())
        gui->Invoke<&GamePlayGUI::ShowGameOverPopup>(1.0f);
}

void GamePlayManager::PlayerColider() {
    Invoke<&GamePlayManager::Collider>(1.1f);
}

void GamePlayManager::Collider() {
    PlayerScript* runner = PlayerScript::instance();
    if (runner)
        if (eng::CharacterController* cc = runner->controller.get()) cc->detectCollisions = true;
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    if (ppm && ppm->isMagnetEnabled)
        if (CoinScript* coin = CoinScript::Instance()) coin->moveCoinTowardsPlayer = true;
}
