/*
 * Adds a tagged game manager with the scene's tuning to a world, for TrackWorld and for scenes
 * registered by tests.
 */
#include "tests/game/track/TrackTesting.h"

#include "game/core/GameManager.h"
#include "scene/Tuning.h"

namespace track_testing {

RunTuning* AddGameManager(eng::World& w) {
    eng::GameObject& o = w.CreateObject("GameManager");
    o.tag = "GameManager";
    GameManager* gm = o.AddComponent<GameManager>();
    scene::Tune(*gm);
    return gm;
}

}  // namespace track_testing
