#pragma once

// What may hold the game still: the HUD's pause panel, the pause board, the
// ride popup over a run, the advert question, the final view after a record,
// and an advert the player accepted, and the count before a paused run goes
// on. A screen that stopped time gives it back through Resume, so it never
// runs under another that still holds it; a run being played goes on after
// the count.
struct TimeHolds {
    static bool Held();
    // Time scale 1 unless something still holds the game (in a run being
    // played, after "3", "2", "1").
    static void Resume();
};
