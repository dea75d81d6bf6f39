#pragma once
#include "engine/core/Clock.h"

// The device's local date and time: the world's clock, or the machine's own
// when the world has none.
eng::LocalDateTime LocalNow();
