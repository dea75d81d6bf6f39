#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class _StoreManagers : public BaseMenu {
    ENG_COMPONENT(_StoreManagers, BaseMenu)
  public:
};
