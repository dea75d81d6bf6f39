#pragma once
// Writes pictures as PNG files (8-bit RGBA, no interlace).
#include <cstdint>
#include <string>
#include <vector>

namespace sdl {

// `rgba` holds `height` rows of `width` pixels, the top row first. False,
// with `error`, when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);
// The same picture as PNG bytes.
std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace sdl
