#pragma once
// The scenario driver's one reader of the game's state: the dump line, and the
// game's own objects that `spawn` and `--test-blocks` need.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Button;
class World;
class PrefStore;
}  // namespace eng

namespace simdump {

// A dump line of `w`; `sounds`, `calls` and `logLines` are what happened
// since the last one.
nlohmann::ordered_json DumpOf(eng::World& w, eng::PrefStore& store, double simTime, int64_t frames,
                              nlohmann::ordered_json sounds, nlohmann::ordered_json calls,
                              const std::vector<std::string>& logLines);

// Places an object made from the scene's template for `what` in `lane`,
// `distance` ahead of the runner; the error line's text when it cannot.
std::optional<std::string> Spawn(eng::World& w, std::string_view what, int lane, float distance);

// A finger at `at` presses `b`: the point is in the window and nothing
// drawn over it takes the tap (what the dump calls reachable, and `press` aims at).
bool TappableAt(eng::World& w, eng::Button& b, eng::Vec2 at);

// Fills the block manager's test-block list with these block templates.
void SetTestBlocks(eng::World& w, const std::vector<std::string>& names);

}  // namespace simdump
