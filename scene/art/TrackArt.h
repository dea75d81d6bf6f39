#pragma once
// The track's meshes by the names its templates use: trains, barricades,
// pickups, letter tiles, platforms and the roadside.
namespace scene::art {

void RegisterTrackMeshes();

// A letter as 5 by 7 dots, top row first ('1' is a dot); '?' for other characters.
const char* Glyph(char c);

}  // namespace scene::art
