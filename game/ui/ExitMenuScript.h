#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class ExitMenuScript : public BaseMenu {
    ENG_COMPONENT(ExitMenuScript, BaseMenu)
  public:
};
