#include "scene/art/Art.h"

#include <string_view>

#include "engine/core/Log.h"
#include "scene/art/Characters.h"
#include "scene/art/TrackArt.h"

namespace scene::art {

void RegisterArt() {
    // Once per process: the pictures made from these factories are shared.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Factories only: each mesh is made the first time a renderer asks.
    RegisterCharacterMeshes();
    RegisterTrackMeshes();
}

void DressModel(eng::World& w, eng::GameObject& model, const char* kind) {
    const std::string_view k = kind ? kind : "";
    if (k != "girl" && k != "girl2" && k != "flight" && k != "flight2" && k != "chaser" &&
        k != "unicorn" && k != "unicorn2") {
        eng::Log::Error("art: no model of kind '" + std::string(k) + "'");
        return;
    }
    DressCharacter(w, model, k);
}

}  // namespace scene::art
