#include "game/progression/MissionsPanel.h"

ENG_DEFINE_COMPONENT(MissionsPanel) {}
