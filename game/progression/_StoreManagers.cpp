#include "game/progression/_StoreManagers.h"

ENG_DEFINE_COMPONENT(_StoreManagers) {}
