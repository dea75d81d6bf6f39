/*
 * Draws the 3D world into the current target: opaque meshes, the sky, see-through meshes, then
 * sparks. Gather turns the renderers in view into a sorted list of instances, which DrawBatches
 * cuts into runs that one draw can show; DrawMerged joins small opaque runs on the CPU and
 * DrawGroup sends the others instanced. Both take batches whose GL buffers outlive the frame, so
 * data that stayed the same is not sent again. Uniforms, placements and bindings are mirrored on
 * the CPU, so a GL call that goes round these mirrors upsets later draws. Init has to succeed
 * before Warm or Draw.
 */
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
// Three placement rows of four floats, then the colour: 12 + 4 = 16.
constexpr int kInstanceFloats = 16;
// Position and size, then the colour with its alpha.
constexpr int kSparkFloats = 8;
// Sizes both the GL buffer and the staging array. DrawSparks writes into them without a check of
// its own, so this must not fall below what the spark field can hold.
constexpr size_t kSparkRoom = eng::SparkField::kMaxSparks + 64;
constexpr float kFrameDtMax = 0.1f;
// Few enough instances of a small mesh that placing them on the CPU costs
// less than a draw call of their own.
constexpr size_t kMergeInstances = 4;
// Renderers in view that one frame draws at most; past that they are
// counted as dropped.
constexpr size_t kMaxInstances = 4096;
// Parts of one merged batch (the shader's uParts holds three rows each).
constexpr size_t kMaxParts = 60;
// Renderers whose placement is kept, past which the list starts afresh.
constexpr size_t kMaxPlaced = 16384;
}  // namespace

WorldPass::~WorldPass() {
    // Deletes GL objects, so their context must still be current when a pass that was set up is
    // destroyed.
    Release();
}

// Fails with `error` set when the world program does not link, before any buffer exists. The spark
// program is left to SparkProgram, so its failure does not fail this.
bool WorldPass::Init(GpuCache& cache, std::string& error) {
    cache_ = &cache;
    gl_ = &cache.gl();
    program_ = LinkProgram(shaders::kWorldVertex, shaders::kWorldFragment, error);
    if (!program_) return false;
    // A name the linked program does not use gives -1, and GL ignores values set there.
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
    u_.merged = loc(program_, "uMerged");
    u_.parts = loc(program_, "uParts");
    // What these lists hold was sent to an earlier program; a new one starts without those values,
    // so keeping them would make SetUniform skip sends that are needed.
    uniforms_.clear();
    sparkUniforms_.clear();
    uniforms_.reserve(16);
    sparkUniforms_.reserve(4);
    gl_->UseProgram(program_);
    // The sampler reads unit 0 for good; Look and DrawSky bind their textures there.
    glUniform1i(u_.tex, 0);

    // Sparks: a corner quad and their instances.
    const float quad[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &sparkVao_);
    gl_->BindVertexArray(sparkVao_);
    glGenBuffers(1, &sparkQuad_);
    gl_->BindArrayBuffer(sparkQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
    glGenBuffers(1, &sparkBuffer_);
    gl_->BindArrayBuffer(sparkBuffer_);
    // Only room is made here; the contents come from Warm and DrawSparks.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kSparkRoom * kSparkFloats * 4), nullptr,
                 GL_STREAM_DRAW);
    // Attribute 1 starts at byte 0 and attribute 2 at byte 16 of each 32-byte spark. The divisor
    // moves them on once an instance, while the corner in attribute 0 moves on each vertex.
    for (unsigned a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kSparkFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>((a - 1) * 16)));
        glVertexAttribDivisor(a, 1);
    }

    // The unit placement and white, bound by merged batches and the sky where a mesh batch has
    // instances of its own.
    const float identity[kInstanceFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1};
    glGenBuffers(1, &identity_);
    gl_->BindArrayBuffer(identity_);
    glBufferData(GL_ARRAY_BUFFER, sizeof identity, identity, GL_STATIC_DRAW);
    groups_.reserve(256);
    opaque_.reserve(256);
    members_.reserve(256);
    meshScratch_.reserve(256);
    rowScratch_.reserve(kMaxParts * 12);
    colorScratch_.reserve(kMaxParts * 4);
    // The new program's uParts holds nothing yet, so the first merged draw has to send its
    // placements.
    partsSent_.clear();
    partsSent_.reserve(kMaxParts * 12);
    slotRows_.reserve(kMaxParts * 12);
    slotOf_.reserve(kMaxParts);
    claimed_.reserve(kMaxParts);
    mergeVertices_.reserve(16384 * GpuMesh::kMergeFloats);
    mergeIndices_.reserve(65536);
    mergeShorts_.reserve(65536);
    batches_.reserve(256);
    batchOf_.reserve(256);
    frame_ = 0;

    instances_.reserve(kMaxInstances);
    // Renderers keep their old slot numbers after this, but Collect checks a slot's owner before
    // it uses one.
    placed_.clear();
    placed_.reserve(kMaxPlaced);
    order_.reserve(kMaxInstances);
    staging_.reserve(kMaxInstances * kInstanceFloats);
    // Resized, not just reserved, because the sparks are written into it by index.
    sparkStaging_.resize(kSparkRoom * kSparkFloats);
    return true;
}

// Does nothing when nothing was made, so it can be called again, as the destructor does after an
// explicit call. The meshes' own vertex and index buffers are not touched, since the batches only
// point at them.
void WorldPass::Release() {
    if (!program_ && !sparkProgram_ && !sparkVao_) return;
    unsigned buffers[] = {sparkQuad_, sparkBuffer_};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &sparkVao_);
    for (Batch& b : batches_) {
        glDeleteVertexArrays(1, &b.vao);
        // A batch for a mesh makes only `buffer`, a merged one only `vbo` and `ibo`;
        // glDeleteBuffers passes over names that are zero.
        unsigned own[] = {b.buffer, b.vbo, b.ibo};
        glDeleteBuffers(3, own);
    }
    batches_.clear();
    // It holds indices into batches_, so the two must be emptied together.
    batchOf_.clear();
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
    // Lets a later Init try the spark program again.
    sparkFailed_ = false;
    uniforms_.clear();
    sparkUniforms_.clear();
    partsSent_.clear();
    // GL may hand out a deleted name again, and a binding remembered from before would then pass
    // for the new object's.
    if (gl_) gl_->Forget();
}

