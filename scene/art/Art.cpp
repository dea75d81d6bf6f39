#include "scene/art/Art.h"

namespace scene::art {

void RegisterArt() {}

void DressModel(eng::World&, eng::GameObject&, const char*) {}

}  // namespace scene::art
