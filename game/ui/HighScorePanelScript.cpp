#include "game/ui/HighScorePanelScript.h"

ENG_DEFINE_COMPONENT(HighScorePanelScript) {}
