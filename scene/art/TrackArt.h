#pragma once
// The track's meshes by the names its templates use: trains, barricades,
// pickups, letter tiles, platforms and the roadside.
namespace scene::art {

void RegisterTrackMeshes();

}  // namespace scene::art
