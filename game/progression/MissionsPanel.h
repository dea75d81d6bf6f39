#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class MissionsPanel : public BaseMenu {
    ENG_COMPONENT(MissionsPanel, BaseMenu)
  public:
};
