#include "platform/sdl/WorldPass.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/core/SceneList.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/render/Sky.h"
#include "platform/sdl/GlProgram.h"
#include "platform/sdl/GpuCache.h"
#include "platform/sdl/Shaders.h"

namespace sdl {

using eng::Vec3;

namespace {
constexpr int kInstanceFloats = 16;
constexpr int kSparkFloats = 8;
constexpr size_t kSparkRoom = eng::SparkField::kMaxSparks + 64;
constexpr float kFrameDtMax = 0.1f;
// Few enough instances of a small mesh that placing them on the CPU costs
// less than a draw call of their own.
constexpr size_t kMergeInstances = 4;
}  // namespace

WorldPass::~WorldPass() {
    Release();
}

bool WorldPass::Init(GpuCache& cache, std::string& error) {
    cache_ = &cache;
    program_ = LinkProgram(shaders::kWorldVertex, shaders::kWorldFragment, error);
    if (!program_) return false;
    auto loc = [](unsigned p, const char* n) { return glGetUniformLocation(p, n); };
    u_.view = loc(program_, "uView");
    u_.proj = loc(program_, "uProj");
    u_.bend = loc(program_, "uBend");
    u_.tex = loc(program_, "uTex");
    u_.lightDir = loc(program_, "uLightDir");
    u_.lightColor = loc(program_, "uLightColor");
    u_.ambient = loc(program_, "uAmbient");
    u_.fogColor = loc(program_, "uFogColor");
    u_.fog = loc(program_, "uFog");
    u_.sky = loc(program_, "uSky");

    // Sparks: a corner quad and their instances.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &sparkVao_);
    glBindVertexArray(sparkVao_);
    glGenBuffers(1, &sparkQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, sparkQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glGenBuffers(1, &sparkBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, sparkBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kSparkRoom * kSparkFloats * 4), nullptr,
                 GL_STREAM_DRAW);
    for (unsigned a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kSparkFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>((a - 1) * 16)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    const float identity[kInstanceFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
    glGenBuffers(1, &identity_);
    glBindBuffer(GL_ARRAY_BUFFER, identity_);
    glBufferData(GL_ARRAY_BUFFER, sizeof identity, identity, GL_STATIC_DRAW);
    groups_.reserve(256);
    mergeSlots_.reserve(32);
    mergeVertices_.reserve(16384 * GpuMesh::kMergeFloats);
    mergeIndices_.reserve(65536);

    batchBuffers_.reserve(256);
    instances_.reserve(4096);
    order_.reserve(4096);
    staging_.reserve(4096 * kInstanceFloats);
    sparkStaging_.resize(kSparkRoom * kSparkFloats);
    return true;
}

void WorldPass::Release() {
    if (!program_ && !sparkProgram_ && !sparkVao_) return;
    unsigned buffers[] = {sparkQuad_, sparkBuffer_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &sparkVao_);
    if (!batchBuffers_.empty())
        glDeleteBuffers(static_cast<GLsizei>(batchBuffers_.size()), batchBuffers_.data());
    batchBuffers_.clear();
    for (MergeSlot& m : mergeSlots_) {
        glDeleteVertexArrays(1, &m.vao);
        unsigned b[] = {m.vbo, m.ibo};
        glDeleteBuffers(2, b);
    }
    mergeSlots_.clear();
    if (identity_) glDeleteBuffers(1, &identity_);
    identity_ = 0;
    if (skyVao_) {
        glDeleteVertexArrays(1, &skyVao_);
        unsigned b[] = {skyVbo_, skyIbo_};
        glDeleteBuffers(2, b);
    }
    skyVao_ = skyVbo_ = skyIbo_ = 0;
    skyIndices_ = 0;
    for (unsigned p : {program_, sparkProgram_})
        if (p) glDeleteProgram(p);
    program_ = sparkProgram_ = sparkVao_ = sparkQuad_ = sparkBuffer_ = 0;
    sparkFailed_ = false;
}

bool WorldPass::SparkProgram() {
    // Linked when first needed rather than before the first frame, which
    // seldom has sparks.
    if (sparkProgram_ || sparkFailed_) return sparkProgram_ != 0;
    std::string error;
    sparkProgram_ = LinkProgram(shaders::kSparkVertex, shaders::kSparkFragment, error);
    if (!sparkProgram_) {
        sparkFailed_ = true;
        eng::Log::Error("no sparks: " + error);
        return false;
    }
    u_.sparkView = glGetUniformLocation(sparkProgram_, "uView");
    u_.sparkProj = glGetUniformLocation(sparkProgram_, "uProj");
    u_.sparkBend = glGetUniformLocation(sparkProgram_, "uBend");
    return true;
}

void WorldPass::Warm() {
    if (!SparkProgram()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBlendFunc(GL_ONE, GL_ONE);
    sparkStaging_.assign(sparkStaging_.size(), 0.0f);
    glUseProgram(sparkProgram_);
    glBindVertexArray(sparkVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sparkBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, kSparkFloats * 4, sparkStaging_.data());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

void WorldPass::Collect(eng::MeshRenderer& r) {
    eng::GameObject& o = r.gameObject();
    if (o.destroyPending()) return;
    if ((cullingMask_ & (1 << (o.layer & 31))) == 0) return;
    if (!r.mesh) return;
    GpuMesh* mesh = cache_->Resolve(r.mesh);
    if (!mesh) return;

    const eng::Transform& t = o.transform();
    const Vec3 p = t.position(), s = t.lossyScale();
    const eng::Quat q = t.rotation();
    const Vec3 cx = q.Rotate({1, 0, 0}) * s.x, cy = q.Rotate({0, 1, 0}) * s.y,
               cz = q.Rotate({0, 0, 1}) * s.z;
    // Cull by the bounding sphere, bent the way the shader bends it.
    const Vec3 wc = p + cx * mesh->center.x + cy * mesh->center.y + cz * mesh->center.z;
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    const float radius = mesh->radius * scale;
    const Vec3 d = wc - basis_.position;
    float vx = eng::Dot(d, basis_.right), vy = eng::Dot(d, basis_.up),
          vz = eng::Dot(d, basis_.forward);
    const eng::Material* mat = r.sharedMaterial.get();
    eng::Vec4 bend{};
    bool own = false;
    if (mat) {
        auto it = mat->vectors.find(std::string_view("_QOffset"));
        if (it != mat->vectors.end()) {
            bend = it->second;
            own = true;
        }
    }
    const eng::Vec4 b = own ? bend : sceneBend_;
    const float ahead = std::max(vz, 0.0f);
    vx += b.x * ahead * ahead;
    vy += b.y * ahead * ahead;
    const float side = std::sqrt(1 + tanX_ * tanX_), up = std::sqrt(1 + tanY_ * tanY_);
    if (vz + radius < 0.05f || vz - radius > cullFar_ ||
        (std::fabs(vx) - vz * tanX_) / side > radius ||
        (std::fabs(vy) - vz * tanY_) / up > radius) {
        ++stats_->culled;
        return;
    }
    if (instances_.size() == instances_.capacity()) return;  // the frame's budget

    eng::Color color = mat ? mat->color : eng::Color{};
    GpuTexture* tex = mat ? cache_->TextureFor(mat->mainTexture) : nullptr;
    Instance in{};
    in.mesh = mesh;
    in.texture = tex ? tex->id : cache_->whiteTexture();
    in.bend = bend;
    in.ownBend = own;
    in.transparent = color.a < 0.999f || (tex && tex->hasAlpha);
    in.depth = vz;
    const float rows[12] = {cx.x, cy.x, cz.x, p.x, cx.y, cy.y, cz.y, p.y, cx.z, cy.z, cz.z, p.z};
    std::memcpy(in.data, rows, sizeof rows);
    in.data[12] = color.r;
    in.data[13] = color.g;
    in.data[14] = color.b;
    in.data[15] = color.a;
    instances_.push_back(in);
    if (own && sceneBend_ == eng::Vec4{}) sceneBend_ = bend;
}

void WorldPass::Gather(eng::World& world, const eng::Camera& cam) {
    cullingMask_ = cam.cullingMask;

    // Materials without a bend of their own follow the track's, kept from the
    // last frame that showed one; the track is what sets it.
    const eng::Vec4 lastBend = sceneBend_;
    sceneBend_ = {};
    for (eng::Component* c : eng::SceneList::Of<eng::MeshRenderer>(world).Ordered())
        Collect(static_cast<eng::MeshRenderer&>(*c));
    if (sceneBend_ == eng::Vec4{}) sceneBend_ = lastBend;
    for (Instance& in : instances_)
        if (!in.ownBend) in.bend = sceneBend_;

    order_.resize(instances_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const Instance &x = instances_[a], &y = instances_[b];
        if (x.transparent != y.transparent) return y.transparent;
        if (x.transparent && x.depth != y.depth) return x.depth > y.depth;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.texture != y.texture) return x.texture < y.texture;
        if (x.bend.y != y.bend.y) return x.bend.y < y.bend.y;
        if (x.bend.x != y.bend.x) return x.bend.x < y.bend.x;
        return a < b;  // scene order: the later of two at one depth shows
    });
    staging_.resize(order_.size() * kInstanceFloats);
    for (size_t i = 0; i < order_.size(); ++i)
        std::memcpy(&staging_[i * kInstanceFloats], instances_[order_[i]].data,
                    sizeof(float) * kInstanceFloats);
}

void WorldPass::Draw(eng::World& world, const eng::Camera* cam, const CameraBasis& basis,
                     float tanX, float tanY, int width, int height, const Sky* sky,
                     FrameStats& stats) {
    stats_ = &stats;
    basis_ = basis;
    tanX_ = tanX;
    tanY_ = tanY;
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    // Without a camera the sky alone, through a plain lens.
    const float nearZ = cam ? std::max(cam->nearClipPlane, 0.05f) : 0.3f;
    const float farZ = cam ? std::max(cam->farClipPlane, nearZ + 1) : 1000.0f;
    const float fovY = cam ? cam->VerticalFov(aspect) : 2 * std::atan(tanY) / eng::kDeg2Rad;
    proj_ = Perspective(fovY, aspect, nearZ, farZ);
    view_ = ViewMatrix(basis_);
    const bool fog = eng::RenderSettings::fog;
    const float fogEnd = eng::RenderSettings::fogEndDistance;
    // What lies past the fog's end is the fog's colour: no need to draw it.
    cullFar_ = fog && fogEnd > 0 ? std::min(farZ, fogEnd + 10) : farZ;
    instances_.clear();
    order_.clear();
    if (cam) Gather(world, *cam);

    glUseProgram(program_);
    glUniformMatrix4fv(u_.view, 1, GL_FALSE, view_.m);
    glUniformMatrix4fv(u_.proj, 1, GL_FALSE, proj_.m);
    glUniform1i(u_.tex, 0);
    Vec3 light = Vec3{-0.35f, 0.8f, -0.45f};
    light = light / light.magnitude();
    glUniform3f(u_.lightDir, light.x, light.y, light.z);
    glUniform3f(u_.lightColor, 0.72f, 0.69f, 0.62f);
    const eng::Color amb = eng::RenderSettings::ambientLight;
    glUniform3f(u_.ambient, amb.r, amb.g, amb.b);
    const eng::Color fc = eng::RenderSettings::fogColor;
    glUniform3f(u_.fogColor, fc.r, fc.g, fc.b);
    fog_ = {eng::RenderSettings::fogStartDistance, fogEnd, fog ? 1.0f : 0.0f};
    glUniform3f(u_.fog, fog_.x, fog_.y, fog_.z);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed; the view flips it, so front faces wind clockwise.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    batchCount_ = 0;
    mergeCount_ = 0;
    DrawBatches(false);
    if (sky) DrawSky(*sky);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(true);

    if (cam) {
        // The sparks move on once a world frame, however often it is drawn.
        const int64_t frame = world.time().frameCount;
        const float dt =
            frame != sparkFrame_ ? std::min(world.time().deltaTime, kFrameDtMax) : 0.0f;
        sparkFrame_ = frame;
        sparks_.Update(world, dt);
        DrawSparks();
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void WorldPass::DrawBatches(bool transparent) {
    size_t i = 0;
    const size_t n = order_.size();
    while (i < n && instances_[order_[i]].transparent != transparent) ++i;
    groups_.clear();
    while (i < n) {
        const Instance& first = instances_[order_[i]];
        if (first.transparent != transparent) break;
        size_t j = i + 1;
        while (j < n) {
            const Instance& o = instances_[order_[j]];
            if (o.transparent != transparent || o.mesh != first.mesh ||
                o.texture != first.texture || !(o.bend == first.bend))
                break;
            ++j;
        }
        // See-through ones keep their far-to-near order, so only opaque ones merge.
        if (merge_ && !transparent && !first.mesh->vertices.empty() && j - i <= kMergeInstances)
            groups_.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), false});
        else
            DrawGroup(i, j);
        i = j;
    }
    if (!groups_.empty()) DrawMerged();
}

void WorldPass::DrawGroup(size_t i, size_t j) {
    const Instance& first = instances_[order_[i]];
    GpuMesh* m = first.mesh;
    glBindVertexArray(m->vao);
    // Each batch has a buffer of its own with its instances from the
    // start: the attribute layout never changes, so the driver keeps its
    // compiled vertex fetch (a moving offset made software GL rebuild it).
    if (batchCount_ == batchBuffers_.size()) {
        unsigned b = 0;
        glGenBuffers(1, &b);
        batchBuffers_.push_back(b);
    }
    glBindBuffer(GL_ARRAY_BUFFER, batchBuffers_[batchCount_++]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((j - i) * kInstanceFloats * 4),
                 &staging_[i * kInstanceFloats], GL_STREAM_DRAW);
    for (unsigned a = 0; a < 4; ++a)
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(a * 16)));
    glBindTexture(GL_TEXTURE_2D, first.texture);
    glUniform4f(u_.bend, first.bend.x, first.bend.y, first.bend.z, first.bend.w);
    const GLsizei count = static_cast<GLsizei>(j - i);
    glDrawElementsInstanced(GL_TRIANGLES, m->indexCount, GL_UNSIGNED_INT, nullptr, count);
    ++stats_->drawCalls;
    ++stats_->worldDraws;
    stats_->triangles += static_cast<int64_t>(m->indexCount / 3) * count;
    stats_->worldTriangles += static_cast<int64_t>(m->indexCount / 3) * count;
    stats_->objects += count;
}

