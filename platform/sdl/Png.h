#pragma once
// Writes pictures as PNG files (8-bit RGBA, no interlace) and reads them back.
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

// A PNG's picture as 8-bit RGBA, the top row first: 8-bit grey, grey with
// alpha, RGB or RGBA, not interlaced, its data stored or deflated, any row
// filters. False, with `error` and nothing changed, for any other kind or
// a damaged file.
bool DecodePng(const uint8_t* bytes, size_t size, int& width, int& height,
               std::vector<uint8_t>& rgba, std::string& error);
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba,
             std::string& error);

}  // namespace sdl