// Sends a uniform only when its value differs from the one last sent. The program that `held`
// belongs to must be in use, since glUniform writes to the current program and locations mean
// nothing in another.
void WorldPass::SetUniform(std::vector<UniformValue>& held, int location, const float* v,
                           int floats) {
    UniformValue* u = nullptr;
    for (UniformValue& h : held)
        if (h.location == location) u = &h;
    const size_t bytes = sizeof(float) * static_cast<size_t>(floats);
    // Compared byte for byte: 0 and -0 count as different, which costs only a needless send.
    if (u && u->floats == floats && std::memcmp(u->v, v, bytes) == 0) return;
    if (!u) {
        held.push_back({location, floats, {}});
        // Taken after the push, which may have moved the list.
        u = &held.back();
    }
    u->floats = floats;
    std::memcpy(u->v, v, bytes);
    switch (floats) {
        case 1:
            glUniform1f(location, v[0]);
            break;
        case 3:
            glUniform3f(location, v[0], v[1], v[2]);
            break;
        case 4:
            glUniform4f(location, v[0], v[1], v[2], v[3]);
            break;
        // Every other count is taken for a 4x4 matrix in column order, so `v` must then hold 16
        // floats. A uniform of two floats would need a case of its own.
        default:
            glUniformMatrix4fv(location, 1, GL_FALSE, v);
            break;
    }
}

// Tells whether sparks can be drawn. A failed link is remembered, so the error is logged once and
// later frames go without sparks instead of linking again.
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

// Draws one spark made of zeros with the blend, depth and cull states that real sparks use, so the
// program is linked and run before the first of them appears.
void WorldPass::Warm() {
    if (!SparkProgram()) return;
    GlState& gl = *gl_;
    gl.Switch(GlState::kDepthTest, true);
    gl.DepthFunc(GL_LEQUAL);
    gl.Switch(GlState::kCullFace, false);
    gl.Switch(GlState::kBlend, true);
    gl.DepthMask(false);
    gl.BlendFunc(GL_ONE, GL_ONE);
    // Keeps the array's size, which DrawSparks relies on.
    sparkStaging_.assign(sparkStaging_.size(), 0.0f);
    gl.UseProgram(sparkProgram_);
    gl.BindVertexArray(sparkVao_);
    gl.BindArrayBuffer(sparkBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, kSparkFloats * 4, sparkStaging_.data());
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    // Clearing the depth buffer obeys this mask, so leaving it off would keep old depths in the
    // next frame.
    gl.DepthMask(true);
    gl.Switch(GlState::kDepthTest, false);
}

// Tests a sphere, given in view axes, against the near and far limits and the four sides. The
// result is a negated list of reasons to reject, so a NaN position meets none of them and counts
// as in view.
bool WorldPass::InView(float vx, float vy, float vz, float radius, const eng::Vec4& bend) const {
    // The sphere's centre in the view, bent the way the shader bends it.
    const float ahead = std::max(vz, 0.0f);
    // The shift grows with the square of the depth: a bend of 0.001 moves a point 50 ahead by 2.5.
    // Behind the camera nothing is shifted.
    vx += bend.x * ahead * ahead;
    vy += bend.y * ahead * ahead;
    // These turn an overshoot measured across the view into the distance from the slanted side
    // plane. With tanX_ 1, a centre at x 12 and depth 10 overshoots by 2 and lies 2 / 1.414 = 1.41
    // outside, so a radius of 1.5 still shows and a radius of 1 does not.
    const float side = std::sqrt(1 + tanX_ * tanX_), up = std::sqrt(1 + tanY_ * tanY_);
    return !(vz + radius < 0.05f || vz - radius > cullFar_ ||
             (std::fabs(vx) - vz * tanX_) / side > radius ||
             (std::fabs(vy) - vz * tanY_) / up > radius);
}

