#pragma once
// Shader programs from source.
#include <string>

namespace sdl {

// A linked program of the two stages; 0 with `error` when either fails.
unsigned LinkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace sdl
