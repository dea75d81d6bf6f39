/*
 * Ties each declared art id to its resource name and to the object the engine shares under that
 * name. The name tables and the enums expand from the same lists in ArtIds.h, so an id's numeric
 * value is its index in the table. Name does that lookup, and the mesh, picture and registration
 * calls go through it, so a factory and a request for the same id meet under one name.
 */
#include "scene/art/ArtIds.h"

#include <array>
#include <string>

namespace scene::art {
namespace {

constexpr std::string_view kMeshNames[] = {
#define LANES_NAME(n) #n,
    LANES_MESHES(LANES_NAME)
#undef LANES_NAME
};
constexpr std::string_view kPictureNames[] = {
#define LANES_NAME(n, s) s,
    LANES_PICTURES(LANES_NAME)
#undef LANES_NAME
};
constexpr std::string_view kSoundNames[] = {
#define LANES_NAME(n) #n,
    LANES_SOUNDS(LANES_NAME)
#undef LANES_NAME
};

}  // namespace

std::string_view Name(MeshId id) {
    return kMeshNames[static_cast<size_t>(id)];
}
std::string_view Name(PictureId id) {
    return kPictureNames[static_cast<size_t>(id)];
}
std::string_view Name(SoundId id) {
    return kSoundNames[static_cast<size_t>(id)];
}

PictureId OutfitId(int index) {
    // Any index outside 0 to 3 falls back to outfit0, so -1 or 4 still gives a usable picture.
    constexpr PictureId outfits[] = {PictureId::outfit0, PictureId::outfit1, PictureId::outfit2,
                                     PictureId::outfit3};
    return outfits[index < 0 || index > 3 ? 0 : index];
}

MeshId LetterMeshId(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c < 'A' || c > 'Z') return MeshId::alphabet;
    // Relies on the letter ids standing in unbroken alphabetical order: 'c' becomes 'C', and
    // alphabet_A + 2 is alphabet_C.
    return static_cast<MeshId>(static_cast<int>(MeshId::alphabet_A) + (c - 'A'));
}

MeshId SceneryId(int k) {
    constexpr MeshId scenery[] = {MeshId::scenery1, MeshId::scenery2, MeshId::scenery3,
                                  MeshId::scenery4};
    // k counts from 1, so 3 reads entry 2; anything outside 1 to 4 gives scenery1.
    return scenery[k < 1 || k > 4 ? 0 : k - 1];
}

std::shared_ptr<eng::Mesh> MeshOf(MeshId id) {
    static std::array<std::shared_ptr<eng::Mesh>, std::size(kMeshNames)> meshes;
    auto& m = meshes[static_cast<size_t>(id)];
    // Made on the first request and kept for the process, so every renderer of an id points at one
    // mesh object.
    if (!m) {
        m = std::make_shared<eng::Mesh>();
        m->name = std::string(Name(id));
    }
    return m;
}

std::shared_ptr<eng::Texture> Picture(PictureId id) {
    return eng::Resources::LoadTexture(Name(id));
}

void Register(MeshId id, eng::Resources::MeshFactory make) {
    eng::Resources::RegisterMesh(std::string(Name(id)), std::move(make));
}

void Register(PictureId id, eng::Resources::TextureFactory make) {
    eng::Resources::RegisterTexture(std::string(Name(id)), std::move(make));
}

}  // namespace scene::art