// Turns one renderer into at most one instance, in the order scene, mask, mesh, view, room. It
// reads the lens and camera fields that Draw sets and adds to instances_, which Gather sorts
// later.
void WorldPass::Collect(eng::MeshRenderer& r) {
    eng::GameObject& o = r.gameObject();
    if (o.destroyPending()) return;
    // The layer is cut to 0..31 so that the shift stays within the mask's bits.
    if ((cullingMask_ & (1 << (o.layer & 31))) == 0) return;
    if (!r.mesh) return;
    GpuMesh* mesh = cache_->Resolve(r.mesh);
    if (!mesh) return;

    // What the transform gives is worked out again only when it moved (or
    // the mesh changed): its placement rows and bounding sphere.
    const eng::Transform& t = o.transform();
    const uint64_t serial = t.placementSerial();
    // The slot a renderer carries is only a hint: the list may have been emptied since, and the
    // slot may be another's. The owner has to match, or the renderer gets a new slot at the end.
    if (r.backendSlot >= placed_.size() || placed_[r.backendSlot].owner != &r) {
        if (placed_.size() >= kMaxPlaced) {
            // Slots of renderers long gone: start afresh.
            placed_.clear();
        }
        r.backendSlot = static_cast<uint32_t>(placed_.size());
        placed_.push_back({&r, nullptr, 0, {}, {}, 0});
    }
    Placed& pl = placed_[r.backendSlot];
    // A new slot has a null mesh, so it is worked out on its first visit whatever the serial says.
    if (pl.serial != serial || pl.mesh != mesh) {
        // The rotated axes, each stretched by its scale, become the columns of the rows, with the
        // position last in each row. Unrotated at (2, 0, 0) with scale 3 the rows are 3 0 0 2, 0 3
        // 0 0 and 0 0 3 0.
        const Vec3 p = t.position(), s = t.lossyScale();
        const eng::Quat q = t.rotation();
        const Vec3 cx = q.Rotate({1, 0, 0}) * s.x, cy = q.Rotate({0, 1, 0}) * s.y,
                   cz = q.Rotate({0, 0, 1}) * s.z;
        const float rows[12] = {cx.x, cy.x, cz.x, p.x,  cx.y, cy.y,
                                cz.y, p.y,  cx.z, cy.z, cz.z, p.z};
        std::memcpy(pl.rows, rows, sizeof rows);
        pl.center = p + cx * mesh->center.x + cy * mesh->center.y + cz * mesh->center.z;
        // The largest stretch of the three, without its sign, keeps the whole mesh inside: radius
        // 2 with scale (1, -3, 1) gives 6.
        pl.radius = mesh->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
        pl.serial = serial;
        pl.mesh = mesh;
        ++stats_->placed;
    }
    // Cull by the bounding sphere, bent the way the shader bends it.
    const float radius = pl.radius;
    // The centre relative to the camera, then measured along the camera's own axes, as InView
    // expects.
    const Vec3 d = pl.center - basis_.position;
    float vx = eng::Dot(d, basis_.right), vy = eng::Dot(d, basis_.up),
          vz = eng::Dot(d, basis_.forward);
    const eng::Material* mat = r.sharedMaterial.get();
    const bool own = mat && mat->hasBend;
    const eng::Vec4 bend = own ? mat->bend : eng::Vec4{};
    const eng::Vec4 b = own ? bend : sceneBend_;
    if (!InView(vx, vy, vz, radius, b)) {
        ++stats_->culled;
        return;
    }
    // A long mesh: the runs of its triangles from the first that reaches
    // ahead of the camera to the last that starts before the far end (the
    // bend moves nothing along the view, so depth alone tells).
    uint32_t first = 0, count = static_cast<uint32_t>(mesh->indexCount);
    if (!mesh->chunks.empty()) {
        const float* rows = pl.rows;
        const Vec3 f = basis_.forward;
        // The view's forward axis in the mesh's frame (through the rows),
        // and the depth of the mesh's origin.
        const Vec3 fm{rows[0] * f.x + rows[4] * f.y + rows[8] * f.z,
                      rows[1] * f.x + rows[5] * f.y + rows[9] * f.z,
                      rows[2] * f.x + rows[6] * f.y + rows[10] * f.z};
        const Vec3 origin{rows[3], rows[7], rows[11]};
        const float depth0 = eng::Dot(origin - basis_.position, f);
        // First and last chunk in depth range, -1 while none was found.
        int lo = -1, hi = -1;
        for (size_t k = 0; k < mesh->chunks.size(); ++k) {
            const GpuMesh::Chunk& c = mesh->chunks[k];
            // The rows include the scale, so `fm` need not have length 1, and the depths come out
            // in world units.
            const float mid = depth0 + eng::Dot(c.center, fm);
            // How far the chunk's box stretches along the view to either side of its middle. With
            // `fm` (0, 0, 1) and half sizes (5, 1, 10) it is 10, so a middle at depth 8 covers -2
            // to 18 and is kept.
            const float reach = std::fabs(fm.x) * c.half.x + std::fabs(fm.y) * c.half.y +
                                std::fabs(fm.z) * c.half.z;
            if (mid + reach < 0.05f || mid - reach > cullFar_) continue;
            // A draw takes one unbroken run of indices, so chunks between the first and the last
            // that are themselves out of range are drawn too.
            if (lo < 0) lo = static_cast<int>(k);
            hi = static_cast<int>(k);
        }
        if (lo < 0) {
            ++stats_->culled;
            return;
        }
        first = mesh->chunks[static_cast<size_t>(lo)].firstIndex;
        const GpuMesh::Chunk& last = mesh->chunks[static_cast<size_t>(hi)];
        // Relies on the chunks lying in index order. With 300 indices each, chunks 2 to 4 give
        // first 600 and count 1200 + 300 - 600 = 900.
        count = last.firstIndex + last.indexCount - first;
    }
    // Checked after culling, so only renderers in view use up the room; past it the ones later in
    // scene order are left out.
    if (instances_.size() == kMaxInstances) {
        ++stats_->dropped;
        return;
    }

    eng::Color color = mat ? mat->color : eng::Color{};
    GpuTexture* tex = mat ? cache_->TextureFor(mat->mainTexture) : nullptr;
    Instance in{};
    in.mesh = mesh;
    // Without a texture the white one is bound, so the sampler never reads what an earlier draw
    // left there.
    in.texture = tex ? tex->id : cache_->whiteTexture();
    in.bend = bend;
    in.ownBend = own;
    // An alpha a hair under 1 from rounding still counts as opaque, which keeps the mesh in the
    // half that is merged and writes depth.
    in.transparent = color.a < 0.999f || (tex && tex->hasAlpha);
    // The depth of the sphere's centre, by which see-through instances are sorted and opaque runs
    // ordered.
    in.depth = vz;
    in.first = first;
    in.count = count;
    std::memcpy(in.data, pl.rows, sizeof pl.rows);
    in.data[12] = color.r;
    in.data[13] = color.g;
    in.data[14] = color.b;
    in.data[15] = color.a;
    instances_.push_back(in);
    // The first instance kept, in scene order, whose own bend is not zero sets the scene's bend.
    if (own && sceneBend_ == eng::Vec4{}) sceneBend_ = bend;
}

// Fills instances_, order_ and staging_ for one camera. Draw must have emptied the instances and
// set the basis, lens and far limit before this.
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

    // Indices are sorted rather than the instances themselves. Opaque ones come first, grouped so
    // that equal ones lie side by side: meshes A, B, A become A, A, B, which is two runs instead
    // of three. See-through ones go far to near before anything else counts.
    order_.resize(instances_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
        const Instance &x = instances_[a], &y = instances_[b];
        if (x.transparent != y.transparent) return y.transparent;
        if (x.transparent && x.depth != y.depth) return x.depth > y.depth;
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.first != y.first) return x.first < y.first;
        if (x.count != y.count) return x.count < y.count;
        if (x.texture != y.texture) return x.texture < y.texture;
        // Only two parts of the bend are ordered. DrawBatches compares all four, so a difference
        // in the others at worst splits a run.
        if (x.bend.y != y.bend.y) return x.bend.y < y.bend.y;
        if (x.bend.x != y.bend.x) return x.bend.x < y.bend.x;
        return a < b;  // scene order: the later of two at one depth shows
    });
    // Laid out in sorted order, so the instances of a run form one block that DrawGroup can
    // compare and send whole.
    staging_.resize(order_.size() * kInstanceFloats);
    for (size_t i = 0; i < order_.size(); ++i)
        std::memcpy(&staging_[i * kInstanceFloats], instances_[order_[i]].data,
                    sizeof(float) * kInstanceFloats);
}

