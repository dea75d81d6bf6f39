#include "game/ui/DesktopBack.h"

#include "engine/core/Input.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"
#include "game/ui/HudController.h"

ENG_DEFINE_COMPONENT(DesktopBack) {}

// After the frame's ticks: the game's own back key has had its say (in the
// main menu it asks whether to quit), so a screen closed here does not let
// that rule see the menu under it in the same frame.
void DesktopBack::LateUpdate() {
    if (!eng::Input::BackRequested()) return;
    MenuManager* mm = MenuManager::Instance();
    if (!mm || mm->navigationStack.empty()) return;
    using State = ScreenState;
    const State top = mm->navigationStack.back();
    if (top == State::HUDController) {
        // The back key's own rule pauses a run on the pause board (and
        // resumes from it); Escape also closes the HUD's pause panel.
        HudController* hud = HudController::Instance();
        if (hud && hud->PausePanelUp()) hud->ResumeCallBack();
        return;
    }
    // The main menu and the exit question follow the back key's own rule;
    // the end of a run has its own buttons. Every other screen over the menu
    // goes back as its back button would.
    if (top == State::MainMenu || top == State::ExitPopUp || top == State::GameOver ||
        top == State::HighScorePanel)
        return;
    mm->PopMenu();
}
