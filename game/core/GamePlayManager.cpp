#include "game/core/GamePlayManager.h"

#include "engine/core/Singleton.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/audio/SoundManager.h"
#include "game/core/ContactKinds.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/core/RunState.h"
#include "game/core/ScriptDontDestory.h"
#include "game/powerups/CoinScript.h"
#include "game/powerups/PlayerPowerManager.h"
#include "game/runner/PlayerScript.h"
#include "game/track/PlatformManager.h"
#include "game/ui/GamePlayGUI.h"
#include "game/ui/HudController.h"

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
    // A ride of the scene before ends with it: its end, pending on the game
    // manager that outlives the reload, must not cut into this run.
    if (GameManager* gm = GameManager::Instance())
        gm->CancelInvoke<&GameManager::DisableUnicornRun>();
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
    // A crash ends a ride at once: the runner falls, not her rider.
    if (PlayerPowerManager* ppm = PlayerPowerManager::instance(); ppm && ppm->isUnicornRunPower) {
        if (GameManager* gm = GameManager::Instance())
            gm->CancelInvoke<&GameManager::DisableUnicornRun>();
        ppm->DisableUnicornRun();
    }
    // The HUD's pause button and ride counter do nothing over a finished run.
    if (HudController* hud = HudController::Instance()) hud->ShowSideControls(false);
    if (GamePlayGUI* gui = GamePlayGUI::instance())
        gui->Invoke<&GamePlayGUI::ShowGameOverPopup>(1.0f);
}

void GamePlayManager::PlayerColider() {
    Invoke<&GamePlayManager::Collider>(1.1f);
}

namespace {
// How often a grace that found the runner inside an obstacle looks again:
// about the runner's own length at running speed.
constexpr float kGraceRecheck = 0.05f;
}  // namespace

void GamePlayManager::Collider() {
    PlayerScript* runner = PlayerScript::instance();
    if (runner)
        if (eng::CharacterController* cc = runner->controller.get()) {
            // The obstacle that stopped the run may still be under the runner
            // (a train is up to four pieces long): the grace lasts until the
            // runner is clear of every obstacle.
            eng::PhysicsWorld* pw = world().GetSystem<eng::PhysicsWorld>();
            auto obstacle = [](std::string_view tag) {
                const ContactRow* contact = ContactByTag(tag);
                return contact && contact->obstacle;
            };
            if (pw && pw->Touches(*cc, obstacle)) {
                Invoke<&GamePlayManager::Collider>(kGraceRecheck);
                return;
            }
            cc->detectCollisions = true;
        }
    PlayerPowerManager* ppm = PlayerPowerManager::instance();
    if (ppm && ppm->isMagnetEnabled)
        if (CoinScript* coin = CoinScript::Instance()) coin->moveCoinTowardsPlayer = true;
}