// Collect, InView and the draw methods read the fields set at the top, so these come before
// Gather. With a null camera no mesh or spark is drawn, and with a null sky none is painted.
void WorldPass::Draw(eng::World& world, const eng::Camera* cam, const CameraBasis& basis,
                     float tanX, float tanY, int width, int height, const Sky* sky,
                     FrameStats& stats) {
    stats_ = &stats;
    basis_ = basis;
    tanX_ = tanX;
    tanY_ = tanY;
    // A target without height gets a square aspect rather than a division by zero.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    // Without a camera the sky alone, through a plain lens.
    const float nearZ = cam ? std::max(cam->nearClipPlane, 0.05f) : 0.3f;
    // Kept at least 1 past the near plane, so the projection's depth range is never empty: near
    // and far both at 0.3 give a far of 1.3.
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

    // A new number frees every batch for use again, since BatchFor hands each out once per number.
    ++frame_;
    GlState& gl = *gl_;
    // Has to come before the uniforms below, which go to whichever program is in use.
    gl.UseProgram(program_);
    SetUniform(uniforms_, u_.view, view_.m, 16);
    SetUniform(uniforms_, u_.proj, proj_.m, 16);
    Vec3 light = Vec3{-0.35f, 0.8f, -0.45f};
    light = light / light.magnitude();
    const float lightDir[3] = {light.x, light.y, light.z}, lightColor[3] = {0.72f, 0.69f, 0.62f};
    SetUniform(uniforms_, u_.lightDir, lightDir, 3);
    SetUniform(uniforms_, u_.lightColor, lightColor, 3);
    const eng::Color amb = eng::RenderSettings::ambientLight;
    const float ambient[3] = {amb.r, amb.g, amb.b};
    SetUniform(uniforms_, u_.ambient, ambient, 3);
    const eng::Color fc = eng::RenderSettings::fogColor;
    const float fogColor[3] = {fc.r, fc.g, fc.b};
    SetUniform(uniforms_, u_.fogColor, fogColor, 3);
    const float fogRamp[3] = {eng::RenderSettings::fogStartDistance, fogEnd, fog ? 1.0f : 0.0f};
    SetUniform(uniforms_, u_.fog, fogRamp, 3);
    const float notSky = 0;
    SetUniform(uniforms_, u_.sky, &notSky, 1);

    gl.Switch(GlState::kBlend, false);
    gl.Switch(GlState::kDepthTest, true);
    gl.DepthFunc(GL_LEQUAL);
    gl.Switch(GlState::kCullFace, true);
    gl.CullFace(GL_BACK);
    // The world is left-handed; the view flips it, so front faces wind clockwise.
    gl.FrontFace(GL_CW);
    DrawBatches(false);
    // After the opaque meshes, so the depth test skips the sky they cover, and before the
    // see-through ones, which blend over it.
    if (sky) DrawSky(*sky);
    gl.Switch(GlState::kBlend, true);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through meshes and sparks are still hidden by opaque ones but leave no depth, so they do
    // not cut holes in one another.
    gl.DepthMask(false);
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
    // Put back because clearing the depth buffer does nothing while writes are off.
    gl.DepthMask(true);
}

// Draws one half of the sorted list, either the opaque or the see-through instances. A run ends
// where the mesh, index range, texture or bend changes, as one instanced draw cannot vary these.
// Opaque runs of at most kMergeInstances, whose mesh keeps its vertices on the CPU, are set aside
// for DrawMerged.
void WorldPass::DrawBatches(bool transparent) {
    size_t i = 0;
    const size_t n = order_.size();
    while (i < n && instances_[order_[i]].transparent != transparent) ++i;
    groups_.clear();
    opaque_.clear();
    while (i < n) {
        const Instance& first = instances_[order_[i]];
        if (first.transparent != transparent) break;
        size_t j = i + 1;
        // Opaque instances are not sorted by depth, so the whole run has to be searched for its
        // nearest.
        float nearest = first.depth;
        while (j < n) {
            const Instance& o = instances_[order_[j]];
            if (o.transparent != transparent || o.mesh != first.mesh || o.first != first.first ||
                o.count != first.count || o.texture != first.texture || !(o.bend == first.bend))
                break;
            nearest = std::min(nearest, o.depth);
            ++j;
        }
        // See-through ones keep their far-to-near order, so only opaque ones merge.
        if (transparent)
            DrawGroup(i, j);
        else if (merge_ && !first.mesh->vertices.empty() && j - i <= kMergeInstances)
            groups_.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), false});
        else
            opaque_.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), nearest});
        i = j;
    }
    if (transparent) return;
    // Opaque ones near to far, the merged figures (near the camera) first:
    // what stands in front is drawn before what it hides, whose pixels the
    // depth test then skips.
    if (!groups_.empty()) DrawMerged();
    // std::sort does not keep the order of equals, so the position in the list settles ties and
    // the order stays the same from frame to frame.
    std::sort(opaque_.begin(), opaque_.end(), [](const Opaque& a, const Opaque& b) {
        return a.nearest != b.nearest ? a.nearest < b.nearest : a.begin < b.begin;
    });
    for (const Opaque& o : opaque_) DrawGroup(o.begin, o.end);
}

