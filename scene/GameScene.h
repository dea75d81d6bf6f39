#pragma once
#include "engine/core/World.h"

namespace scene {

inline constexpr int kGameSceneIndex = 0;
inline constexpr const char* kGameSceneName = "GameScene";

// Registers every scene of the game with the world.
void RegisterScenes(eng::World& world);

// Builds the game scene's objects (called by the world on each load).
void BuildGameScene(eng::World& world);

}  // namespace scene
