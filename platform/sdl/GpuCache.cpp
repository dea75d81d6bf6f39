/*
 * Uploads meshes, pictures and glyph rows to GL and hands out pointers to the records that
 * describe them. BuildRegistered and Resolve both reach the GPU through Upload, whose GpuMesh
 * records belong to meshes_ until Release; the name and slot tables only point at them. Slots are
 * keyed by the address of the source object, and a weak_ptr beside each tells a living source from
 * a new object at a reused address. Init must run before UploadGlyphs, which writes into storage
 * allocated there. Texture and array buffer bindings go through gl_, which skips calls it believes
 * redundant, so its record has to match the context.
 */
#include "platform/sdl/GpuCache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "engine/render/Sky.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/GlMath.h"

namespace sdl {

using eng::Vec3;

GpuCache::~GpuCache() {
    // After an explicit Release the lists are empty and the four texture names are 0, so this
    // second run makes no GL call. Otherwise the context must still be current here.
    Release();
}

void GpuCache::Init() {
    // White stands in for "no picture". Each pass's white is sampled like
    // the pictures it sits among (one texel reads the same either way), so
    // software GL compiles one variant of a program for both: the world's
    // like the palettes, the widgets' like their smooth pictures.
    const uint8_t white[4] = {255, 255, 255, 255};
    for (auto [id, filter] :
         {std::pair{&white_, GL_NEAREST}, std::pair{&smoothWhite_, GL_LINEAR}}) {
        glGenTextures(1, id);
        gl_.BindTexture(0, *id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter expects mipmaps. Only level 0 is given, so without this
        // the texture would be incomplete and not sample as its pixels.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Fine enough that sampling the nearest texel misses the smooth edge by
    // a level or two of 255.
    constexpr int kRampW = 256, kRampH = 64;
    std::vector<uint8_t> ramp(static_cast<size_t>(kRampW * kRampH * 4));
    for (int j = 0; j < kRampH; ++j)
        for (int i = 0; i < kRampW; ++i) {
            // Taken at texel centres: column 0 stands for density 0.5 / 256 and column 255 for
            // 255.5 / 256, which is where nearest sampling splits the range evenly.
            const float density = (static_cast<float>(i) + 0.5f) / kRampW;
            const float whiteness = (static_cast<float>(j) + 0.5f) / kRampH;
            // With a cover of 0.5 in row 31, whiteness is 31.5 / 64 = 0.492, the value 1 - 0.246 =
            // 0.754, and the byte 192.
            const uint8_t v = UnitToByte(1 - eng::CloudCover(density) * whiteness);
            uint8_t* px = &ramp[static_cast<size_t>((j * kRampW + i) * 4)];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
    glGenTextures(1, &cloudRamp_);
    gl_.BindTexture(0, cloudRamp_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kRampW, kRampH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 ramp.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &font_);
    gl_.BindTexture(0, font_);
    // Storage only, one byte a texel and no pixels yet. UploadGlyphs later replaces rows inside
    // it, which needs the size fixed here.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Every GpuMesh and GpuTexture pointer handed out before this dangles afterwards. The statistics
// pointer is kept, and Init can be called again to start over.
void GpuCache::Release() {
    for (auto& m : meshes_) {
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    for (auto& [k, t] : textureSlots_) glDeleteTextures(1, &t->gpu.id);
    if (white_ || smoothWhite_ || font_ || cloudRamp_) {
        unsigned textures[] = {white_, smoothWhite_, font_, cloudRamp_};
        glDeleteTextures(4, textures);
    }
    white_ = smoothWhite_ = font_ = cloudRamp_ = 0;
    // GL may hand out deleted names again. If gl_ still remembered one as bound, binding the new
    // object of that name would be skipped.
    gl_.Forget();
    meshes_.clear();
    meshSlots_.clear();
    namedMeshes_.clear();
    textureSlots_.clear();
    // Back to the starting value, so that the next BuildRegistered doesn't take the registered art
    // as already built.
    builtRegistrations_ = ~0ull;
}

// Each pointer call records the buffer bound at that moment, so the buffer is bound first. The
// settings land in whichever vertex array is bound, and that choice is the caller's.
void PointVertexAttributes(GlState& gl, unsigned vbo) {
    gl.BindArrayBuffer(vbo);
    // 12 floats make 48 bytes a vertex. The four attributes then start at bytes 0, 12, 24 and 32,
    // which the loop adds up from the sizes.
    const GLsizei stride = static_cast<GLsizei>(GpuMesh::kMergeFloats * 4);
    const GLint sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[a]) * 4;
    }
}

void PointInstanceAttributes(GlState& gl, unsigned buffer) {
    gl.BindArrayBuffer(buffer);
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(4 + a);
        // An instance is 64 bytes: four vectors of four floats, at bytes 0, 16, 32 and 48.
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, 64,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(a * 16)));
        // Advances once per instance instead of once per vertex, so all vertices of one copy share
        // its placement and colour.
        glVertexAttribDivisor(4 + a, 1);
    }
}

namespace {
// Long enough along z, and large enough, to be drawn by runs.
constexpr float kChunkedLength = 60;
// A mesh 60 long covers eight such runs. A run that no triangle's middle falls into makes no
// chunk.
constexpr float kChunkLength = 7.5f;
}  // namespace

// Sorts the triangles by z, then cuts the sorted list at multiples of kChunkLength from z0, adding
// one chunk to `g` for each cut. A mesh that is short or has at most kMergeVertices vertices
// leaves `g.chunks` empty. Upload keeps its mergeable copy on the same vertex limit, so a mesh has
// either chunks or a copy, never both.
std::vector<uint32_t> GpuCache::Chunked(const eng::Mesh& m, float z0, float z1, GpuMesh& g) {
    const size_t triangles = m.indices.size() / 3;
    if (z1 - z0 < kChunkedLength || m.vertices.size() <= GpuMesh::kMergeVertices) return m.indices;
    // The triangles by the middle of their z, in runs of kChunkLength.
    auto mid = [&](size_t t) {
        float lo = m.vertices[m.indices[t * 3]].z, hi = lo;
        for (size_t k = 1; k < 3; ++k) {
            const float z = m.vertices[m.indices[t * 3 + k]].z;
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        // The middle of the extent, not the mean of the corners: z values 0, 0 and 9 give 4.5
        // rather than 3.
        return (lo + hi) * 0.5f;
    };
    std::vector<uint32_t> order(triangles);
    std::vector<float> mids(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        order[t] = static_cast<uint32_t>(t);
        mids[t] = mid(t);
    }
    // Stable: triangles of one run keep the order they were made in.
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return mids[a] < mids[b]; });
    std::vector<uint32_t> out;
    out.reserve(m.indices.size());
    size_t t = 0;
    while (t < triangles) {
        // The end of the run that holds the first triangle left, so empty runs are stepped over.
        // With z0 = -10 and a middle at 6, 16 / 7.5 floors to 2 and the end is -10 + 3 * 7.5 =
        // 12.5. The walk advances only because this end lies beyond that middle.
        const float end =
            z0 + kChunkLength * (std::floor((mids[order[t]] - z0) / kChunkLength) + 1);
        // The start is a position in `out`, counted in indices and not in bytes.
        GpuMesh::Chunk c{static_cast<uint32_t>(out.size()), 0, {}, {}};
        Vec3 lo = m.vertices[m.indices[order[t] * 3]], hi = lo;
        for (; t < triangles && mids[order[t]] < end; ++t)
            for (size_t k = 0; k < 3; ++k) {
                const uint32_t v = m.indices[order[t] * 3 + k];
                out.push_back(v);
                const Vec3& p = m.vertices[v];
                // The box grows by whole triangles, so it can reach past the run's own stretch of
                // z and overlap its neighbours.
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        c.indexCount = static_cast<uint32_t>(out.size()) - c.firstIndex;
        c.center = (lo + hi) * 0.5f;
        c.half = (hi - lo) * 0.5f;
        g.chunks.push_back(c);
    }
    return out;
}

// Makes a new GpuMesh on each call and looks for no earlier copy; BuildRegistered and Resolve keep
// the result so that a mesh isn't sent twice. Null means there are no vertices or no indices.
GpuMesh* GpuCache::Upload(const eng::Mesh& m) {
    if (m.vertices.empty() || m.indices.empty()) return nullptr;
    auto g = std::make_unique<GpuMesh>();
    const size_t n = m.vertices.size();
    // The colour goes up as the byte GL would read, in floats: the same
    // layout as the world pass's merged meshes, so software GL builds one
    // vertex fetch for both.
    struct V {
        float p[3], n[3], uv[2];
        float c[4];
    };
    // 3 + 3 + 2 + 4 floats without padding. PointVertexAttributes and the flat copy below both
    // rely on it.
    static_assert(sizeof(V) == GpuMesh::kMergeFloats * 4);
    std::vector<V> verts(n);
    Vec3 lo = m.vertices[0], hi = m.vertices[0];
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = m.vertices[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        // Each of the three lists may be missing or shorter than the vertices. The rest get an
        // upward normal, the middle of the picture, and white.
        Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
        eng::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : eng::Vec2{0.5f, 0.5f};
        eng::Color c = i < m.colors.size() ? m.colors[i] : eng::Color{1, 1, 1, 1};
        // A channel of 0.5 becomes byte 128 and goes up as 128 / 255, about 0.502.
        verts[i] = {{p.x, p.y, p.z},
                    {nn.x, nn.y, nn.z},
                    {uv.x, uv.y},
                    {UnitToByte(c.r) / 255.0f, UnitToByte(c.g) / 255.0f, UnitToByte(c.b) / 255.0f,
                     UnitToByte(c.a) / 255.0f}};
    }
    if (n <= GpuMesh::kMergeVertices) {
        const float* f = &verts[0].p[0];
        g->vertices.assign(f, f + n * GpuMesh::kMergeFloats);
        // The mesh's own index order, counted from its first vertex; merging several meshes has to
        // shift these.
        g->indices = m.indices;
    }
    g->center = (lo + hi) * 0.5f;
    // Half the box's diagonal, so the sphere holds every vertex though it may be larger than
    // needed: a cube of side 2 gets about 1.73.
    g->radius = (hi - lo).magnitude() * 0.5f;
    g->indexCount = static_cast<int>(m.indices.size());
    const std::vector<uint32_t> indices = Chunked(m, lo.z, hi.z, *g);
    // The element buffer belongs to the bound vertex array: none is bound.
    gl_.BindVertexArray(0);
    glGenBuffers(1, &g->vbo);
    gl_.BindArrayBuffer(g->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(V)), verts.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &g->ibo);
    // Bound directly, because GlState keeps no record of element buffers.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    size_t bytes = n * sizeof(V);
    // With 65536 vertices the highest index is 65535, the last that fits in 16 bits. This counts
    // on every index being below n.
    if (n <= 65536) {
        const std::vector<uint16_t> shorts(indices.begin(), indices.end());
        g->indexType = GL_UNSIGNED_SHORT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shorts.size() * 2),
                     shorts.data(), GL_STATIC_DRAW);
        bytes += shorts.size() * 2;
    } else {
        g->indexType = GL_UNSIGNED_INT;
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                     indices.data(), GL_STATIC_DRAW);
        bytes += indices.size() * 4;
    }
    // Growing the vector moves the unique_ptrs but not the meshes they own, so pointers given out
    // earlier stay good.
    meshes_.push_back(std::move(g));
    Counted();
    Sent(bytes);
    return meshes_.back().get();
}