// Finds a batch for this mesh and texture that the current frame has not used, or makes one; a
// null mesh asks for a merged batch. Two runs that differ only in bend take nth 0 and nth 1, and
// when the next frame asks in the same order each gets its old buffers back. The reference holds
// until the next call, which may grow batches_.
WorldPass::Batch& WorldPass::BatchFor(const GpuMesh* mesh, unsigned texture) {
    BatchKey key{mesh, texture, 0};
    for (;; ++key.nth) {
        auto it = batchOf_.find(key);
        if (it == batchOf_.end()) break;
        Batch& b = batches_[it->second];
        if (b.frame != frame_) {
            b.frame = frame_;
            return b;
        }
    }
    // An index, not a pointer, because the list moves when it grows.
    batchOf_.emplace(key, static_cast<uint32_t>(batches_.size()));
    Batch& b = batches_.emplace_back();
    b.frame = frame_;
    GlState& gl = *gl_;
    glGenVertexArrays(1, &b.vao);
    gl.BindVertexArray(b.vao);
    if (mesh) {
        // The mesh's vertices and indices, and instances of the batch's own.
        glGenBuffers(1, &b.buffer);
        PointVertexAttributes(gl, mesh->vbo);
        PointInstanceAttributes(gl, b.buffer);
        // The vertex array records the index buffer bound while it is bound itself, so drawing
        // needs only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->ibo);
    } else {
        // Merged: vertices placed in the world, one white instance.
        glGenBuffers(1, &b.vbo);
        glGenBuffers(1, &b.ibo);
        PointVertexAttributes(gl, b.vbo);
        // Shared by all merged batches and the sky, which is why Release deletes it apart from the
        // batches.
        PointInstanceAttributes(gl, identity_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.ibo);
    }
    return b;
}

// Sets what may differ from batch to batch. The merged flag is given each time, since an earlier
// batch may have left it the other way; the world program must be in use.
void WorldPass::Look(unsigned texture, const eng::Vec4& bend, bool merged) {
    gl_->BindTexture(0, texture);
    const float v[4] = {bend.x, bend.y, bend.z, bend.w};
    SetUniform(uniforms_, u_.bend, v, 4);
    const float m = merged ? 1.0f : 0.0f;
    SetUniform(uniforms_, u_.merged, &m, 1);
}

// Draws positions i up to but not including j of the sorted list, which must share mesh, index
// range, texture and bend: only the first one's are read.
void WorldPass::DrawGroup(size_t i, size_t j) {
    const Instance& first = instances_[order_[i]];
    GpuMesh* m = first.mesh;
    Batch& b = BatchFor(m, first.texture);
    gl_->BindVertexArray(b.vao);
    // Each batch has a buffer of its own with its instances from the start:
    // the attribute layout never changes, so the driver keeps its compiled
    // vertex fetch (a moving offset made software GL rebuild it), and
    // instances that stood still are not sent again.
    const float* rows = &staging_[i * kInstanceFloats];
    const size_t floats = (j - i) * kInstanceFloats;
    if (b.sent.size() != floats || std::memcmp(b.sent.data(), rows, floats * 4) != 0) {
        // Kept as the copy to compare with next time, so it has to change together with the
        // buffer.
        b.sent.assign(rows, rows + floats);
        gl_->BindArrayBuffer(b.buffer);
        // A whole new store, since the run may be longer than the last one this batch held.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * 4), rows, GL_DYNAMIC_DRAW);
        cache_->Sent(floats * 4);
    }
    Look(first.texture, first.bend, false);
    const GLsizei count = static_cast<GLsizei>(j - i);
    // GL wants the start of the range in bytes: index 600 lies at 1200 with two-byte indices and
    // at 2400 with four-byte ones.
    const size_t indexSize = m->indexType == GL_UNSIGNED_SHORT ? 2 : 4;
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(first.count), m->indexType,
        reinterpret_cast<void*>(static_cast<uintptr_t>(first.first) * indexSize), count);
    ++stats_->drawCalls;
    ++stats_->worldDraws;
    stats_->triangles += static_cast<int64_t>(first.count / 3) * count;
    stats_->worldTriangles += static_cast<int64_t>(first.count / 3) * count;
    stats_->objects += count;
}

