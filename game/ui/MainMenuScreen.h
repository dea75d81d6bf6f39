#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class MainMenuScreen : public BaseMenu {
    ENG_COMPONENT(MainMenuScreen, BaseMenu)
  public:
    static MainMenuScreen* Instance();

  private:
    static inline eng::Ref<MainMenuScreen> instance;
};
