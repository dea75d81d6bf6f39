#pragma once
// Draws a world's render data and UI model with OpenGL ES 3.0, in passes:
// the world (with its sky and sparks) and the widgets, over one cache of
// the art on the GPU. Needs a current context; allocates nothing per frame
// once its caches are warm.
#include <cstdint>
#include <string>

#include "engine/core/Object.h"
#include "platform/sdl/FrameStats.h"
#include "platform/sdl/GpuCache.h"
#include "platform/sdl/UiPass.h"
#include "platform/sdl/WorldPass.h"

namespace eng {
class World;
class Camera;
}  // namespace eng

namespace sdl {

class Font;

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Compiles the programs and makes the buffers; false with `error`.
    bool Init(std::string& error);
    // Lets go of every GL object; call while the context is still current.
    void Release();
    // Text is drawn with this font; without one, texts are skipped.
    void SetFont(Font* font) { ui_.SetFont(font); }

    // Which parts a frame draws (tools compare the world with and without
    // its widgets).
    void SetLayers(bool world, bool ui, bool text = true) {
        drawWorld_ = world;
        drawUi_ = ui;
        ui_.SetText(text);
    }
    // Without the sky the world stands on black (tests look for gaps in it).
    void SetSky(bool sky) { drawSky_ = sky; }
    // Small meshes of one picture are drawn together unless told otherwise
    // (tests compare the two).
    void SetMerging(bool on) { world_.SetMerging(on); }
    // One frame into the current framebuffer of `width` × `height` pixels.
    void Render(eng::World& world, int width, int height);
    const FrameStats& stats() const { return stats_; }

  private:
    void Warm();
    eng::Camera* MainCamera();

    FrameStats stats_;
    bool drawWorld_ = true, drawUi_ = true, drawSky_ = true;
    GpuCache cache_;
    WorldPass world_;
    UiPass ui_;
    eng::Ref<eng::Camera> camera_;
    uint64_t framesDrawn_ = 0;
    bool warm_ = false;
};

}  // namespace sdl
