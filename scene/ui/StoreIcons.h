#pragma once

namespace scene::ui {

// The pictures of the store and the ride popup: a coin, the three power-ups
// and the unicorn, drawn in code.
void RegisterStoreIcons();

}  // namespace scene::ui
