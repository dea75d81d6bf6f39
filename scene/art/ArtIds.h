#pragma once
// Every mesh, picture and sound that the art makes, by a declared id. The
// scene names art only through these, so a misspelt name does not compile;
// the name of each id is the resource name the engine and renderer see.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"

namespace scene::art {

// The id lists keep one entry a line.
// clang-format off
#define LANES_MESHES(X)                                                                            \
    X(train)                                                                                       \
    X(slantTrain)                                                                                  \
    X(SmallBarigade) X(LargeBarigade) X(car) X(coin) X(doubleCoin) X(magnet) X(jetPack)            \
        X(alphabet) X(platform) X(scenery1) X(scenery2) X(scenery3) X(scenery4) X(girl_pelvis)     \
            X(girl_torso) X(flight_torso) X(flame) X(girl_head) X(girl2_head) X(girl_pony)         \
                X(girl_arm) X(girl_forearm) X(girl_thigh) X(girl_shin) X(chaser_pelvis)            \
                    X(chaser_torso) X(chaser_head) X(chaser_arm) X(chaser_forearm) X(chaser_thigh) \
                        X(chaser_shin) X(unicorn_body) X(unicorn_mane) X(unicorn_leg)              \
                            X(blob_shadow) X(pauseBoard) X(podium) X(stage_rays) X(confetti)      \
                                LANES_LETTER_MESHES(X)

// The letter tiles of the daily word, one per letter.
#define LANES_LETTER_MESHES(X)                                                                 \
    X(alphabet_A) X(alphabet_B) X(alphabet_C) X(alphabet_D) X(alphabet_E) X(alphabet_F)        \
        X(alphabet_G) X(alphabet_H) X(alphabet_I) X(alphabet_J) X(alphabet_K) X(alphabet_L)    \
            X(alphabet_M) X(alphabet_N) X(alphabet_O) X(alphabet_P) X(alphabet_Q)              \
                X(alphabet_R) X(alphabet_S) X(alphabet_T) X(alphabet_U) X(alphabet_V)          \
                    X(alphabet_W) X(alphabet_X) X(alphabet_Y) X(alphabet_Z)

enum class MeshId : uint8_t {
#define LANES_ID(n) n,
    LANES_MESHES(LANES_ID)
#undef LANES_ID
};

// Pictures: the id and the resource name (the bridge's banner keeps the name
// the host's art is known by).
#define LANES_PICTURES(X)                                                                       \
    X(outfit0, "outfit0")                                                                       \
    X(outfit1, "outfit1")                                                                       \
    X(outfit2, "outfit2") X(outfit3, "outfit3") X(blob, "blob") X(title_banner, "title_banner") \
        X(vivoBanner, "主界面VIVO") X(icon_sound_on, "icon_sound_on")                           \
            X(icon_sound_off, "icon_sound_off") X(hint_up, "hint_up") X(hint_down, "hint_down") \
                X(hint_sides, "hint_sides") X(icon_coin, "icon_coin")                           \
                    X(icon_magnet, "icon_magnet") X(icon_jetpack, "icon_jetpack")               \
                        X(icon_doublecoins, "icon_doublecoins") X(icon_unicorn, "icon_unicorn") \
                            X(icon_settings, "icon_settings")

enum class PictureId : uint8_t {
#define LANES_ID(n, s) n,
    LANES_PICTURES(LANES_ID)
#undef LANES_ID
};

#define LANES_SOUNDS(X) X(bgm) X(click) X(coin) X(jump) X(highscore) X(slide) X(flight) X(letter) X(hit) X(death)
// clang-format on

enum class SoundId : uint8_t {
#define LANES_ID(n) n,
    LANES_SOUNDS(LANES_ID)
#undef LANES_ID
};

constexpr size_t kMeshCount = 0
#define LANES_COUNT(...) +1
    LANES_MESHES(LANES_COUNT);
constexpr size_t kPictureCount = 0 LANES_PICTURES(LANES_COUNT);
constexpr size_t kSoundCount = 0 LANES_SOUNDS(LANES_COUNT);
#undef LANES_COUNT

std::string_view Name(MeshId id);
std::string_view Name(PictureId id);
std::string_view Name(SoundId id);

// The outfit picture of character `index` (0 to 3).
PictureId OutfitId(int index);
// The tile of letter c ('A' to 'Z', either case); the question-mark tile
// `alphabet` for any other character.
MeshId LetterMeshId(char c);
// The scenery of platform k (1 to 4).
MeshId SceneryId(int k);

// A placeholder mesh that the renderer fills with the art of this id; one
// shared object per id.
std::shared_ptr<eng::Mesh> MeshOf(MeshId id);
// The picture of this id (made once, then shared).
std::shared_ptr<eng::Texture> Picture(PictureId id);

void Register(MeshId id, eng::Resources::MeshFactory make);
void Register(PictureId id, eng::Resources::TextureFactory make);

}  // namespace scene::art
