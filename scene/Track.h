#pragma once
#include <string_view>

#include "engine/core/World.h"

namespace scene {

// Every platform is this long: four of them reach past the camera's farthest
// view, and a block's cells (rows × cell length) tile exactly one platform.
inline constexpr float kPlatformLength = 150;

// Physics layers of the pickups: a coin or a dropped pickup in flight has
// nothing to do with another one, only with the runner and the obstacles.
inline constexpr int kCoinLayer = 8;
inline constexpr int kPickupLayer = 9;
// The ground only holds the runner up; the runner's magnet reach and the
// coin sweep behind it only ever act on coins. Neither meets anything else.
inline constexpr int kGroundLayer = 10;
inline constexpr int kCollectorLayer = 11;

// The track of the game scene: its managers and pools, and (once per
// process) every template they use. Called while the game scene is built.
void BuildTrack(eng::World& w);

// The letter tile that the daily word drops for `letter` ('A' to 'Z'; any
// other character has the question-mark tile).
eng::GameObject& LetterTemplate(eng::World& w, char letter);

// The scene's own template for a tag the runner reacts to ("Coin", "Train",
// "alphabet", ...); nothing for an unknown tag or before BuildTrack ran.
eng::GameObject* FindSpawnTemplate(eng::World& w, std::string_view what);

}  // namespace scene
