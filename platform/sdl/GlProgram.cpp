/*
 * Builds a GL program in two steps: each stage is compiled on its own, then both are linked. A
 * failure at any step deletes what was made so far, puts GL's log behind a short prefix in `error`
 * and returns 0; on success the caller owns the program name.
 */
#include "platform/sdl/GlProgram.h"

#include <GLES3/gl3.h>

namespace sdl {

namespace {

unsigned Compile(GLenum type, const char* src, std::string& error) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned LinkProgram(const char* vs, const char* fs, std::string& error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only flagged here; GL frees them with the program, or at once if it is
    // deleted below.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace sdl
