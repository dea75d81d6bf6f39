#pragma once
#include "game/core/BaseMenu.h"

// The question whether to leave the game, over the main menu.
class ExitMenuScript : public BaseMenu {
    ENG_COMPONENT(ExitMenuScript, BaseMenu)
  public:
    // Asks the application to quit (every front end honours it).
    void ExitYesCallBack();
    // Back to the main menu, from wherever the question was asked.
    void ExitNoCallBack();
};
