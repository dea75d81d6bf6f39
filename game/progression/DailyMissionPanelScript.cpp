#include "game/progression/DailyMissionPanelScript.h"
#include "engine/core/Singleton.h"

ENG_DEFINE_COMPONENT(DailyMissionPanelScript) {}

DailyMissionPanelScript* DailyMissionPanelScript::Instance() {
    return eng::LookUpInstance(instance);
}