// Joins the small runs that share texture and bend into batches of at most kMaxParts parts, each
// drawn with one call. Vertices stay in the mesh's own frame with the tint worked in and a slot
// number added; the placements go apart as uniforms, so a part that only moves costs no vertices.
void WorldPass::DrawMerged() {
    constexpr size_t kF = GpuMesh::kMergeFloats;
    for (size_t g = 0; g < groups_.size(); ++g) {
        if (groups_[g].taken) continue;
        const Instance& key = instances_[order_[groups_[g].begin]];
        members_.clear();
        meshScratch_.clear();
        colorScratch_.clear();
        rowScratch_.clear();
        size_t vertices = 0;
        // Starts at the group itself, which always fits an empty batch, so every round of the
        // outer loop takes at least one group.
        for (size_t h = g; h < groups_.size(); ++h) {
            Group& gr = groups_[h];
            const Instance& head = instances_[order_[gr.begin]];
            if (gr.taken || head.texture != key.texture || !(head.bend == key.bend)) continue;
            // The group that does not fit stays untaken, and a later round of the outer loop picks
            // it up.
            if (meshScratch_.size() + (gr.end - gr.begin) > kMaxParts) break;
            gr.taken = true;
            members_.push_back(static_cast<uint32_t>(h));
            for (uint32_t k = gr.begin; k < gr.end; ++k) {
                meshScratch_.push_back(head.mesh);
                const float* r = instances_[order_[k]].data;
                // The first 12 floats are the placement, which may change every frame; the 4 after
                // them are the colour, which ends up in the vertices.
                rowScratch_.insert(rowScratch_.end(), r, r + 12);
                colorScratch_.insert(colorScratch_.end(), r + 12, r + 16);
                vertices += head.mesh->vertices.size() / kF;
            }
        }
        // A group alone saves no draw call by merging, so it goes out instanced.
        if (members_.size() == 1) {
            DrawGroup(groups_[g].begin, groups_[g].end);
            continue;
        }
        Batch& b = BatchFor(nullptr, key.texture);
        // Each part takes the slot of a part of its mesh and colour that the
        // batch already holds; parts gone leave their slots empty (placed
        // nowhere), new ones are added at the end: a part coming into view
        // sends its own vertices, not the whole batch's.
        const size_t parts = meshScratch_.size();
        // -1 marks a part that has no slot yet.
        slotOf_.assign(parts, -1);
        claimed_.assign(b.builtMeshes.size(), 0);
        size_t added = 0, addedVertices = 0, addedIndices = 0;
        for (size_t part = 0; part < parts; ++part) {
            for (size_t k = 0; k < b.builtMeshes.size(); ++k)
                if (!claimed_[k] && b.builtMeshes[k] == meshScratch_[part] &&
                    std::memcmp(&b.builtColors[k * 4], &colorScratch_[part * 4], 16) == 0) {
                    // Each slot serves one part, so two equal parts get two slots and keep their
                    // own placements. The colour has to match as well, because it is already in
                    // the slot's vertices.
                    claimed_[k] = 1;
                    slotOf_[part] = static_cast<int>(k);
                    break;
                }
            if (slotOf_[part] < 0) {
                ++added;
                addedVertices += meshScratch_[part]->vertices.size() / kF;
                addedIndices += meshScratch_[part]->indices.size();
            }
        }
        // Slots that would show nothing once the new parts are in. With 10 held and 8 parts, 6 of
        // them matched, 2 are added and 10 + 2 - 8 = 4 stay empty.
        const size_t empty = b.builtMeshes.size() + added - parts;
        // Starts the batch afresh when it is new, would pass the slots uParts has, lacks vertex
        // room, or is too hollow. For 8 parts 6 empty slots are still borne (12 > 12 fails), while
        // 7 are not (14 > 12).
        const bool rebuild = b.builtMeshes.empty() || b.builtMeshes.size() + added > kMaxParts ||
                             empty * 2 > parts + 4 || b.vertexCount + addedVertices > b.vertexRoom;
        if (rebuild) {
            b.builtMeshes.clear();
            b.builtColors.clear();
            b.vertexCount = 0;
            b.indexCount = 0;
            // Slots matched above are gone with the old contents, so every part counts as new and
            // is numbered from 0.
            for (size_t part = 0; part < parts; ++part) slotOf_[part] = -1;
            added = parts;
            addedVertices = vertices;
        }
        // When every part found its slot the buffers stay as they are, and only the placements may
        // need sending.
        if (added > 0) {
            // The new parts' vertices, tinted, each naming its slot.
            mergeVertices_.clear();
            mergeIndices_.clear();
            for (size_t part = 0; part < parts; ++part) {
                if (slotOf_[part] >= 0) continue;
                // The slot is the part's place in builtMeshes, in builtColors and in the rows sent
                // to uParts, so the three must stay in step.
                slotOf_[part] = static_cast<int>(b.builtMeshes.size());
                b.builtMeshes.push_back(meshScratch_[part]);
                b.builtColors.insert(b.builtColors.end(), &colorScratch_[part * 4],
                                     &colorScratch_[part * 4] + 4);
                const GpuMesh& m = *meshScratch_[part];
                const float* c = &colorScratch_[part * 4];
                // Where this part's vertices start in the buffer, counted before they are
                // appended: with 1000 in the buffer and 200 gathered so far, the mesh's index 5
                // becomes 1205.
                const uint32_t base =
                    static_cast<uint32_t>(b.vertexCount + mergeVertices_.size() / kF);
                const size_t at = mergeVertices_.size();
                mergeVertices_.insert(mergeVertices_.end(), m.vertices.begin(), m.vertices.end());
                float* out = &mergeVertices_[at];
                const size_t count = m.vertices.size() / kF;
                for (size_t v = 0; v < count; ++v, out += kF) {
                    // Vertex alpha: how much the material colour tints the vertex.
                    const float a = out[11];
                    // At alpha 1 the vertex takes the full material colour, at 0 none of it: a red
                    // of 0.5 multiplies by 0.5 at alpha 1, by 0.75 at alpha 0.5 and by 1 at alpha
                    // 0.
                    out[8] *= 1 + (c[0] - 1) * a;
                    out[9] *= 1 + (c[1] - 1) * a;
                    out[10] *= 1 + (c[2] - 1) * a;
                    // The slot number takes the alpha's place, so the alpha has to be read before
                    // this.
                    out[11] = static_cast<float>(slotOf_[part]);
                }
                for (uint32_t idx : m.indices) mergeIndices_.push_back(base + idx);
            }
            // Bound first because the index uploads below go to the index buffer of the bound
            // vertex array.
            gl_->BindVertexArray(b.vao);
            gl_->BindArrayBuffer(b.vbo);
            const size_t vertexBytes = mergeVertices_.size() * 4;
            if (rebuild) {
                // Room for parts to come: what it holds and half as much again.
                b.vertexRoom = std::max<size_t>(addedVertices + addedVertices / 2, 16384);
                b.indexRoom =
                    std::max<size_t>(mergeIndices_.size() + mergeIndices_.size() / 2, 49152);
                // Chosen by the room, not by what is in use, so vertices added later still fit the
                // type: 65536 vertices have 65535 as their highest index.
                b.indexType = b.vertexRoom <= 65536 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
                glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.vertexRoom * kF * 4),
                             nullptr, GL_DYNAMIC_DRAW);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                             static_cast<GLsizeiptr>(b.indexRoom *
                                                     (b.indexType == GL_UNSIGNED_SHORT ? 2 : 4)),
                             nullptr, GL_DYNAMIC_DRAW);
            }
            // Appends behind what the batch holds; after a rebuild the count is 0, so it writes
            // from the start.
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(b.vertexCount * kF * 4),
                            static_cast<GLsizeiptr>(vertexBytes), mergeVertices_.data());
            size_t indexBytes;
            if (b.indexType == GL_UNSIGNED_SHORT) {
                mergeShorts_.assign(mergeIndices_.begin(), mergeIndices_.end());
                indexBytes = mergeShorts_.size() * 2;
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                                static_cast<GLintptr>(static_cast<size_t>(b.indexCount) * 2),
                                static_cast<GLsizeiptr>(indexBytes), mergeShorts_.data());
            } else {
                indexBytes = mergeIndices_.size() * 4;
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER,
                                static_cast<GLintptr>(static_cast<size_t>(b.indexCount) * 4),
                                static_cast<GLsizeiptr>(indexBytes), mergeIndices_.data());
            }
            cache_->Sent(vertexBytes + indexBytes);
            // Raised only now, because the uploads above use the old counts as their offsets.
            b.vertexCount += mergeVertices_.size() / kF;
            b.indexCount += static_cast<int32_t>(mergeIndices_.size());
        }
        // The placements by slot; an empty slot's part is placed nowhere (its
        // triangles shrink to a point and show nothing).
        slotRows_.assign(b.builtMeshes.size() * 12, 0.0f);
        // Counts the triangles of real parts only; those of empty slots are still sent through the
        // draw but not shown.
        int64_t drawn = 0;
        for (size_t part = 0; part < parts; ++part) {
            std::memcpy(&slotRows_[static_cast<size_t>(slotOf_[part]) * 12],
                        &rowScratch_[part * 12], 12 * sizeof(float));
            drawn += meshScratch_[part]->indexCount / 3;
        }
        gl_->BindVertexArray(b.vao);
        Look(key.texture, key.bend, true);
        // The placements, unless the last merged draw had the very same.
        const size_t floats = slotRows_.size();
        if (partsSent_.size() != floats ||
            std::memcmp(partsSent_.data(), slotRows_.data(), floats * 4) != 0) {
            // uParts belongs to the program and not to the batch, so this copy covers all merged
            // batches together.
            partsSent_ = slotRows_;
            // Counted in vectors of four, three to a slot: 20 slots make 240 floats and 60
            // vectors.
            glUniform4fv(u_.parts, static_cast<GLsizei>(floats / 4), slotRows_.data());
        }
        glDrawElementsInstanced(GL_TRIANGLES, b.indexCount, b.indexType, nullptr, 1);
        ++stats_->drawCalls;
        ++stats_->worldDraws;
        stats_->triangles += drawn;
        stats_->worldTriangles += drawn;
        stats_->objects += static_cast<int>(parts);
    }
}

