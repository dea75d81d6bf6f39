#pragma once
// The game's art, made in code: meshes and textures by name, and the
// articulated models of the characters.
#include "engine/core/World.h"

namespace scene::art {

// Registers every named mesh and picture with the engine's resources, once
// per process; the renderer fills a placeholder mesh by its name.
void RegisterArt();

// Gives a model object its look: child parts with meshes, and the pose
// component that turns its animation clips into motion. `kind` is one of
// "girl", "girl2", "flight", "flight2", "chaser".
void DressModel(eng::World& w, eng::GameObject& model, const char* kind);

}  // namespace scene::art
