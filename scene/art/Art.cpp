#include "scene/art/Art.h"

#include <string_view>

#include "engine/core/Log.h"
#include "scene/art/Characters.h"
#include "scene/art/TrackArt.h"
#include "scene/ui/Icons.h"
#include "scene/ui/PauseBoard.h"
#include "scene/ui/StoreIcons.h"

namespace scene::art {

void RegisterArt() {
    // Once per process: the pictures made from these factories are shared.
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Factories only: each mesh is made the first time a renderer asks.
    RegisterCharacterMeshes();
    RegisterTrackMeshes();
    ui::RegisterIcons();
    ui::RegisterStoreIcons();
    ui::RegisterPauseBoardArt();
}

std::string_view Name(ModelKind kind) {
    constexpr std::string_view names[] = {"girl",   "girl2",   "flight",  "flight2",
                                          "chaser", "unicorn", "unicorn2"};
    return names[static_cast<size_t>(kind)];
}

void DressModel(eng::World& w, eng::GameObject& model, ModelKind kind) {
    DressCharacter(w, model, kind);
}

}  // namespace scene::art