void WorldPass::DrawMerged() {
    constexpr size_t kF = GpuMesh::kMergeFloats;
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].taken) continue;
        const Instance& key = instances_[order_[groups_[g].begin]];
        size_t members = 0;
        for (size_t h = g; h < groups_.size(); ++h) {
            const Instance& o = instances_[order_[groups_[h].begin]];
            if (!groups_[h].taken && o.texture == key.texture && o.bend == key.bend) ++members;
        }
        if (members == 1) {
            groups_[g].taken = true;
            DrawGroup(groups_[g].begin, groups_[g].end);
            continue;
        }
        mergeVertices_.clear();
        mergeIndices_.clear();
        int placed = 0;
        for (size_t h = g; h < groups_.size(); ++h) {
            Group& gr = groups_[h];
            const Instance& head = instances_[order_[gr.begin]];
            if (gr.taken || head.texture != key.texture || !(head.bend == key.bend)) continue;
            gr.taken = true;
            const GpuMesh& m = *head.mesh;
            const size_t count = m.vertices.size() / kF;
            for (uint32_t k = gr.begin; k < gr.end; ++k) {
                // The shader's placement and tint, done here once.
                const float* r = instances_[order_[k]].data;
                const uint32_t base = static_cast<uint32_t>(mergeVertices_.size() / kF);
                mergeVertices_.resize(mergeVertices_.size() + count * kF);
                float* out = &mergeVertices_[base * kF];
                for (size_t v = 0; v < count; ++v, out += kF) {
                    const float* in = &m.vertices[v * kF];
                    const float px = in[0], py = in[1], pz = in[2];
                    const float nx = in[3], ny = in[4], nz = in[5];
                    const float a = in[11];
                    out[0] = r[0] * px + r[1] * py + r[2] * pz + r[3];
                    out[1] = r[4] * px + r[5] * py + r[6] * pz + r[7];
                    out[2] = r[8] * px + r[9] * py + r[10] * pz + r[11];
                    out[3] = r[0] * nx + r[1] * ny + r[2] * nz;
                    out[4] = r[4] * nx + r[5] * ny + r[6] * nz;
                    out[5] = r[8] * nx + r[9] * ny + r[10] * nz;
                    out[6] = in[6];
                    out[7] = in[7];
                    // Vertex alpha: how much the material colour tints the vertex.
                    out[8] = in[8] * (1 + (r[12] - 1) * a);
                    out[9] = in[9] * (1 + (r[13] - 1) * a);
                    out[10] = in[10] * (1 + (r[14] - 1) * a);
                    out[11] = 1;
                }
                for (uint32_t idx : m.indices) mergeIndices_.push_back(base + idx);
                ++placed;
            }
        }
        if (mergeCount_ == mergeSlots_.size()) {
            MergeSlot slot;
            glGenBuffers(1, &slot.vbo);
            glGenBuffers(1, &slot.ibo);
            slot.vao = MergedVertexArray(slot.vbo, slot.ibo);
            mergeSlots_.push_back(slot);
        }
        const MergeSlot& slot = mergeSlots_[mergeCount_++];
        glBindVertexArray(slot.vao);
        glBindBuffer(GL_ARRAY_BUFFER, slot.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergeVertices_.size() * 4),
                     mergeVertices_.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mergeIndices_.size() * 4),
                     mergeIndices_.data(), GL_STREAM_DRAW);
        glBindTexture(GL_TEXTURE_2D, key.texture);
        glUniform4f(u_.bend, key.bend.x, key.bend.y, key.bend.z, key.bend.w);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mergeIndices_.size()),
                                GL_UNSIGNED_INT, nullptr, 1);
        ++stats_->drawCalls;
        ++stats_->worldDraws;
        stats_->triangles += static_cast<int64_t>(mergeIndices_.size() / 3);
        stats_->worldTriangles += static_cast<int64_t>(mergeIndices_.size() / 3);
        stats_->objects += placed;
    }
}

