#include "platform/sdl/GpuCache.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/GlMath.h"

namespace sdl {

using eng::Vec3;

GpuCache::~GpuCache() {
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
        glBindTexture(GL_TEXTURE_2D, *id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    glGenTextures(1, &font_);
    glBindTexture(GL_TEXTURE_2D, font_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void GpuCache::Release() {
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    for (auto& [k, t] : textureSlots_) glDeleteTextures(1, &t->gpu.id);
    if (white_ || smoothWhite_ || font_) {
        unsigned textures[] = {white_, smoothWhite_, font_};
        glDeleteTextures(3, textures);
    }
    white_ = smoothWhite_ = font_ = 0;
    meshes_.clear();
    meshSlots_.clear();
    namedMeshes_.clear();
    textureSlots_.clear();
    builtRegistrations_ = ~0ull;
}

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
    std::vector<V> verts(n);
    Vec3 lo = m.vertices[0], hi = m.vertices[0];
    for (size_t i = 0; i < n; ++i) {
        const Vec3& p = m.vertices[i];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3{0, 1, 0};
        eng::Vec2 uv = i < m.uvs.size() ? m.uvs[i] : eng::Vec2{0.5f, 0.5f};
        eng::Color c = i < m.colors.size() ? m.colors[i] : eng::Color{1, 1, 1, 1};
        verts[i] = {{p.x, p.y, p.z},
                    {nn.x, nn.y, nn.z},
                    {uv.x, uv.y},
                    {UnitToByte(c.r) / 255.0f, UnitToByte(c.g) / 255.0f, UnitToByte(c.b) / 255.0f,
                     UnitToByte(c.a) / 255.0f}};
    }
    if (n <= GpuMesh::kMergeVertices) {
        g->vertices.reserve(n * GpuMesh::kMergeFloats);
        for (const V& v : verts) {
            const float f[GpuMesh::kMergeFloats] = {v.p[0], v.p[1], v.p[2],  v.n[0],
                                                    v.n[1], v.n[2], v.uv[0], v.uv[1],
                                                    v.c[0], v.c[1], v.c[2],  v.c[3]};
            g->vertices.insert(g->vertices.end(), f, f + GpuMesh::kMergeFloats);
        }
        g->indices = m.indices;
    }
    g->center = (lo + hi) * 0.5f;
    g->radius = (hi - lo).magnitude() * 0.5f;
    g->indexCount = static_cast<int>(m.indices.size());
    glGenVertexArrays(1, &g->vao);
    glBindVertexArray(g->vao);
    glGenBuffers(1, &g->vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(V)), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, n)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, c)));
    glGenBuffers(1, &g->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                 m.indices.data(), GL_STATIC_DRAW);
    // Attributes 4-7 are the instances' (the world pass points them per batch).
    for (unsigned a = 4; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(std::move(g));
    Counted();
    return meshes_.back().get();
}

void GpuCache::BuildRegistered() {
    if (eng::Resources::registrations() == builtRegistrations_) return;
    builtRegistrations_ = eng::Resources::registrations();
    eng::Resources::ForEachMesh([this](std::string_view name) {
        const std::string key(name);
        if (namedMeshes_.count(key)) return;
        std::shared_ptr<eng::Mesh> art = eng::Resources::LoadMesh(name);
        namedMeshes_.emplace(key, art ? Upload(*art) : nullptr);
    });
    eng::Resources::ForEachTexture(
        [this](std::string_view name) { TextureFor(eng::Resources::LoadTexture(name)); });
}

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
        pruneAt_ = std::max<size_t>(256, meshSlots_.size() * 2);
    }
    auto slot = std::make_unique<MeshSlot>();
    slot->source = mesh;
    slot->gpu = gpu;
    meshSlots_[mesh.get()] = std::move(slot);
    return gpu;
}

GpuTexture* GpuCache::TextureFor(const std::shared_ptr<eng::Texture>& tex) {
    if (!tex) return nullptr;
    // A picture painted when first drawn has no pixels until now.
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
    for (size_t i = 3; i < tex->pixels.size(); i += 4)
        if (tex->pixels[i] < 250) {
            slot->gpu.hasAlpha = true;
            break;
        }
    Counted();
    glBindTexture(GL_TEXTURE_2D, slot->gpu.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 tex->pixels.data());
    // Small pictures are palettes: keep their cells crisp.
    const bool palette = tex->width <= 32 && tex->height <= 32;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, palette ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, palette ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return &slot->gpu;
}

void GpuCache::UploadGlyphs(Font* font) {
    if (!font || !font->loaded()) return;
    int y0, y1;
    if (!font->TakeDirtyRows(y0, y1)) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, font_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, Font::kAtlasSize, y1 - y0 + 1, GL_RED,
                    GL_UNSIGNED_BYTE,
                    font->atlas().data() + static_cast<size_t>(y0) * Font::kAtlasSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace sdl
