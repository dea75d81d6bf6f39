#pragma once
// The game's art, made in code: meshes and textures by name, and the
// articulated models of the characters.
#include <string_view>

#include "engine/core/World.h"

namespace scene::art {

// Registers every named mesh and picture with the engine's resources, once
// per process; the renderer fills a placeholder mesh by its name.
// Pictures: "outfit0" to "outfit2" (the looks of characters 0 to 2 on the
// shared model), "outfit3" (the second model), "blob". Letter tiles are the
// meshes of LetterMeshId ("alphabet" shows a question mark).
void RegisterArt();

// The articulated models: the two girls on foot and in flight, the chaser,
// and the riders of the unicorn ride.
enum class ModelKind { girl, girl2, flight, flight2, chaser, unicorn, unicorn2 };
std::string_view Name(ModelKind kind);

// Gives a model object its look: child parts with meshes, a blob shadow and
// the pose component that turns its animation clips into motion. The parts of "girl",
// "flight" and "unicorn" share one material whose main texture is the
// outfit; the root's own renderer is switched off, and the model hands the
// curved-world offset to its material (SetShaderOffsets) like the track.
void DressModel(eng::World& w, eng::GameObject& model, ModelKind kind);

}  // namespace scene::art
