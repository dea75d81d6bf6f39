#pragma once
// What the renderer last set in GL, so that a pass asks GL only for a state
// that changes: the program, the vertex array and buffer, the pictures on
// each unit, the switches, blending, depth, faces, the viewport and the
// clear colour. The renderer is the context's only user; whoever else
// touches these states calls Forget().
#include <GLES3/gl3.h>

#include <array>
#include <cstdint>

namespace sdl {

class GlState {
  public:
    static constexpr unsigned kUnknown = ~0u;

    void Forget() { *this = GlState(); }

    void UseProgram(unsigned p) {
        if (p != program_) glUseProgram(program_ = p);
    }
    void BindVertexArray(unsigned a) {
        if (a != vao_) glBindVertexArray(vao_ = a);
    }
    void BindArrayBuffer(unsigned b) {
        if (b != arrayBuffer_) glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer_ = b);
    }
    void ActiveTexture(unsigned unit) {
        if (unit != unit_) glActiveTexture(GL_TEXTURE0 + (unit_ = unit));
    }
    // `texture` on `unit`; the active unit is left at `unit`.
    void BindTexture(unsigned unit, unsigned texture) {
        ActiveTexture(unit);
        if (textures_[unit] != texture) glBindTexture(GL_TEXTURE_2D, textures_[unit] = texture);
    }
    // A deleted object is bound no more.
    void Deleted(unsigned texture) {
        for (unsigned& t : textures_)
            if (t == texture) t = kUnknown;
    }
    void DeletedBuffer(unsigned buffer) {
        if (arrayBuffer_ == buffer) arrayBuffer_ = kUnknown;
    }
    void DeletedVertexArray(unsigned a) {
        if (vao_ == a) vao_ = kUnknown;
    }

    enum Cap { kBlend, kDepthTest, kCullFace, kScissorTest, kCaps };
    void Switch(Cap cap, bool on) {
        const int8_t v = on ? 1 : 0;
        if (caps_[cap] == v) return;
        caps_[cap] = v;
        static constexpr GLenum kNames[kCaps] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE,
                                                 GL_SCISSOR_TEST};
        if (on)
            glEnable(kNames[cap]);
        else
            glDisable(kNames[cap]);
    }
    void BlendFunc(GLenum src, GLenum dst) {
        if (src == blend_[0] && dst == blend_[1]) return;
        blend_ = {src, dst};
        glBlendFunc(src, dst);
    }
    void DepthMask(bool on) {
        const int8_t v = on ? 1 : 0;
        if (depthMask_ != v) glDepthMask((depthMask_ = v) ? GL_TRUE : GL_FALSE);
    }
    void DepthFunc(GLenum f) {
        if (f != depthFunc_) glDepthFunc(depthFunc_ = f);
    }
    void CullFace(GLenum f) {
        if (f != cullFace_) glCullFace(cullFace_ = f);
    }
    void FrontFace(GLenum f) {
        if (f != frontFace_) glFrontFace(frontFace_ = f);
    }
    void Viewport(int x, int y, int w, int h) {
        const std::array<int, 4> v{x, y, w, h};
        if (v != viewport_) {
            viewport_ = v;
            glViewport(x, y, w, h);
        }
    }
    void ClearColor(float r, float g, float b, float a) {
        const std::array<float, 4> v{r, g, b, a};
        if (v != clear_) {
            clear_ = v;
            glClearColor(r, g, b, a);
        }
    }

  private:
    unsigned program_ = kUnknown, vao_ = kUnknown, arrayBuffer_ = kUnknown, unit_ = kUnknown;
    std::array<unsigned, 2> textures_{kUnknown, kUnknown};
    std::array<int8_t, kCaps> caps_{-1, -1, -1, -1};
    std::array<GLenum, 2> blend_{kUnknown, kUnknown};
    int8_t depthMask_ = -1;
    GLenum depthFunc_ = kUnknown, cullFace_ = kUnknown, frontFace_ = kUnknown;
    std::array<int, 4> viewport_{-1, -1, -1, -1};
    std::array<float, 4> clear_{-1, -1, -1, -1};
};

}  // namespace sdl
