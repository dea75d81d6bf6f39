#pragma once

namespace scene::ui {
// Registers the small UI pictures (sound on/off, the settings cog) with the engine's resources.
void RegisterIcons();
}  // namespace scene::ui