// Builds the sky mesh when it is first needed or its colours change, then draws clouds and dome
// through a view and projection of their own. It puts back the uniforms and culling it changes,
// since the see-through meshes that follow do not set them.
void WorldPass::DrawSky(const Sky& sky) {
    // The sky reuses the meshes' vertex attributes, so the two layouts have to agree.
    static_assert(eng::SkyMesh::kFloats == GpuMesh::kMergeFloats);
    GlState& gl = *gl_;
    if (!skyVao_) {
        glGenBuffers(1, &skyVbo_);
        glGenBuffers(1, &skyIbo_);
        glGenVertexArrays(1, &skyVao_);
        gl.BindVertexArray(skyVao_);
        PointVertexAttributes(gl, skyVbo_);
        PointInstanceAttributes(gl, identity_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    }
    gl.BindVertexArray(skyVao_);
    // A count of 0 means that nothing was built since Init or Release. The vertex array is bound
    // by now, which the index uploads below need.
    if (skyIndices_ == 0 || !(sky.horizon == skyBuilt_.horizon) ||
        !(sky.zenith == skyBuilt_.zenith)) {
        const eng::SkyMesh m = eng::BuildSky(sky.horizon, sky.zenith);
        gl.BindArrayBuffer(skyVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * 4),
                     m.vertices.data(), GL_STATIC_DRAW);
        static_assert(sizeof(skyShorts_[0]) == 2);
        // The highest index is one less than the vertex count, so 65536 vertices still fit two
        // bytes.
        if (m.vertexCount() <= 65536) {
            skyShorts_.assign(m.indices.begin(), m.indices.end());
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(skyShorts_.size() * 2),
                         skyShorts_.data(), GL_STATIC_DRAW);
            skyIndexType_ = GL_UNSIGNED_SHORT;
        } else {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                         m.indices.data(), GL_STATIC_DRAW);
            skyIndexType_ = GL_UNSIGNED_INT;
        }
        cache_->Sent(m.vertices.size() * 4 +
                     m.indices.size() * (skyIndexType_ == GL_UNSIGNED_SHORT ? 2 : 4));
        // The mesh itself is dropped after the upload; the draws below need only these counts and
        // the list of clouds.
        skyIndices_ = static_cast<int32_t>(m.indices.size());
        skyDome_ = m.domeIndices;
        skyColumns_ = m.domeColumns;
        skyClouds_ = m.clouds;
        skyBuilt_ = sky;
    }
    // Around the camera, turned with it but not moved, past every object:
    // the lens keeps x and y and puts the depth just short of the far end,
    // the dome behind the clouds.
    CameraBasis turned = basis_;
    // Without a position the view only turns, so the sky comes no nearer however far the camera
    // travels.
    turned.position = {};
    const Mat4 view = ViewMatrix(turned);
    Mat4 proj = proj_;
    // Depth -a + b/s at distance s ahead: 1 - 4e-7 at the dome, 1 - 4e-5 at
    // 0.4 of it, the edge of any view.
    constexpr float kB = -2.64e-5f, kA = kB - (1 - 4e-7f);
    // Only the depth row is replaced. At distance 1 it gives -kA + kB = 1 - 4e-7, just inside the
    // far limit of 1, so the dome is not clipped.
    proj.at(2, 0) = 0;
    proj.at(2, 1) = 0;
    proj.at(2, 2) = kA;
    proj.at(2, 3) = kB;
    SetUniform(uniforms_, u_.view, view.m, 16);
    SetUniform(uniforms_, u_.proj, proj.m, 16);
    const float skyOn = 1, skyOff = 0;
    SetUniform(uniforms_, u_.sky, &skyOn, 1);
    // The last opaque batch may have been a merged one, and the sky has no slots.
    SetUniform(uniforms_, u_.merged, &skyOff, 1);
    gl.BindTexture(0, cache_->cloudRampTexture());
    gl.Switch(GlState::kCullFace, false);
    // Only the clouds near the view, in as few draws as their runs in the
    // index list allow (a camera looking steeply up or down sees them all),
    // then the dome.
    const Vec3 f = basis_.forward;
    // Looking more than about 37 degrees up or down, where a bearing says little about what is in
    // view.
    const bool all = std::fabs(f.y) > 0.6f;
    // Degrees round the horizon: 0 along +z, 90 along +x.
    const float looking = std::atan2(f.x, f.z) / eng::kDeg2Rad;
    // Half the wider view angle and 10 degrees to spare: a tangent of 1 gives 45 + 10 = 55.
    const float reach = std::atan(std::max(tanX_, tanY_)) / eng::kDeg2Rad + 10;
    const size_t indexSize = skyIndexType_ == GL_UNSIGNED_SHORT ? 2 : 4;
    // The dome's indices come first in the list and the clouds' after them, so an empty run at the
    // dome's end is where the clouds begin.
    uint32_t begin = skyDome_, end = skyDome_;
    // Draws the run from begin to end, and nothing when it is empty, as before the first cloud or
    // after a dome run that did not wrap.
    auto flush = [&] {
        if (end == begin) return;
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(end - begin), skyIndexType_,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(begin) * indexSize),
                                1);
        ++stats_->drawCalls;
        ++stats_->skyDraws;
        stats_->triangles += (end - begin) / 3;
        stats_->skyTriangles += (end - begin) / 3;
    };
    for (const eng::SkyMesh::Cloud& c : skyClouds_) {
        // The short way round the circle: bearing 350 seen from 10 differs by 340, which becomes
        // -20 and so 20.
        const float off = std::fabs(std::remainder(c.bearing - looking, 360.0f));
        if (!all && off > c.halfSpan + reach) continue;
        // A cloud that starts where the run ends only makes it longer; a gap sends the run and
        // starts another. Clouds at 600 to 699 and 700 to 799 share a draw, one at 900 does not.
        if (c.firstIndex != end) {
            flush();
            begin = c.firstIndex;
        }
        end = c.firstIndex + c.indexCount;
    }
    flush();
    // The dome after the clouds, which hang nearer: it is not shaded where
    // they are; only its columns near the view (all of them when the
    // camera looks steeply up or down).
    const uint32_t columns = std::max<uint32_t>(skyColumns_, 1), per = skyDome_ / columns;
    const float span = 360.0f / static_cast<float>(columns);
    // With fewer indices than columns there is no whole column to pick, so the dome goes out in
    // one piece.
    if (all || per == 0) {
        begin = 0;
        end = skyDome_;
        flush();
    } else {
        // Columns whose middle lies within reach (and half a column) of the
        // view, as one run from `first`, wrapping round.
        const float half = reach + span;
        // With 36 columns of 10 degrees, looking at 0 with a reach of 55, half is 65 and the
        // columns run from -7 to 6, which makes 14. The start wraps to 29, so 29 to 35 are drawn
        // first and 0 to 6 after.
        const int first = static_cast<int>(std::floor((looking - half) / span));
        const int last = static_cast<int>(std::floor((looking + half) / span));
        // Capped at a full circle, so no column is drawn twice.
        const int count = std::min(last - first + 1, static_cast<int>(columns));
        // The remainder of a negative number is negative in C++, so a circle is added and the
        // remainder taken again.
        const int c0 = ((first % static_cast<int>(columns)) + static_cast<int>(columns)) %
                       static_cast<int>(columns);
        const int run = std::min(count, static_cast<int>(columns) - c0);
        begin = static_cast<uint32_t>(c0) * per;
        end = begin + static_cast<uint32_t>(run) * per;
        flush();
        // What is left past the wrap, empty when the first run held every column.
        begin = 0;
        end = static_cast<uint32_t>(count - run) * per;
        flush();
    }
    gl.Switch(GlState::kCullFace, true);
    SetUniform(uniforms_, u_.sky, &skyOff, 1);
    // The see-through meshes drawn next use the same program and expect the world's view and
    // projection.
    SetUniform(uniforms_, u_.view, view_.m, 16);
    SetUniform(uniforms_, u_.proj, proj_.m, 16);
}

