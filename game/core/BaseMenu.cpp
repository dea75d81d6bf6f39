/*
 * Registers the two button handlers and turns a back press into PopMenu.
 */
#include "game/core/BaseMenu.h"

#include "game/core/MenuManager.h"

ENG_DEFINE_COMPONENT(BaseMenu) {
    ENG_METHOD(BackBtnPressed);
    ENG_METHOD(NextButtonPressed);
}

void BaseMenu::BackBtnPressed() {
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenu();
}
