#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class CharacterSelection : public BaseMenu {
    ENG_COMPONENT(CharacterSelection, BaseMenu)
  public:
};
