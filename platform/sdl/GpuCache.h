#pragma once
// The GPU's copies of the art: every registered mesh and picture, built when
// a scene registers it (not mid-run when first seen), meshes made in code
// on first sight, and the font's glyph atlas. Needs a current context.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "platform/sdl/FrameStats.h"
#include "platform/sdl/GlState.h"

namespace eng {
struct Mesh;
struct Texture;
}  // namespace eng

namespace sdl {

class Font;

// Meshes and merged batches share one vertex layout: kMergeFloats floats a
// vertex (position, normal, uv, and the colour as the GPU reads it), with
// attributes 0-3; the instances take 4-7 (three rows of the placement, then
// the colour).
void PointVertexAttributes(GlState& gl, unsigned vbo);
void PointInstanceAttributes(GlState& gl, unsigned buffer);

struct GpuMesh {
    unsigned vbo = 0, ibo = 0;
    int indexCount = 0;
    unsigned indexType = 0;  // 16-bit where the vertices fit
    eng::Vec3 center;        // of the bounding sphere, in the mesh's space
    float radius = 0;
    // A small mesh keeps a copy here as well, so that the world pass can
    // draw several small ones as one.
    static constexpr size_t kMergeFloats = 12;
    static constexpr size_t kMergeVertices = 2048;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    // A long mesh (a platform and its scenery) has its triangles in order
    // along z, in runs with bounding boxes of their own (centre and half
    // size), so that a view draws only the runs from the first that lies
    // ahead of it to the last before its far end.
    struct Chunk {
        uint32_t firstIndex, indexCount;
        eng::Vec3 center, half;
    };
    std::vector<Chunk> chunks;
};

struct GpuTexture {
    unsigned id = 0;
    bool hasAlpha = false;
};

class GpuCache {
  public:
    GpuCache() = default;
    ~GpuCache();
    GpuCache(const GpuCache&) = delete;
    GpuCache& operator=(const GpuCache&) = delete;

    void Init();
    void Release();
    // Uploads are counted into `stats`.
    void SetStats(FrameStats* stats) { stats_ = stats; }
    // The GL states every pass sets through.
    GlState& gl() { return gl_; }
    // Bytes sent to the GPU, counted into the frame's statistics.
    void Sent(size_t bytes) {
        if (stats_) stats_->uploadBytes += static_cast<int64_t>(bytes);
    }

    // Builds whatever was registered since the last call.
    void BuildRegistered();
    // The GPU mesh of a scene mesh (a placeholder takes the art of its name);
    // null when there is nothing to draw.
    GpuMesh* Resolve(const std::shared_ptr<eng::Mesh>& mesh);
    // The picture on the GPU (painted first if it is painted when first
    // drawn), uploaded again when its version changed; null for none or a
    // malformed one.
    GpuTexture* TextureFor(const std::shared_ptr<eng::Texture>& tex);
    unsigned whiteTexture() const { return white_; }
    unsigned smoothWhiteTexture() const { return smoothWhite_; }
    // The sky's picture: at (density, whiteness) 1 less the white a cloud
    // shows there, sampled like the palettes.
    unsigned cloudRampTexture() const { return cloudRamp_; }

    // The glyph atlas, with the rows `font` made since the last call.
    unsigned fontTexture() const { return font_; }
    void UploadGlyphs(Font* font);

  private:
    struct MeshSlot {
        std::weak_ptr<eng::Mesh> source;
        GpuMesh* gpu = nullptr;  // null: nothing to draw for it
    };
    struct TextureSlot {
        std::weak_ptr<eng::Texture> source;
        uint64_t version = 0;
        GpuTexture gpu;
    };
    GpuMesh* Upload(const eng::Mesh& mesh);
    // The indices a long mesh is drawn from, its triangles in runs along z
    // (`chunks`); any other mesh's as they are.
    static std::vector<uint32_t> Chunked(const eng::Mesh& m, float z0, float z1, GpuMesh& g);
    void Counted() {
        if (stats_) ++stats_->uploads;
    }

    FrameStats* stats_ = nullptr;
    GlState gl_;
    unsigned white_ = 0, smoothWhite_ = 0, font_ = 0, cloudRamp_ = 0;
    std::unordered_map<const eng::Mesh*, std::unique_ptr<MeshSlot>> meshSlots_;
    std::unordered_map<std::string, GpuMesh*> namedMeshes_;
    std::vector<std::unique_ptr<GpuMesh>> meshes_;
    std::unordered_map<const eng::Texture*, std::unique_ptr<TextureSlot>> textureSlots_;
    size_t pruneAt_ = 256;
    uint64_t builtRegistrations_ = ~0ull;
};

}  // namespace sdl