unsigned WorldPass::MergedVertexArray(unsigned vbo, unsigned ibo) const {
    constexpr size_t kF = GpuMesh::kMergeFloats;
    unsigned vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = static_cast<GLsizei>(kF * 4);
    const unsigned sizes[4] = {3, 3, 2, 4};
    size_t offset = 0;
    for (unsigned a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, static_cast<GLint>(sizes[a]), GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset));
        offset += sizes[a] * 4;
    }
    glBindBuffer(GL_ARRAY_BUFFER, identity_);
    for (unsigned a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(4 + a);
        glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, kInstanceFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(a * 16)));
        glVertexAttribDivisor(4 + a, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    return vao;
}

void WorldPass::DrawSky(const Sky& sky) {
    static_assert(eng::SkyMesh::kFloats == GpuMesh::kMergeFloats);
    if (!skyVao_) {
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyIbo_);
        skyVao_ = MergedVertexArray(skyVbo_, skyIbo_);
    }
    glBindVertexArray(skyVao_);
    if (skyIndices_ == 0 || !(sky.horizon == skyBuilt_.horizon) ||
        !(sky.zenith == skyBuilt_.zenith)) {
        const eng::SkyMesh m = eng::BuildSky(sky.horizon, sky.zenith);
        glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * 4),
                     m.vertices.data(), GL_STATIC_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                     m.indices.data(), GL_STATIC_DRAW);
        skyIndices_ = static_cast<int32_t>(m.indices.size());
        skyDome_ = m.domeIndices;
        skyClouds_ = m.clouds;
        skyBuilt_ = sky;
    }
    // Around the camera, turned with it but not moved, past every object:
    // the lens keeps x and y and puts the depth just short of the far end,
    // the dome behind the clouds.
    CameraBasis turned = basis_;
    turned.position = {};
    const Mat4 view = ViewMatrix(turned);
    Mat4 proj = proj_;
    // Depth -a + b/s at distance s ahead: 1 - 4e-7 at the dome, 1 - 4e-5 at
    // 0.4 of it, the edge of any view.
    constexpr float kB = -2.64e-5f, kA = kB - (1 - 4e-7f);
    proj.at(2, 0) = 0;
    proj.at(2, 1) = 0;
    proj.at(2, 2) = kA;
    proj.at(2, 3) = kB;
    glUniformMatrix4fv(u_.view, 1, GL_FALSE, view.m);
    glUniformMatrix4fv(u_.proj, 1, GL_FALSE, proj.m);
    glUniform4f(u_.bend, 0, 0, 0, 0);
    glUniform3f(u_.fog, 0, 0, 0);
    glUniform1f(u_.sky, 1);
    glBindTexture(GL_TEXTURE_2D, cache_->whiteTexture());
    glDisable(GL_CULL_FACE);
    // Only the clouds near the view, in as few draws as their runs in the
    // index list allow (a camera looking steeply up or down sees them all),
    // then the dome.
    const Vec3 f = basis_.forward;
    const bool all = std::fabs(f.y) > 0.6f;
    const float looking = std::atan2(f.x, f.z) / eng::kDeg2Rad;
    const float reach = std::atan(std::max(tanX_, tanY_)) / eng::kDeg2Rad + 10;
    uint32_t begin = skyDome_, end = skyDome_;
    auto flush = [&] {
        if (end == begin) return;
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(end - begin), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(begin) * 4), 1);
        ++stats_->drawCalls;
        ++stats_->skyDraws;
        stats_->triangles += (end - begin) / 3;
        stats_->skyTriangles += (end - begin) / 3;
    };
    for (const eng::SkyMesh::Cloud& c : skyClouds_) {
        const float off = std::fabs(std::remainder(c.bearing - looking, 360.0f));
        if (!all && off > c.halfSpan + reach) continue;
        if (c.firstIndex != end) {
            flush();
            begin = c.firstIndex;
        }
        end = c.firstIndex + c.indexCount;
    }
    flush();
    // The dome after the clouds, which hang nearer: it is not shaded where
    // they are.
    begin = 0;
    end = skyDome_;
    flush();
    glEnable(GL_CULL_FACE);
    glUniform1f(u_.sky, 0);
    glUniform3f(u_.fog, fog_.x, fog_.y, fog_.z);
    glUniformMatrix4fv(u_.view, 1, GL_FALSE, view_.m);
    glUniformMatrix4fv(u_.proj, 1, GL_FALSE, proj_.m);
}

