#pragma once
#include "game/core/BaseMenu.h"

// Screen shell: its own behaviour arrives with the screen's feature work.
class DailyMissionPanelScript : public BaseMenu {
    ENG_COMPONENT(DailyMissionPanelScript, BaseMenu)
  public:
    static DailyMissionPanelScript* Instance();

  private:
    static inline eng::Ref<DailyMissionPanelScript> instance;
};
