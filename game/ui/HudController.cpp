#include "game/ui/HudController.h"
#include "engine/core/Singleton.h"

ENG_DEFINE_COMPONENT(HudController) {}

HudController* HudController::Instance() {
    return eng::LookUpInstance(instance);
}
