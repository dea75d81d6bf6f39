#pragma once
#include "engine/core/World.h"

namespace scene {

// Build index 0 is a start-up scene's place, where the advert bridge refuses
// the host's loop offer; the game has none, so its one scene is 1.
inline constexpr int kGameSceneIndex = 1;
inline constexpr const char* kGameSceneName = "GameScene";

// Registers every scene of the game with the world.
void RegisterScenes(eng::World& world);

// Builds the game scene's objects (called by the world on each load).
void BuildGameScene(eng::World& world);

}  // namespace scene
