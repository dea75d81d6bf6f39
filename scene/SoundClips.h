#pragma once
#include <memory>
#include <string_view>

#include "engine/audio/Audio.h"
#include "scene/art/ArtIds.h"

namespace scene {

// The game's sounds, synthesised once per process when first heard (bgm
// and flight loop).
std::shared_ptr<eng::AudioClip> SoundClip(art::SoundId id);

}  // namespace scene
