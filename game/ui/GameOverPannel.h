#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class GameOverPannel : public BaseMenu {
    ENG_COMPONENT(GameOverPannel, BaseMenu)
  public:
    static GameOverPannel* Instance();

  private:
    static inline eng::Ref<GameOverPannel> instance;
};
