#include "game/ui/DesktopBack.h"

#include "engine/core/Input.h"
#include "game/core/GameManager.h"
#include "game/core/MenuManager.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(DesktopBack) {}

void DesktopBack::Update() {
    if (!eng::Input::BackRequested()) return;
    MenuManager* mm = MenuManager::Instance();
    if (!mm || mm->navigationStack.empty()) return;
    using State = GameManager::GameState;
    const State top = mm->navigationStack.back();
    if (top == State::HUDController) {
        HudController* hud = HudController::Instance();
        if (!hud) return;
        eng::GameObject* pause = hud->pausePanel.get();
        if (pause && pause->activeSelf())
            hud->ResumeCallBack();
        else if (Game::gameState == Game::GameState::Playing)
            hud->PauseCallBack();
        return;
    }
    if (top == State::MainMenu) {
        mm->PushMenu(State::ExitPopUp);
        return;
    }
    // The end of a run has its own buttons; every other screen over the
    // menu goes back as its back button would.
    if (top == State::GameOver || top == State::HighScorePanel) return;
    mm->PopMenu();
}
