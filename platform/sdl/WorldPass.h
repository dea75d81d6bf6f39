#pragma once
// The world seen by the camera: every listed renderer in view, drawn as
// instanced batches (one per mesh, picture and bend), the opaque ones first,
// then the sky behind them, then the see-through ones far to near, then the
// sparks. The sky is drawn by the same program as the objects, so a first
// frame compiles no program of its own for it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"
#include "engine/render/Sky.h"
#include "engine/render/Sparks.h"
#include "platform/sdl/FrameStats.h"
#include "platform/sdl/GlMath.h"

namespace eng {
class World;
class Camera;
class MeshRenderer;
}  // namespace eng

namespace sdl {

class GpuCache;
struct GpuMesh;

class WorldPass {
  public:
    WorldPass() = default;
    ~WorldPass();
    WorldPass(const WorldPass&) = delete;
    WorldPass& operator=(const WorldPass&) = delete;

    bool Init(GpuCache& cache, std::string& error);
    void Release();
    // Links the spark program and draws a spark once, so that software GL
    // compiles that program's variant before the run (the renderer calls it
    // on the second frame).
    void Warm();
    // Small opaque meshes drawn together (on by default; tools compare).
    void SetMerging(bool on) { merge_ = on; }
    // The sky's colours, toward the horizon and overhead.
    struct Sky {
        eng::Color horizon, zenith;
    };
    // `basis` and the half extents `tanX`, `tanY` are the camera's view.
    // Without a camera only the sky is drawn; without `sky`, no sky.
    void Draw(eng::World& world, const eng::Camera* camera, const CameraBasis& basis, float tanX,
              float tanY, int width, int height, const Sky* sky, FrameStats& stats);

  private:
    struct Instance {
        GpuMesh* mesh;
        unsigned texture;
        eng::Vec4 bend;
        bool ownBend;
        bool transparent;
        float depth;
        float data[16];  // three rows of the model matrix, then the colour
    };

    // The renderers in view, in the order they are drawn.
    void Gather(eng::World& world, const eng::Camera& camera);
    void Collect(eng::MeshRenderer& r);
    void DrawBatches(bool transparent);
    // One instanced draw of order_[begin, end): one mesh, picture and bend.
    void DrawGroup(size_t begin, size_t end);
    // Small opaque groups that share a picture and a bend, drawn as one.
    void DrawMerged();
    void DrawSparks();
    bool SparkProgram();
    void DrawSky(const Sky& sky);
    // A vertex array over `vbo` in the merged layout (placed vertices, one
    // white instance) and `ibo`, so the merged batches and the sky share the
    // driver's compiled vertex fetch.
    unsigned MergedVertexArray(unsigned vbo, unsigned ibo) const;

    GpuCache* cache_ = nullptr;
    FrameStats* stats_ = nullptr;
    unsigned program_ = 0, sparkProgram_ = 0;
    bool sparkFailed_ = false;
    unsigned sparkVao_ = 0, sparkQuad_ = 0, sparkBuffer_ = 0;
    struct {
        int view, proj, bend, tex, lightDir, lightColor, ambient, fogColor, fog, sky;
        int sparkView, sparkProj, sparkBend;
    } u_{};

    // Per-frame scratch, kept between frames.
    std::vector<Instance> instances_;
    std::vector<uint32_t> order_;
    std::vector<float> staging_;
    std::vector<unsigned> batchBuffers_;
    size_t batchCount_ = 0;
    Mat4 view_, proj_;
    CameraBasis basis_{};
    float tanX_ = 1, tanY_ = 1, cullFar_ = 1000;
    // Materials without a bend of their own follow the track's.
    eng::Vec4 sceneBend_{};
    int cullingMask_ = -1;

    // Opaque groups of a small mesh and few instances are put together by
    // picture and bend: their vertices are placed in the world here and drawn
    // in one call, each merged batch from a buffer pair of its own.
    struct Group {
        uint32_t begin, end;  // in order_
        bool taken;
    };
    struct MergeSlot {
        unsigned vao = 0, vbo = 0, ibo = 0;
    };
    std::vector<Group> groups_;
    std::vector<MergeSlot> mergeSlots_;
    size_t mergeCount_ = 0;
    std::vector<float> mergeVertices_;
    std::vector<uint32_t> mergeIndices_;
    unsigned identity_ = 0;  // one instance: no placement, white
    bool merge_ = true;

    // The sky's mesh, built again only when its colours change.
    unsigned skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    int32_t skyIndices_ = 0;
    uint32_t skyDome_ = 0;
    std::vector<eng::SkyMesh::Cloud> skyClouds_;
    Sky skyBuilt_{};
    eng::Vec3 fog_{};  // start, end, on: the objects' fog, off for the sky

    eng::SparkField sparks_;
    int64_t sparkFrame_ = -1;  // the world frame the sparks last moved in
    std::vector<float> sparkStaging_;
};

}  // namespace sdl