// Packs the live sparks into the staging array and draws them as instances of one quad. It relies
// on Draw having turned blending on and depth writes off.
void WorldPass::DrawSparks() {
    size_t n = 0;
    for (const eng::Spark& s : sparks_.sparks()) {
        const float fade = s.fade();
        float* f = &sparkStaging_[n++ * kSparkFloats];
        f[0] = s.position.x;
        f[1] = s.position.y;
        f[2] = s.position.z;
        // Sparks shrink as they fade: 1.5 times their size at fade 1, half of it at fade 0.
        f[3] = s.size * (0.5f + fade);
        f[4] = s.color.r;
        f[5] = s.color.g;
        f[6] = s.color.b;
        f[7] = s.color.a * fade;
    }
    // The count is asked first, so the spark program is not linked before there is a spark to
    // show.
    if (n == 0 || !SparkProgram()) return;
    GlState& gl = *gl_;
    gl.UseProgram(sparkProgram_);
    // A list apart from the world's, because each program has its own locations and values.
    SetUniform(sparkUniforms_, u_.sparkView, view_.m, 16);
    SetUniform(sparkUniforms_, u_.sparkProj, proj_.m, 16);
    // Sparks have no material, so they follow the scene's bend and stay with the track.
    const float bend[4] = {sceneBend_.x, sceneBend_.y, sceneBend_.z, sceneBend_.w};
    SetUniform(sparkUniforms_, u_.sparkBend, bend, 4);
    gl.BindVertexArray(sparkVao_);
    gl.BindArrayBuffer(sparkBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * kSparkFloats * 4),
                    sparkStaging_.data());
    cache_->Sent(n * kSparkFloats * 4);
    // Adding light gives the same sum in any order, so the sparks need no sorting.
    gl.BlendFunc(GL_ONE, GL_ONE);
    // Left off here; Draw turns culling on again before its next opaque meshes.
    gl.Switch(GlState::kCullFace, false);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(n));
    ++stats_->drawCalls;
    ++stats_->sparkDraws;
    stats_->triangles += static_cast<int64_t>(n) * 2;
    stats_->sparkTriangles += static_cast<int64_t>(n) * 2;
}

}  // namespace sdl
