#pragma once
// The articulated characters: the girl (two models, with and without the
// jetpack, and riding the unicorn) and the chaser.
#include <string_view>

#include "engine/core/World.h"
#include "scene/art/Art.h"

namespace scene::art {

void RegisterCharacterMeshes();
// Adds the model's jointed parts, its blob shadow and its pose driver.
void DressCharacter(eng::World& w, eng::GameObject& model, ModelKind kind);

}  // namespace scene::art
