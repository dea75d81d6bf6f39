#pragma once
// The world seen by the camera: every listed renderer in view, drawn as
// instanced batches (one per mesh, picture and bend), the opaque ones first,
// then the sky behind them, then the see-through ones far to near, then the
// sparks. The sky is drawn by the same program as the objects, so a first
// frame compiles no program of its own for it.
#include <cstdint>
#include <string>
#include <unordered_map>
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
class GlState;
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
        uint32_t first, count;  // the indices drawn (a long mesh's runs in view)
        float data[16];         // three rows of the model matrix, then the colour
    };

    // The renderers in view, in the order they are drawn.
    void Gather(eng::World& world, const eng::Camera& camera);
    void Collect(eng::MeshRenderer& r);
    // A bounding sphere at (vx, vy, vz) in the view, of `radius`, under
    // `bend`, meets the view.
    bool InView(float vx, float vy, float vz, float radius, const eng::Vec4& bend) const;
    void DrawBatches(bool transparent);
    // One instanced draw of order_[begin, end): one mesh, picture and bend.
    void DrawGroup(size_t begin, size_t end);
    // Small opaque groups that share a picture and a bend, drawn as one.
    void DrawMerged();
    void DrawSparks();
    bool SparkProgram();
    void DrawSky(const Sky& sky);
    // The picture and the bend of the next draw, and whether it is merged.
    void Look(unsigned texture, const eng::Vec4& bend, bool merged);
    // A uniform of the bound program (world or sparks), set when its value
    // changes.
    struct UniformValue {
        int location, floats;
        float v[16];
    };
    static void SetUniform(std::vector<UniformValue>& held, int location, const float* v,
                           int floats);

    GpuCache* cache_ = nullptr;
    GlState* gl_ = nullptr;
    FrameStats* stats_ = nullptr;
    unsigned program_ = 0, sparkProgram_ = 0;
    bool sparkFailed_ = false;
    unsigned sparkVao_ = 0, sparkQuad_ = 0, sparkBuffer_ = 0;
    struct {
        int view, proj, bend, tex, lightDir, lightColor, ambient, fogColor, fog, sky, merged, parts;
        int sparkView, sparkProj, sparkBend;
    } u_{};
    // What each of the world program's uniforms holds (by location), and
    // the spark program's.
    std::vector<UniformValue> uniforms_, sparkUniforms_;

    // What each renderer's transform gave when last read (the renderer
    // keeps its index), redone only when the transform's placement changed.
    struct Placed {
        const eng::MeshRenderer* owner;
        const GpuMesh* mesh;
        uint64_t serial;
        eng::Vec3 center;  // of the bounding sphere, in the world
        float rows[12];
        float radius;
    };
    std::vector<Placed> placed_;

    // Per-frame scratch, kept between frames.
    std::vector<Instance> instances_;
    std::vector<uint32_t> order_;
    std::vector<float> staging_;
    Mat4 view_, proj_;
    CameraBasis basis_{};
    float tanX_ = 1, tanY_ = 1, cullFar_ = 1000;
    // Materials without a bend of their own follow the track's.
    eng::Vec4 sceneBend_{};
    int cullingMask_ = -1;
    uint64_t frame_ = 0;

    // A batch's buffers are kept from frame to frame, found again by the
    // mesh and picture (and which batch of those it is in the frame), and
    // sent again only when what they hold changes: a still batch costs no
    // upload. Merged batches are found by their picture alone.
    struct BatchKey {
        const void* mesh;
        unsigned texture;
        uint32_t nth;
        bool operator==(const BatchKey&) const = default;
    };
    struct BatchKeyHash {
        size_t operator()(const BatchKey& k) const {
            size_t h = std::hash<const void*>()(k.mesh);
            h ^= (static_cast<size_t>(k.texture) << 20) + 0x9e3779b97f4a7c15ull + (h << 6) +
                 (h >> 2);
            return h ^ (static_cast<size_t>(k.nth) * 0x85ebca6bu);
        }
    };
    struct Batch {
        unsigned vao = 0, buffer = 0;
        uint64_t frame = 0;       // the last frame that drew it
        std::vector<float> sent;  // what its buffer holds
        // Merged: the parts' meshes and colours that its vertices were made
        // from (the parts are placed by uniforms).
        std::vector<const GpuMesh*> builtMeshes;  // by slot
        std::vector<float> builtColors;
        size_t vertexCount = 0, vertexRoom = 0, indexRoom = 0;
        unsigned vbo = 0, ibo = 0;
        int32_t indexCount = 0;
        unsigned indexType = 0;
    };
    // The batch of this mesh (null: merged) and picture not yet drawn in this
    // frame, made when first needed.
    Batch& BatchFor(const GpuMesh* mesh, unsigned texture);
    std::unordered_map<BatchKey, uint32_t, BatchKeyHash> batchOf_;
    std::vector<Batch> batches_;

    // Opaque groups of a small mesh and few instances are put together by
    // picture and bend and drawn in one call: their vertices are tinted and
    // sent once, each naming its part, and the parts' placements go up as
    // uniforms, so a moving figure costs a few hundred bytes a frame.
    struct Group {
        uint32_t begin, end;  // in order_
        bool taken;
    };
    std::vector<Group> groups_;
    // Opaque instanced groups, drawn by the depth of their nearest instance.
    struct Opaque {
        uint32_t begin, end;
        float nearest;
    };
    std::vector<Opaque> opaque_;
    std::vector<uint32_t> members_;  // groups of the merged batch being made
    std::vector<const GpuMesh*> meshScratch_;
    std::vector<float> colorScratch_, rowScratch_;
    std::vector<float> partsSent_;  // what uParts holds
    std::vector<float> slotRows_;
    std::vector<int> slotOf_;  // the slot of each part of the batch being drawn
    std::vector<uint8_t> claimed_;
    std::vector<float> mergeVertices_;
    std::vector<uint16_t> mergeShorts_;
    std::vector<uint32_t> mergeIndices_;
    unsigned identity_ = 0;  // one instance: no placement, white
    bool merge_ = true;

    // The sky's mesh, built again only when its colours change.
    unsigned skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    int32_t skyIndices_ = 0;
    unsigned skyIndexType_ = 0;
    std::vector<uint16_t> skyShorts_;
    uint32_t skyDome_ = 0, skyColumns_ = 1;
    std::vector<eng::SkyMesh::Cloud> skyClouds_;
    Sky skyBuilt_{};

    eng::SparkField sparks_;
    int64_t sparkFrame_ = -1;  // the world frame the sparks last moved in
    std::vector<float> sparkStaging_;
};

}  // namespace sdl
