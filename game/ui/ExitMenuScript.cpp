/*
 * Handles both answers to the exit question; a refusal pops the top screen before pushing the main
 * menu, so they don't pile up.
 */
#include "game/ui/ExitMenuScript.h"

#include "engine/core/World.h"
#include "game/core/MenuManager.h"
#include "game/core/ScreenState.h"

ENG_DEFINE_COMPONENT(ExitMenuScript) {
    ENG_METHOD(ExitYesCallBack);
    ENG_METHOD(ExitNoCallBack);
}

void ExitMenuScript::ExitYesCallBack() {
    eng::Application::Quit();
}

void ExitMenuScript::ExitNoCallBack() {
    MenuManager* mm = MenuManager::Instance();
    if (!mm) return;
    mm->PopMenu();
    mm->PushMenu(ScreenState::MainMenu);
}
