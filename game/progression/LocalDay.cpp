/*
 * Asks for the clock on every call, so a replaced one counts immediately.
 */
#include "game/progression/LocalDay.h"

#include "engine/core/World.h"

eng::LocalDateTime LocalNow() {
    eng::World* w = eng::World::Current();
    if (w && w->services().clock) return w->services().clock->Now();
    return eng::SystemClock().Now();
}