void WorldPass::DrawSparks() {
    size_t n = 0;
    for (const eng::Spark& s : sparks_.sparks()) {
        const float fade = s.fade();
        float* f = &sparkStaging_[n++ * kSparkFloats];
        f[0] = s.position.x;
        f[1] = s.position.y;
        f[2] = s.position.z;
        f[3] = s.size * (0.5f + fade);
        f[4] = s.color.r;
        f[5] = s.color.g;
        f[6] = s.color.b;
        f[7] = s.color.a * fade;
    }
    if (n == 0 || !SparkProgram()) return;
    glUseProgram(sparkProgram_);
    glUniformMatrix4fv(u_.sparkView, 1, GL_FALSE, view_.m);
    glUniformMatrix4fv(u_.sparkProj, 1, GL_FALSE, proj_.m);
    glUniform4f(u_.sparkBend, sceneBend_.x, sceneBend_.y, sceneBend_.z, sceneBend_.w);
    glBindVertexArray(sparkVao_);
    glBindBuffer(GL_ARRAY_BUFFER, sparkBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * kSparkFloats * 4),
                    sparkStaging_.data());
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_CULL_FACE);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(n));
    ++stats_->drawCalls;
    ++stats_->sparkDraws;
    stats_->triangles += static_cast<int64_t>(n) * 2;
    stats_->sparkTriangles += static_cast<int64_t>(n) * 2;
}

}  // namespace sdl
