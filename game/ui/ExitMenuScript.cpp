#include "game/ui/ExitMenuScript.h"

ENG_DEFINE_COMPONENT(ExitMenuScript) {}
