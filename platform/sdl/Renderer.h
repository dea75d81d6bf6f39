#pragma once
// Draws a world's render data and UI model with OpenGL ES 3.0. Needs a
// current context; allocates nothing per frame once its caches are warm.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/ui/Widgets.h"
#include "platform/sdl/GlMath.h"

namespace eng {
class World;
class GameObject;
class Camera;
class Component;
struct Mesh;
struct Texture;
class MeshRenderer;
}  // namespace eng

namespace sdl {

class Font;
struct UiFrame;
struct UiStyle;

struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int objects = 0;  // mesh instances drawn
    int culled = 0;
    int uploads = 0;  // meshes and pictures sent to the GPU
};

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
    void SetFont(Font* font) { font_ = font; }

    // Which parts a frame draws (tools compare the world with and without
    // its widgets).
    void SetLayers(bool world, bool ui, bool text = true) {
        drawWorld_ = world;
        drawUi_ = ui;
        drawText_ = text;
    }
    // Without the sky the world stands on black (tests look for gaps in it).
    void SetSky(bool sky) { drawSky_ = sky; }
    // One frame into the current framebuffer of `width` × `height` pixels.
    void Render(eng::World& world, int width, int height);
    const FrameStats& stats() const { return stats_; }

  private:
    struct GpuMesh;
    struct GpuTexture;
    struct MeshSlot;
    struct TextureSlot;
    struct Instance;
    struct Batch;
    struct UiVertex;
    struct Spark;

    void Warm();
    // Every registered mesh and picture on the GPU before it is first drawn.
    void BuildRegistered();
    GpuMesh* Resolve(const std::shared_ptr<eng::Mesh>& mesh);
    GpuMesh* Upload(const eng::Mesh& mesh);
    GpuTexture* TextureFor(const std::shared_ptr<eng::Texture>& tex);
    void DrawSky(const CameraBasis& cam, float tanX, float tanY, eng::Camera* camera);
    eng::Camera* MainCamera();
    void DrawWorld(eng::World& world, eng::Camera& cam, int width, int height);
    void CollectRenderer(eng::MeshRenderer& r);
    void DrawBatches(bool transparent);
    void UpdateSparks(eng::World& world, float dt);
    void DrawSparks();
    void DrawUi(eng::World& world, int width, int height);
    void UiNode(eng::GameObject& o, const UiFrame& parent);
    void UiQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                const UiStyle& s);
    void UiImage(eng::GameObject& o, const UiFrame& f, float alpha);
    void UiText(eng::GameObject& o, const UiFrame& f, float alpha);
    void UiFlush();
    void UploadFontAtlas();

    Font* font_ = nullptr;
    FrameStats stats_;
    bool drawWorld_ = true, drawUi_ = true, drawText_ = true, drawSky_ = true;

    unsigned worldProgram_ = 0, skyProgram_ = 0, sparkProgram_ = 0, uiProgram_ = 0;
    unsigned instanceBuffer_ = 0, skyBuffer_ = 0, skyVao_ = 0;
    unsigned sparkVao_ = 0, sparkQuad_ = 0, sparkBuffer_ = 0;
    unsigned uiVao_ = 0, uiBuffer_ = 0;
    unsigned whiteTexture_ = 0, fontTexture_ = 0;
    uint64_t fontGeneration_ = ~0ull;
    size_t instanceCapacity_ = 0, uiCapacity_ = 0;

    struct Uniforms {
        int view, proj, bend, tex, lightDir, lightColor, ambient, fogColor, fog;
        int skyRight, skyUp, skyForward, skyTan, skyHorizon, skyZenith;
        int sparkView, sparkProj, sparkBend;
        int uiScreen, uiSprite, uiFont;
    } u_{};

    std::unordered_map<const eng::Mesh*, std::unique_ptr<MeshSlot>> meshSlots_;
    std::unordered_map<std::string, GpuMesh*> namedMeshes_;
    std::vector<std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const eng::Texture*, std::unique_ptr<TextureSlot>> textureSlots_;
    size_t pruneAt_ = 256;
    uint64_t builtRegistrations_ = ~0ull;

    // Per-frame scratch, kept between frames.
    std::vector<Instance> instances_;
    std::vector<uint32_t> order_;
    std::vector<float> staging_;
    std::vector<unsigned> batchBuffers_;
    size_t batchCount_ = 0;
    std::vector<eng::GameObject*> stack_;
    Mat4 view_, proj_;
    CameraBasis basis_{};
    float tanX_ = 1, tanY_ = 1, cullFar_ = 1000;
    eng::Vec4 sceneBend_{};
    int cullingMask_ = -1;
    std::vector<Spark> sparks_;
    // The world origin the sparks were placed against; they follow its shifts.
    eng::WorldOrigin sparkOrigin_;
    std::vector<float> sparkStaging_;
    uint32_t sparkSeed_ = 0x9e3779b9u;
    std::vector<UiVertex> ui_;
    unsigned uiTexture_ = 0;
    float uiScale_ = 1;
    int screenW_ = 0, screenH_ = 0;
    std::vector<eng::Component*> canvases_;
    eng::UiArea uiArea_;
    eng::Ref<eng::Camera> camera_;
};

}  // namespace sdl
