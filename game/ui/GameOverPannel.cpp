#include "game/ui/GameOverPannel.h"
#include "engine/core/Singleton.h"

ENG_DEFINE_COMPONENT(GameOverPannel) {}

GameOverPannel* GameOverPannel::Instance() {
    return eng::LookUpInstance(instance);
}
