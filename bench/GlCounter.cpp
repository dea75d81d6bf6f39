/*
 * Stands between the program and the GL library: each wrapper counts its call, brings a shadow
 * copy of GL's state up to date where the call changes a tracked one, then hands the same
 * arguments to the real function. Whether a set is redundant is decided against that shadow,
 * without asking GL. Shadow and counts live in one shared State reached through S(), and the bind
 * wrappers feed the later ones: the current program keys uniforms, the vertex array keys
 * attributes, and the unit keys textures. Nothing here locks, so the GL calls, Count and Take must
 * not overlap across threads.
 */
#include "bench/GlCounter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace glcount {
namespace {

// The arguments of one attribute pointer call plus the array buffer bound at that moment, which GL
// latches into the attribute. The same layout over another buffer is therefore a real change, and
// the defaulted equality compares all six fields.
struct Attrib {
    GLuint buffer;
    GLint size;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    const void* pointer;
    bool operator==(const Attrib&) const = default;
};

// Values kept in place: tracking allocates nothing once a state is known,
// so the renderer's allocation count stays its own.
using Fixed4 = std::array<int64_t, 4>;
using UniformValue = std::array<uint8_t, 64>;

// GL's state as the program last set it; a state not yet set is unknown,
// and its first set is never redundant.
struct State {
    // Gates the counts alone; the shadow is written while this is off too.
    bool on = false;
    Counts counts;
    GLuint program = 0, vao = 0, arrayBuffer = 0;
    // Zero is a value a program can really set, so it cannot stand for unknown: these flags keep a
    // first glUseProgram(0) from looking redundant.
    bool programKnown = false, vaoKnown = false, arrayKnown = false;
    // Matches GL's own initial unit, so textures bound before any glActiveTexture get the right
    // key.
    GLenum unit = GL_TEXTURE0;
    bool unitKnown = false;
    // The element buffer binding belongs to the vertex array in GL, while the array buffer binding
    // does not; hence a map here and a single value above.
    std::map<GLuint, GLuint> elementBuffer;                // per vertex array
    std::map<std::pair<GLenum, GLenum>, GLuint> textures;  // unit, target
    std::map<GLenum, bool> caps;
    std::map<std::string, Fixed4> fixed;  // blend, depth, viewport...
    // Keyed by program as well as location, since uniform values stay with their program: going
    // from one program to another and back, then setting the same value again, counts as
    // redundant.
    std::map<std::pair<GLuint, GLint>, UniformValue> uniforms;
    std::map<std::pair<GLuint, GLuint>, Attrib> attribs;  // vertex array, index
    std::map<std::pair<GLuint, GLuint>, bool> attribOn;
    std::map<std::pair<GLuint, GLuint>, GLuint> divisors;
    std::map<std::pair<GLuint, GLenum>, GLint> texParams;  // texture, name
};

// Never destroyed: the renderer lets go of its GL objects at exit, after
// every static made later than this one is gone.
State& S() {
    static State* s = new State;
    return *s;
}

void Call() {
    if (S().on) ++S().counts.calls;
}
// A state set: redundant when the state was known and equal.
template <class Map, class Key, class Value>
void Set(Map& m, const Key& k, const Value& v) {
    // With counting on, enabling one capability twice from an unknown state gives two state sets
    // and one redundant.
    State& s = S();
    auto it = m.find(k);
    // Must be worked out before the write at the end, which would make every set look equal.
    const bool same = it != m.end() && it->second == v;
    if (s.on) {
        ++s.counts.stateSets;
        if (same) ++s.counts.redundant;
    }
    m[k] = v;
}
void SetOne(GLuint& value, bool& known, GLuint v) {
    State& s = S();
    if (s.on) {
        ++s.counts.stateSets;
        if (known && value == v) ++s.counts.redundant;
    }
    value = v;
    known = true;
}
// Callers may give fewer than four values; the rest are zero, so whole arrays can be compared. The
// names used are at most ten characters, which common string libraries hold without a heap
// allocation.
void Fixed(const char* name, Fixed4 v) {
    Set(S().fixed, std::string(name), v);
}
// Keeps the bit pattern, not the rounded number: 1.0f becomes 1065353216, and 0.5f and 0.6f stay
// distinct where a plain conversion would make both 0.
int64_t Bits(float f) {
    int32_t i;
    std::memcpy(&i, &f, 4);
    return i;
}
void Uniform(GLint loc, const void* data, size_t size) {
    // Zero-filled so that the bytes after a short value always compare equal. A 4x4 float matrix
    // fills it exactly: 16 floats of 4 bytes are 64.
    UniformValue v{};
    // The smaller size bounds the copy to the array.
    std::memcpy(v.data(), data, std::min(size, v.size()));
    Set(S().uniforms, std::pair{S().program, loc}, v);
}
void Sent(int64_t bytes) {
    if (S().on) S().counts.bytes += bytes;
}
int64_t PixelBytes(GLenum format, GLsizei w, GLsizei h) {
    // One byte a channel: 64 by 64 pixels come to 4096 bytes for GL_RED, 12288 for GL_RGB and
    // 16384 otherwise. The 64-bit factor comes first, so the whole product is made in 64 bits.
    const int64_t per = format == GL_RED ? 1 : format == GL_RGB ? 3 : 4;
    return per * w * h;
}

}  // namespace

