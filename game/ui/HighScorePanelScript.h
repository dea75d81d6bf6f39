#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class HighScorePanelScript : public BaseMenu {
    ENG_COMPONENT(HighScorePanelScript, BaseMenu)
  public:
};