void GpuCache::BuildRegistered() {
    if (eng::Resources::registrations() == builtRegistrations_) return;
    builtRegistrations_ = eng::Resources::registrations();
    eng::Resources::ForEachMesh([this](std::string_view name) {
        const std::string key(name);
        // A name already built keeps its first art until Release, even when it is registered
        // again.
        if (namedMeshes_.count(key)) return;
        std::shared_ptr<eng::Mesh> art = eng::Resources::LoadMesh(name);
        // A null is stored too, so art that can't be loaded isn't tried again at each
        // registration.
        namedMeshes_.emplace(key, art ? Upload(*art) : nullptr);
    });
    eng::Resources::ForEachTexture(
        [this](std::string_view name) { TextureFor(eng::Resources::LoadTexture(name)); });
}

// Needs a non-null mesh. Once its slot exists the vertices aren't looked at again, so later edits
// to them don't reach the GPU.
GpuMesh* GpuCache::Resolve(const std::shared_ptr<eng::Mesh>& mesh) {
    auto it = meshSlots_.find(mesh.get());
    if (it != meshSlots_.end() && !it->second->source.expired()) return it->second->gpu;
    // First sight of this mesh: a placeholder takes the art of its name.
    GpuMesh* gpu = nullptr;
    if (mesh->vertices.empty()) {
        auto named = namedMeshes_.find(mesh->name);
        if (named != namedMeshes_.end()) {
            gpu = named->second;
        } else {
            std::shared_ptr<eng::Mesh> art = eng::Resources::LoadMesh(mesh->name);
            gpu = art ? Upload(*art) : nullptr;
            namedMeshes_.emplace(mesh->name, gpu);
        }
    } else {
        gpu = Upload(*mesh);
    }
    if (meshSlots_.size() >= pruneAt_) {
        // Scene reloads leave slots of meshes that are gone.
        for (auto s = meshSlots_.begin(); s != meshSlots_.end();)
            s = s->second->source.expired() ? meshSlots_.erase(s) : std::next(s);
        // Doubling spreads the cost of the sweep: 200 slots left set the next one at 400, while
        // 100 left keep it at 256.
        pruneAt_ = std::max<size_t>(256, meshSlots_.size() * 2);
    }
    auto slot = std::make_unique<MeshSlot>();
    slot->source = mesh;
    slot->gpu = gpu;
    // Also replaces an expired slot when a new mesh sits at the old address.
    meshSlots_[mesh.get()] = std::move(slot);
    return gpu;
}