void Count(bool on) {
    S().on = on;
}

Counts Take() {
    Counts c = S().counts;
    // Clears the figures only: the on flag and the shadow stay, so the next frame is judged
    // against the state this one left.
    S().counts = {};
    return c;
}

}  // namespace glcount

using namespace glcount;

// Each wrapped entry point counts, tracks and passes the call on.
#define REAL(ret, name, ...)                   \
    extern "C" ret __real_##name(__VA_ARGS__); \
    extern "C" ret __wrap_##name(__VA_ARGS__)

// REAL declares the __real_ function and ends on the head of the __wrap_ one, so the braces that
// follow are the wrapper's body.
REAL(void, glUseProgram, GLuint p) {
    Call();
    SetOne(S().program, S().programKnown, p);
    __real_glUseProgram(p);
}
REAL(void, glBindVertexArray, GLuint a) {
    Call();
    SetOne(S().vao, S().vaoKnown, a);
    __real_glBindVertexArray(a);
}
REAL(void, glBindBuffer, GLenum target, GLuint b) {
    Call();
    // Other targets count as a call but not as a state set.
    if (target == GL_ARRAY_BUFFER)
        SetOne(S().arrayBuffer, S().arrayKnown, b);
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        Set(S().elementBuffer, S().vao, b);
    __real_glBindBuffer(target, b);
}
REAL(void, glActiveTexture, GLenum unit) {
    Call();
    SetOne(S().unit, S().unitKnown, unit);
    __real_glActiveTexture(unit);
}
REAL(void, glBindTexture, GLenum target, GLuint t) {
    Call();
    Set(S().textures, std::pair{S().unit, target}, t);
    __real_glBindTexture(target, t);
}
REAL(void, glEnable, GLenum cap) {
    Call();
    // Shares its map with glDisable, so enabling after a disable is a change and a second disable
    // is redundant.
    Set(S().caps, cap, true);
    __real_glEnable(cap);
}
REAL(void, glDisable, GLenum cap) {
    Call();
    Set(S().caps, cap, false);
    __real_glDisable(cap);
}
REAL(void, glBlendFunc, GLenum a, GLenum b) {
    Call();
    Fixed("blend", {a, b});
    __real_glBlendFunc(a, b);
}
REAL(void, glDepthMask, GLboolean on) {
    Call();
    Fixed("depthMask", {on});
    __real_glDepthMask(on);
}
REAL(void, glDepthFunc, GLenum f) {
    Call();
    Fixed("depthFunc", {f});
    __real_glDepthFunc(f);
}
REAL(void, glCullFace, GLenum f) {
    Call();
    Fixed("cullFace", {f});
    __real_glCullFace(f);
}
REAL(void, glFrontFace, GLenum f) {
    Call();
    Fixed("frontFace", {f});
    __real_glFrontFace(f);
}
REAL(void, glViewport, GLint x, GLint y, GLsizei w, GLsizei h) {
    Call();
    // Compared as a whole: a new height alone makes the set a real one.
    Fixed("viewport", {x, y, w, h});
    __real_glViewport(x, y, w, h);
}
REAL(void, glClearColor, GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Call();
    Fixed("clearColor", {Bits(r), Bits(g), Bits(b), Bits(a)});
    __real_glClearColor(r, g, b, a);
}
REAL(void, glPixelStorei, GLenum name, GLint v) {
    Call();
    Fixed(name == GL_UNPACK_ALIGNMENT ? "unpack" : "pack", {v});
    __real_glPixelStorei(name, v);
}
REAL(void, glUniform1i, GLint loc, GLint v) {
    Call();
    Uniform(loc, &v, sizeof v);
    __real_glUniform1i(loc, v);
}
REAL(void, glUniform1f, GLint loc, GLfloat v) {
    Call();
    Uniform(loc, &v, sizeof v);
    __real_glUniform1f(loc, v);
}
REAL(void, glUniform2f, GLint loc, GLfloat a, GLfloat b) {
    Call();
    const GLfloat v[] = {a, b};
    Uniform(loc, v, sizeof v);
    __real_glUniform2f(loc, a, b);
}
REAL(void, glUniform3f, GLint loc, GLfloat a, GLfloat b, GLfloat c) {
    Call();
    const GLfloat v[] = {a, b, c};
    Uniform(loc, v, sizeof v);
    __real_glUniform3f(loc, a, b, c);
}
REAL(void, glUniform4f, GLint loc, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
    Call();
    const GLfloat v[] = {a, b, c, d};
    Uniform(loc, v, sizeof v);
    __real_glUniform4f(loc, a, b, c, d);
}
REAL(void, glUniform4fv, GLint loc, GLsizei n, const GLfloat* v) {
    Call();
    Uniform(loc, v, sizeof(GLfloat) * 4 * static_cast<size_t>(n));
    __real_glUniform4fv(loc, n, v);
}
REAL(void, glUniformMatrix4fv, GLint loc, GLsizei n, GLboolean tr, const GLfloat* v) {
    Call();
    Uniform(loc, v, sizeof(GLfloat) * 16 * static_cast<size_t>(n));
    __real_glUniformMatrix4fv(loc, n, tr, v);
}
REAL(void, glVertexAttribPointer, GLuint i, GLint size, GLenum type, GLboolean norm, GLsizei stride,
     const void* p) {
    Call();
    Set(S().attribs, std::pair{S().vao, i}, Attrib{S().arrayBuffer, size, type, norm, stride, p});
    __real_glVertexAttribPointer(i, size, type, norm, stride, p);
}
REAL(void, glVertexAttribIPointer, GLuint i, GLint size, GLenum type, GLsizei stride,
     const void* p) {
    Call();
    // The 2 is neither GL_FALSE nor GL_TRUE, so an integer pointer never equals a
    // glVertexAttribPointer record that is otherwise the same.
    Set(S().attribs, std::pair{S().vao, i}, Attrib{S().arrayBuffer, size, type, 2, stride, p});
    __real_glVertexAttribIPointer(i, size, type, stride, p);
}
REAL(void, glEnableVertexAttribArray, GLuint i) {
    Call();
    Set(S().attribOn, std::pair{S().vao, i}, true);
    __real_glEnableVertexAttribArray(i);
}
REAL(void, glVertexAttribDivisor, GLuint i, GLuint d) {
    Call();
    Set(S().divisors, std::pair{S().vao, i}, d);
    __real_glVertexAttribDivisor(i, d);
}
REAL(void, glTexParameteri, GLenum target, GLenum name, GLint v) {
    Call();
    // GL stores parameters in the texture bound to this target on the active unit, so the key is
    // that texture and the values follow it to other units.
    Set(S().texParams, std::pair{S().textures[{S().unit, target}], name}, v);
    __real_glTexParameteri(target, name, v);
}
REAL(void, glBufferData, GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    Call();
    // Null data only reserves storage: no bytes and no upload are counted.
    if (data) {
        Sent(size);
        if (S().on) ++S().counts.bufferUploads;
    }
    __real_glBufferData(target, size, data, usage);
}
REAL(void, glBufferSubData, GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    Call();
    Sent(size);
    if (S().on) ++S().counts.bufferUploads;
    __real_glBufferSubData(target, offset, size, data);
}
REAL(void, glTexImage2D, GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h,
     GLint border, GLenum format, GLenum type, const void* pixels) {
    Call();
    // Picture data adds to the bytes but not to bufferUploads; null pixels only reserve the
    // texture's storage.
    if (pixels) Sent(PixelBytes(format, w, h));
    __real_glTexImage2D(target, level, internal, w, h, border, format, type, pixels);
}
REAL(void, glTexSubImage2D, GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
     GLenum format, GLenum type, const void* pixels) {
    Call();
    Sent(PixelBytes(format, w, h));
    __real_glTexSubImage2D(target, level, x, y, w, h, format, type, pixels);
}
// Draws, clears and name generation touch none of the tracked state, so their wrappers add to the
// call count alone.
REAL(void, glDrawElementsInstanced, GLenum mode, GLsizei count, GLenum type, const void* at,
     GLsizei n) {
    Call();
    __real_glDrawElementsInstanced(mode, count, type, at, n);
}
REAL(void, glDrawElements, GLenum mode, GLsizei count, GLenum type, const void* at) {
    Call();
    __real_glDrawElements(mode, count, type, at);
}
REAL(void, glDrawArraysInstanced, GLenum mode, GLint first, GLsizei count, GLsizei n) {
    Call();
    __real_glDrawArraysInstanced(mode, first, count, n);
}
REAL(void, glDrawArrays, GLenum mode, GLint first, GLsizei count) {
    Call();
    __real_glDrawArrays(mode, first, count);
}
REAL(void, glClear, GLbitfield bits) {
    Call();
    __real_glClear(bits);
}
REAL(void, glGenBuffers, GLsizei n, GLuint* out) {
    Call();
    __real_glGenBuffers(n, out);
}
REAL(void, glGenVertexArrays, GLsizei n, GLuint* out) {
    Call();
    __real_glGenVertexArrays(n, out);
}
REAL(void, glGenTextures, GLsizei n, GLuint* out) {
    Call();
    __real_glGenTextures(n, out);
}
REAL(void, glDeleteBuffers, GLsizei n, const GLuint* ids) {
    Call();
    State& s = S();
    for (GLsizei i = 0; i < n; ++i) {
        // GL can hand a deleted name out again. Were it left here, binding the new buffer of that
        // name would look redundant.
        if (s.arrayBuffer == ids[i]) s.arrayBuffer = 0;
        for (auto& [vao, b] : s.elementBuffer)
            if (b == ids[i]) b = 0;
    }
    __real_glDeleteBuffers(n, ids);
}
REAL(void, glDeleteVertexArrays, GLsizei n, const GLuint* ids) {
    Call();
    State& s = S();
    for (GLsizei i = 0; i < n; ++i) {
        // Deleting the bound vertex array puts GL back on array 0, and the shadow follows. What
        // was kept under the name goes too, so a later array reusing it starts unknown.
        if (s.vao == ids[i]) s.vao = 0;
        s.elementBuffer.erase(ids[i]);
        std::erase_if(s.attribs, [&](const auto& e) { return e.first.first == ids[i]; });
        std::erase_if(s.attribOn, [&](const auto& e) { return e.first.first == ids[i]; });
        std::erase_if(s.divisors, [&](const auto& e) { return e.first.first == ids[i]; });
    }
    __real_glDeleteVertexArrays(n, ids);
}
REAL(void, glDeleteTextures, GLsizei n, const GLuint* ids) {
    Call();
    State& s = S();
    for (GLsizei i = 0; i < n; ++i) {
        // A deleted texture may be bound on several units, so every entry is searched, not just
        // the active one.
        for (auto& [k, t] : s.textures)
            if (t == ids[i]) t = 0;
        std::erase_if(s.texParams, [&](const auto& e) { return e.first.first == ids[i]; });
    }
    __real_glDeleteTextures(n, ids);
}
REAL(void, glDeleteProgram, GLuint p) {
    Call();
    // Only the uniforms are dropped. The current program stays as tracked, because GL keeps a
    // deleted program in use until another replaces it.
    std::erase_if(S().uniforms, [&](const auto& e) { return e.first.first == p; });
    __real_glDeleteProgram(p);
}
