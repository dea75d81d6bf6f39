#include "game/progression/CharacterSelection.h"

ENG_DEFINE_COMPONENT(CharacterSelection) {}