GpuTexture* GpuCache::TextureFor(const std::shared_ptr<eng::Texture>& tex) {
    if (!tex) return nullptr;
    // A picture made when first drawn has its pixels only once painted.
    tex->Paint();
    if (tex->width <= 0 || tex->height <= 0 ||
        tex->pixels.size() < static_cast<size_t>(tex->width * tex->height * 4))
        return nullptr;
    auto it = textureSlots_.find(tex.get());
    TextureSlot* slot = nullptr;
    if (it != textureSlots_.end()) {
        slot = it->second.get();
        if (slot->source.expired()) {
            slot->source = tex;
            // One more than the current version can't match the test below, so the new picture is
            // uploaded into the same GL texture.
            slot->version = tex->version + 1;  // a new picture at the old address
        }
        if (slot->version == tex->version) return &slot->gpu;
    } else {
        auto made = std::make_unique<TextureSlot>();
        made->source = tex;
        glGenTextures(1, &made->gpu.id);
        slot = made.get();
        textureSlots_[tex.get()] = std::move(made);
    }
    slot->version = tex->version;
    slot->gpu.hasAlpha = false;
    // Alpha is every fourth byte from 3. Values of 250 and above pass as opaque, and the first one
    // below settles it.
    for (size_t i = 3; i < tex->pixels.size(); i += 4)
        if (tex->pixels[i] < 250) {
            slot->gpu.hasAlpha = true;
            break;
        }
    Counted();
    Sent(static_cast<size_t>(tex->width * tex->height * 4));
    gl_.BindTexture(0, slot->gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->pixels.data());
    // Small pictures are palettes: keep their cells crisp.
    const bool palette = tex->width <= 32 && tex->height <= 32;
    // Set at every upload, since a new version may have another size: 32 by 32 is sampled crisp,
    // 33 by 32 smoothly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, palette ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, palette ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &slot->gpu;
}

void GpuCache::UploadGlyphs(Font* font) {
    if (!font || !font->loaded()) return;
    int y0, y1;
    // Asked only after the font is known to be loaded, as taking the rows hands them over to this
    // upload.
    if (!font->TakeDirtyRows(y0, y1)) return;
    gl_.BindTexture(1, font_);
    // Rows of single bytes: the atlas's width is a multiple of four.
    static_assert(Font::kAtlasSize % 4 == 0);
    // Both row numbers are inclusive: 10 to 12 sends three rows, read from byte 10 * kAtlasSize of
    // the atlas.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, Font::kAtlasSize, y1 - y0 + 1, GL_RED,
                    GL_UNSIGNED_BYTE,
                    font->atlas().data() + static_cast<size_t>(y0) * Font::kAtlasSize);
    Sent(static_cast<size_t>(Font::kAtlasSize * (y1 - y0 + 1)));
}

}  // namespace sdl
