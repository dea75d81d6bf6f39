#pragma once
// The widgets of every enabled canvas, by sorting order, over the world:
// images (plain, rounded, filled) and text, all through one program, batched
// while the picture stays the same.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"
#include "platform/sdl/FrameStats.h"

namespace eng {
class World;
}

namespace sdl {

class Font;
class GpuCache;

class UiPass {
  public:
    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    bool Init(GpuCache& cache, std::string& error);
    void Release();
    // Draws one of each kind of batch, so that software GL compiles its
    // variants before the run (see Renderer::Init).
    void Warm();
    void SetFont(Font* font) { font_ = font; }
    void SetText(bool on) { drawText_ = on; }
    void Draw(eng::World& world, int width, int height, FrameStats& stats);

    // A UI element's frame: its rectangle in canvas units before any scale,
    // and the map from canvas units to pixels that the scales above it make.
    struct Frame {
        eng::Rect rect;
        float ax = 1, bx = 0, ay = 1, by = 0;
        float alpha = 1;
    };
    struct Style {
        uint8_t rgba[4];
        float mode = 0;  // 0 image, 1 text, -1 radial fill
        float radius = 0, fill = 1, outline = 0;
        float bold = 0;
    };

  private:
    // The pass's GL states, program and font for a target of this size.
    void Begin(float width, float height);
    struct Vertex {
        float x, y, u, v;
        uint8_t rgba[4];
        float shape[4];
        float style[4];
    };

    void Node(eng::GameObject& o, const Frame& parent);
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              const Style& s);
    void Image(eng::GameObject& o, const Frame& f, float alpha);
    void Text(eng::GameObject& o, const Frame& f, float alpha);
    // Ends the batch being made (its picture changes or the frame ends).
    void Flush();

    GpuCache* cache_ = nullptr;
    Font* font_ = nullptr;
    FrameStats* stats_ = nullptr;
    bool drawText_ = true;
    unsigned program_ = 0, vao_ = 0, buffer_ = 0;
    int screen_ = -1, sprite_ = -1, fontUnit_ = -1;
    float screenW_ = -1, screenH_ = -1;  // what uScreen holds
    // The frame's widgets, batch after batch, sent in one piece, and only
    // when they differ from what the buffer holds: a still screen sends
    // nothing.
    std::vector<Vertex> vertices_, sent_;
    struct Batch {
        unsigned texture;
        uint32_t first, count;
    };
    std::vector<Batch> batches_;
    size_t batchStart_ = 0;
    unsigned texture_ = 0;  // of the batch being made
    std::vector<eng::Component*> canvases_;
    eng::UiArea area_;
};

}  // namespace sdl
