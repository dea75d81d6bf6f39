#pragma once
#include <memory>
#include <string_view>

#include "engine/audio/Audio.h"

namespace scene {

// The game's sounds, synthesised once per process: "bgm" (music loop),
// "click", "coin", "jump", "highscore", "slide", "flight" (loop), "letter".
std::shared_ptr<eng::AudioClip> SoundClip(std::string_view name);

}  // namespace scene
