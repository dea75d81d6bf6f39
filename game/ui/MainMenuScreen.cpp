#include "game/ui/MainMenuScreen.h"
#include "engine/core/Singleton.h"

ENG_DEFINE_COMPONENT(MainMenuScreen) {}

MainMenuScreen* MainMenuScreen::Instance() {
    return eng::LookUpInstance(instance);
}
