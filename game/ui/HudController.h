#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class HudController : public BaseMenu {
    ENG_COMPONENT(HudController, BaseMenu)
  public:
    static HudController* Instance();

  private:
    static inline eng::Ref<HudController> instance;
};
