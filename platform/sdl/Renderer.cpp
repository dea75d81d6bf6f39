#include "platform/sdl/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/SceneList.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"
#include "engine/render/Resources.h"
#include "engine/ui/Widgets.h"
#include "platform/sdl/Font.h"
#include "platform/sdl/Shaders.h"

namespace sdl {

using eng::Vec3;

namespace {

constexpr int kInstanceFloats = 16;
constexpr int kSparkFloats = 8;
constexpr size_t kMaxSparks = 1024;
constexpr float kFrameDtMax = 0.1f;

unsigned Compile(GLenum type, const char* src, std::string& error) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string& error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

bool IsA(const eng::Component& c, const eng::TypeInfo& t) {
    return &c.GetType() == &t;
}

uint8_t Byte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

// ---------------------------------------------------------------- records

struct Renderer::GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    Vec3 center;
    float radius = 0;
};

struct Renderer::MeshSlot {
    std::weak_ptr<eng::Mesh> source;
    GpuMesh* gpu = nullptr;  // null: nothing to draw for it
};

struct Renderer::GpuTexture {
    unsigned id = 0;
    bool hasAlpha = false;
};

struct Renderer::TextureSlot {
    std::weak_ptr<eng::Texture> source;
    uint64_t version = 0;
    GpuTexture gpu;
};

struct Renderer::Instance {
    GpuMesh* mesh;
    unsigned texture;
    eng::Vec4 bend;
    bool ownBend;
    bool transparent;
    float depth;
    float data[kInstanceFloats];  // three rows of the model matrix, then the colour
};

struct Renderer::Spark {
    Vec3 position, velocity;
    float age = 0, life = 0, size = 0;
    eng::Color color;
};

struct Renderer::UiVertex {
    float x, y, u, v;
    uint8_t rgba[4];
    float shape[4];
    float style[4];
};

// A UI element's frame: its rectangle in canvas units before any scale, and
// the map from canvas units to pixels that the scales above it make.
struct UiFrame {
    eng::Rect rect;
    float ax = 1, bx = 0, ay = 1, by = 0;
    float alpha = 1;
};

struct UiStyle {
    uint8_t rgba[4];
    float mode = 0;  // 0 image, 1 text, -1 radial fill
    float radius = 0, fill = 1, outline = 0;
    float bold = 0;
};

Renderer::Renderer() = default;

Renderer::~Renderer() {
    Release();
}

void Renderer::Release() {
    if (!worldProgram_ && !uiProgram_ && meshes_.empty()) return;
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    for (auto& [k, t] : textureSlots_) glDeleteTextures(1, &t->gpu.id);
    unsigned buffers[] = {instanceBuffer_, skyBuffer_, sparkQuad_, sparkBuffer_, uiBuffer_};
    glDeleteBuffers(5, buffers);
    unsigned vaos[] = {skyVao_, sparkVao_, uiVao_};
    glDeleteVertexArrays(3, vaos);
    if (!batchBuffers_.empty())
        glDeleteBuffers(static_cast<GLsizei>(batchBuffers_.size()), batchBuffers_.data());
    batchBuffers_.clear();
    unsigned textures[] = {whiteTexture_, fontTexture_};
    glDeleteTextures(2, textures);
    for (unsigned p : {worldProgram_, skyProgram_, sparkProgram_, uiProgram_})
        if (p) glDeleteProgram(p);
    worldProgram_ = skyProgram_ = sparkProgram_ = uiProgram_ = 0;
    meshes_.clear();
    meshSlots_.clear();
    namedMeshes_.clear();
    textureSlots_.clear();
    builtRegistrations_ = ~0ull;
}

bool Renderer::Init(std::string& error) {
    worldProgram_ = Link(shaders::kWorldVertex, shaders::kWorldFragment, error);
    if (!worldProgram_) return false;
    skyProgram_ = Link(shaders::kSkyVertex, shaders::kSkyFragment, error);
    if (!skyProgram_) return false;
    sparkProgram_ = Link(shaders::kSparkVertex, shaders::kSparkFragment, error);
    if (!sparkProgram_) return false;
    uiProgram_ = Link(shaders::kUiVertex, shaders::kUiFragment, error);
    if (!uiProgram_) return false;

    auto loc = [](unsigned p, const char* n) { return glGetUniformLocation(p, n); };
    u_.view = loc(worldProgram_, "uView");
    u_.proj = loc(worldProgram_, "uProj");
    u_.bend = loc(worldProgram_, "uBend");
    u_.tex = loc(worldProgram_, "uTex");
    u_.lightDir = loc(worldProgram_, "uLightDir");
    u_.lightColor = loc(worldProgram_, "uLightColor");
    u_.ambient = loc(worldProgram_, "uAmbient");
    u_.fogColor = loc(worldProgram_, "uFogColor");
    u_.fog = loc(worldProgram_, "uFog");
    u_.skyRight = loc(skyProgram_, "uRight");
    u_.skyUp = loc(skyProgram_, "uUp");
    u_.skyForward = loc(skyProgram_, "uForward");
    u_.skyTan = loc(skyProgram_, "uTan");
    u_.skyHorizon = loc(skyProgram_, "uHorizon");
    u_.skyZenith = loc(skyProgram_, "uZenith");
    u_.sparkView = loc(sparkProgram_, "uView");
    u_.sparkProj = loc(sparkProgram_, "uProj");
    u_.sparkBend = loc(sparkProgram_, "uBend");
    u_.uiScreen = loc(uiProgram_, "uScreen");
    u_.uiSprite = loc(uiProgram_, "uSprite");
    u_.uiFont = loc(uiProgram_, "uFont");

    glGenBuffers(1, &instanceBuffer_);
    instanceCapacity_ = 2048;
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * kInstanceFloats * 4),
                 nullptr, GL_STREAM_DRAW);

    // Sky: one triangle over the whole screen.
    const float sky[] = {-1, -1, 3, -1, -1, 3};
    glGenVertexArrays(1, &skyVao_);
    glBindVertexArray(skyVao_);
    glGenBuffers(1, &skyBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, skyBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof sky, sky, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);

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
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((kMaxSparks + 64) * kSparkFloats * 4),
                 nullptr, GL_STREAM_DRAW);
    for (unsigned a = 1; a <= 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kSparkFloats * 4,
                              reinterpret_cast<void*>(static_cast<uintptr_t>((a - 1) * 16)));
        glVertexAttribDivisor(a, 1);
    }

    // Widgets.
    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    uiCapacity_ = 16384;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_ * sizeof(UiVertex)), nullptr,
                 GL_STREAM_DRAW);
    const GLsizei stride = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, rgba)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, shape)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, style)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    batchBuffers_.reserve(256);
    instances_.reserve(4096);
    order_.reserve(4096);
    staging_.reserve(4096 * kInstanceFloats);
    sparks_.reserve(kMaxSparks);
    sparkStaging_.resize((kMaxSparks + 64) * kSparkFloats);
    ui_.reserve(uiCapacity_);
    canvases_.reserve(16);
    stack_.reserve(64);
    Warm();
    return true;
}

void Renderer::Warm() {
    // Software GL compiles a program's variants when first drawn with each
    // set of states; drawing each once here keeps that out of the run.
    glViewport(0, 0, 4, 4);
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

    // Widgets with a plain colour and with a smooth picture.
    unsigned picture = 0;
    const uint8_t pixels[16] = {};
    glGenTextures(1, &picture);
    glBindTexture(GL_TEXTURE_2D, picture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    glUniform2f(u_.uiScreen, 4, 4);
    glUniform1i(u_.uiSprite, 0);
    glUniform1i(u_.uiFont, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    UiStyle st{};
    ui_.clear();
    UiQuad(0, 0, 2, 2, 0, 0, 1, 1, st);
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)),
                    ui_.data());
    for (unsigned t : {whiteTexture_, picture}) {
        glBindTexture(GL_TEXTURE_2D, t);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_.size()));
    }
    ui_.clear();
    glDeleteTextures(1, &picture);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---------------------------------------------------------------- resources

Renderer::GpuMesh* Renderer::Upload(const eng::Mesh& m) {
    if (m.vertices.empty() || m.indices.empty()) return nullptr;
    auto g = std::make_unique<GpuMesh>();
    const size_t n = m.vertices.size();
    struct V {
        float p[3], n[3], uv[2];
        uint8_t c[4];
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
                    {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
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
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V),
                          reinterpret_cast<void*>(offsetof(V, c)));
    glGenBuffers(1, &g->ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                 m.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (unsigned a = 4; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    meshes_.push_back(std::move(g));
    ++stats_.uploads;
    return meshes_.back().get();
}

void Renderer::BuildRegistered() {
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

Renderer::GpuMesh* Renderer::Resolve(const std::shared_ptr<eng::Mesh>& mesh) {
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

Renderer::GpuTexture* Renderer::TextureFor(const std::shared_ptr<eng::Texture>& tex) {
    if (!tex || tex->width <= 0 || tex->height <= 0 ||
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
    ++stats_.uploads;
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

// ---------------------------------------------------------------- frame

void Renderer::Render(eng::World& world, int width, int height) {
    stats_ = {};
    // The art is built where a scene registers it, not mid-run when first seen.
    if (eng::Resources::registrations() != builtRegistrations_) BuildRegistered();
    screenW_ = width;
    screenH_ = height;
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    eng::Camera* cam = MainCamera();
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    const float fov = cam ? cam->fieldOfView : 60;
    tanY_ = std::tan(fov * eng::kDeg2Rad * 0.5f);
    tanX_ = tanY_ * aspect;
    if (cam) {
        const eng::Transform& t = cam->transform();
        basis_ = BasisOf(t.position(), t.rotation());
    } else {
        basis_ = BasisOf({0, 10, 0}, eng::Quat::Euler(10, 0, 0));
    }
    if (drawWorld_ && drawSky_) DrawSky(basis_, tanX_, tanY_, cam);
    if (cam && drawWorld_) DrawWorld(world, *cam, width, height);
    if (drawUi_) DrawUi(world, width, height);
}

eng::Camera* Renderer::MainCamera() {
    // The engine's lookup gathers every tagged object; keep the one found
    // while it still qualifies.
    eng::Camera* c = camera_.get();
    const bool ok = c && c->enabled() && c->gameObject().activeInHierarchy() &&
                    !c->gameObject().destroyPending() && c->gameObject().CompareTag("MainCamera");
    if (ok) return c;
    c = eng::Camera::main();
    camera_ = c;
    return c;
}

void Renderer::DrawSky(const CameraBasis& c, float tanX, float tanY, eng::Camera* cam) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(skyProgram_);
    glUniform3f(u_.skyRight, c.right.x, c.right.y, c.right.z);
    glUniform3f(u_.skyUp, c.up.x, c.up.y, c.up.z);
    glUniform3f(u_.skyForward, c.forward.x, c.forward.y, c.forward.z);
    glUniform2f(u_.skyTan, tanX, tanY);
    const eng::Color h = eng::RenderSettings::fogColor;
    eng::Color top{0.3f, 0.55f, 0.95f, 1};
    if (cam) {
        const eng::Color b = cam->backgroundColor;
        top = {b.r * 0.55f, b.g * 0.75f, b.b * 0.98f, 1};
    }
    glUniform3f(u_.skyHorizon, h.r, h.g, h.b);
    glUniform3f(u_.skyZenith, top.r, top.g, top.b);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
}

void Renderer::CollectRenderer(eng::MeshRenderer& r) {
    eng::GameObject& o = r.gameObject();
    if (o.destroyPending()) return;
    if ((cullingMask_ & (1 << (o.layer & 31))) == 0) return;
    if (!r.mesh) return;
    GpuMesh* mesh = Resolve(r.mesh);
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
        ++stats_.culled;
        return;
    }
    if (instances_.size() == instances_.capacity()) return;  // the frame's budget

    eng::Color color = mat ? mat->color : eng::Color{};
    GpuTexture* tex = mat ? TextureFor(mat->mainTexture) : nullptr;
    Instance in{};
    in.mesh = mesh;
    in.texture = tex ? tex->id : whiteTexture_;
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

void Renderer::DrawWorld(eng::World& world, eng::Camera& cam, int width, int height) {
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    const float nearZ = std::max(cam.nearClipPlane, 0.05f);
    const float farZ = std::max(cam.farClipPlane, nearZ + 1);
    proj_ = Perspective(cam.fieldOfView, aspect, nearZ, farZ);
    view_ = ViewMatrix(basis_);
    cullingMask_ = cam.cullingMask;
    const bool fog = eng::RenderSettings::fog;
    const float fogEnd = eng::RenderSettings::fogEndDistance;
    // What lies past the fog's end is the fog's colour: no need to draw it.
    cullFar_ = fog && fogEnd > 0 ? std::min(farZ, fogEnd + 10) : farZ;

    // Materials without a bend of their own follow the track's, kept from the
    // last frame that showed one; the track is what sets it.
    const eng::Vec4 lastBend = sceneBend_;
    sceneBend_ = {};
    instances_.clear();
    for (eng::Component* c : eng::SceneList::Of<eng::MeshRenderer>(world).Ordered())
        CollectRenderer(static_cast<eng::MeshRenderer&>(*c));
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

    glUseProgram(worldProgram_);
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
    glUniform3f(u_.fog, eng::RenderSettings::fogStartDistance, fogEnd, fog ? 1.0f : 0.0f);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The world is left-handed; the view flips it, so front faces wind clockwise.
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE0);
    batchCount_ = 0;
    DrawBatches(false);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(true);

    UpdateSparks(world, std::min(world.time().deltaTime, kFrameDtMax));
    DrawSparks();
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
}

void Renderer::DrawBatches(bool transparent) {
    size_t i = 0;
    const size_t n = order_.size();
    while (i < n && instances_[order_[i]].transparent != transparent) ++i;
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
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int64_t>(m->indexCount / 3) * count;
        stats_.objects += count;
        i = j;
    }
}

// ---------------------------------------------------------------- sparks

void Renderer::UpdateSparks(eng::World& world, float dt) {
    auto rnd = [this] {
        sparkSeed_ ^= sparkSeed_ << 13;
        sparkSeed_ ^= sparkSeed_ >> 17;
        sparkSeed_ ^= sparkSeed_ << 5;
        return static_cast<float>(sparkSeed_ & 0xffffff) / 16777215.0f;
    };
    const eng::WorldOrigin& origin = world.origin();
    const Vec3 shift{static_cast<float>(origin.x - sparkOrigin_.x),
                     static_cast<float>(origin.y - sparkOrigin_.y),
                     static_cast<float>(origin.z - sparkOrigin_.z)};
    sparkOrigin_ = origin;
    size_t kept = 0;
    for (size_t i = 0; i < sparks_.size(); ++i) {
        Spark s = sparks_[i];
        s.position -= shift;
        s.age += dt;
        if (s.age >= s.life) continue;
        s.position += s.velocity * dt;
        s.velocity.y -= 6 * dt;
        sparks_[kept++] = s;
    }
    sparks_.resize(kept);
    if (dt <= 0) return;
    auto spawn = [&](Vec3 at, eng::Color c, float life, float speed) {
        if (sparks_.size() >= kMaxSparks) return;
        Spark s;
        s.position = at + Vec3{rnd() - 0.5f, rnd() - 0.5f, rnd() - 0.5f} * 1.2f;
        s.velocity = Vec3{(rnd() - 0.5f) * 2, 0.6f + rnd(), (rnd() - 0.5f) * 2} * speed;
        s.life = life * (0.6f + 0.4f * rnd());
        s.size = 0.25f + 0.25f * rnd();
        s.color = c;
        sparks_.push_back(s);
    };
    // Emitters and one-shot effects share one list, so they spawn in scene order.
    for (eng::Component* c : eng::SceneList::Of<eng::ParticleEmitter>(world).Ordered()) {
        const Vec3 at = c->transform().position();
        if (IsA(*c, eng::ParticleEmitter::StaticType())) {
            auto& e = static_cast<eng::ParticleEmitter&>(*c);
            if (!e.emit) continue;
            float n = e.rate * dt;
            int count = static_cast<int>(n) + (rnd() < n - std::floor(n) ? 1 : 0);
            for (int k = 0; k < count; ++k) spawn(at, e.color, std::max(e.lifetime, 0.1f), 4);
        } else {
            auto& e = static_cast<eng::ParticleEffect&>(*c);
            if (!e.isPlaying()) continue;
            int count = static_cast<int>(60 * dt) + (rnd() < 0.5f ? 1 : 0);
            for (int k = 0; k < count; ++k) spawn(at, e.color, 0.8f, 6);
        }
    }
}

void Renderer::DrawSparks() {
    size_t n = 0;
    for (const Spark& s : sparks_) {
        const float fade = 1 - s.age / s.life;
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
    if (n == 0) return;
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
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(n) * 2;
}

// ---------------------------------------------------------------- widgets

void Renderer::UploadFontAtlas() {
    if (!font_ || !font_->loaded()) return;
    int y0, y1;
    if (!font_->TakeDirtyRows(y0, y1)) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, Font::kAtlasSize, y1 - y0 + 1, GL_RED,
                    GL_UNSIGNED_BYTE,
                    font_->atlas().data() + static_cast<size_t>(y0) * Font::kAtlasSize);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

void Renderer::UiFlush() {
    if (ui_.empty()) return;
    // Glyphs made while laying out this batch go up before it is drawn.
    UploadFontAtlas();
    glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
    if (ui_.size() > uiCapacity_) {
        uiCapacity_ = ui_.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiCapacity_ * sizeof(UiVertex)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ui_.size() * sizeof(UiVertex)),
                    ui_.data());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, uiTexture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui_.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int64_t>(ui_.size() / 3);
    ui_.clear();
}

void Renderer::UiQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, const UiStyle& s) {
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (x1 - x0 < 0.01f || y1 - y0 < 0.01f) return;
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hw = (x1 - x0) / 2, hh = (y1 - y0) / 2;
    const float radius = std::min(s.radius, std::min(hw, hh));
    auto vert = [&](float x, float y, float u, float v) {
        UiVertex vx{};
        vx.x = x;
        vx.y = y;
        vx.u = u;
        vx.v = v;
        std::memcpy(vx.rgba, s.rgba, 4);
        vx.shape[0] = x - cx;
        vx.shape[1] = y - cy;
        vx.shape[2] = hw;
        vx.shape[3] = hh;
        vx.style[0] = s.mode;
        vx.style[1] = s.mode > 0.5f ? s.bold : radius;
        vx.style[2] = s.fill;
        vx.style[3] = s.outline;
        ui_.push_back(vx);
    };
    vert(x0, y0, u0, v0);
    vert(x1, y0, u1, v0);
    vert(x1, y1, u1, v1);
    vert(x0, y0, u0, v0);
    vert(x1, y1, u1, v1);
    vert(x0, y1, u0, v1);
}

namespace {
void ToScreen(const UiFrame& f, const eng::Rect& r, float& x0, float& y0, float& x1, float& y1) {
    x0 = f.ax * r.x + f.bx;
    x1 = f.ax * (r.x + r.width) + f.bx;
    y0 = f.ay * r.y + f.by;
    y1 = f.ay * (r.y + r.height) + f.by;
}

void SetRgba(uint8_t out[4], eng::Color c, float alpha) {
    out[0] = Byte(c.r);
    out[1] = Byte(c.g);
    out[2] = Byte(c.b);
    out[3] = Byte(c.a * alpha);
}
}  // namespace

void Renderer::UiImage(eng::GameObject& o, const UiFrame& f, float alpha) {
    auto* img = o.GetComponent<eng::Image>();
    if (!img || !img->enabled()) return;
    eng::Color c = img->color;
    if (auto* b = o.GetComponent<eng::Button>()) {
        if (!b->interactable)
            c = {c.r * 0.7f, c.g * 0.7f, c.b * 0.7f, c.a * 0.6f};
        else if (b->pressed())
            c = {c.r * 0.8f, c.g * 0.8f, c.b * 0.8f, c.a};
    }
    if (c.a * alpha <= 0.002f) return;
    GpuTexture* tex = TextureFor(img->sprite);
    const unsigned texture = tex ? tex->id : whiteTexture_;
    if (texture != uiTexture_) {
        UiFlush();
        uiTexture_ = texture;
    }
    float x0, y0, x1, y1;
    ToScreen(f, f.rect, x0, y0, x1, y1);
    UiStyle s{};
    SetRgba(s.rgba, c, alpha);
    s.radius = img->cornerRadius * std::fabs(f.ax);
    float u1 = 1, v1 = 1;
    if (img->type == eng::ImageType::Filled) {
        const float fill = eng::Clamp01(img->fillAmount);
        if (fill <= 0) return;
        if (img->fillMethod == eng::FillMethod::Horizontal) {
            x1 = x0 + (x1 - x0) * fill;
            u1 = fill;
        } else if (img->fillMethod == eng::FillMethod::Vertical) {
            y1 = y0 + (y1 - y0) * fill;
            v1 = fill;
        } else {
            s.mode = -1;
            s.fill = fill;
        }
    }
    UiQuad(x0, y0, x1, y1, 0, 0, u1, v1, s);
}

namespace {
struct Line {
    size_t begin, end;
    float width;
};
constexpr int kMaxLines = 48;

bool Breakable(uint32_t cp) {
    return cp >= 0x2E80;  // CJK text wraps between any two characters
}
}  // namespace

void Renderer::UiText(eng::GameObject& o, const UiFrame& f, float alpha) {
    auto* t = o.GetComponent<eng::Text>();
    if (!t || !t->enabled() || t->text.empty() || !font_ || !font_->loaded() || !drawText_) return;
    if (t->color.a * alpha <= 0.002f) return;
    float x0, y0, x1, y1;
    ToScreen(f, f.rect, x0, y0, x1, y1);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    const float px = t->fontSize * std::fabs(f.ay);
    if (px < 2) return;
    const float k = px / static_cast<float>(Font::kBaseSize);
    const float maxWidth = x1 - x0;

    // Lines: at "\n", and where a line would leave its rectangle.
    Line lines[kMaxLines];
    int count = 0;
    const std::string& s = t->text;
    size_t i = 0, lineStart = 0, lastSpace = std::string::npos;
    float width = 0, widthAtSpace = 0;
    while (i < s.size() && count < kMaxLines) {
        const size_t at = i;
        const uint32_t cp = NextCodepoint(s, i);
        if (cp == '\n') {
            lines[count++] = {lineStart, at, width};
            lineStart = i;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        const float adv = font_->Get(cp).advance * k;
        if (width + adv > maxWidth + 0.5f && width > 0) {
            if (cp == ' ') {
                lines[count++] = {lineStart, at, width};
                lineStart = i;
                width = 0;
                lastSpace = std::string::npos;
                continue;
            }
            if (lastSpace != std::string::npos && !Breakable(cp)) {
                lines[count++] = {lineStart, lastSpace, widthAtSpace};
                lineStart = lastSpace + 1;
                width -= widthAtSpace + font_->Get(' ').advance * k;
            } else {
                lines[count++] = {lineStart, at, width};
                lineStart = at;
                width = 0;
            }
            lastSpace = std::string::npos;
            if (count >= kMaxLines) break;
        }
        if (cp == ' ') {
            lastSpace = at;
            widthAtSpace = width;
        }
        width += adv;
    }
    if (count < kMaxLines && lineStart <= s.size()) lines[count++] = {lineStart, s.size(), width};

    const float lineH = font_->lineHeight() * k;
    const float blockH = lineH * static_cast<float>(count);
    const int a = static_cast<int>(t->alignment);
    const int row = a / 3, col = a % 3;  // 0 upper, 1 middle, 2 lower; 0 left, 1 centre, 2 right
    float top = row == 0 ? y1 : (row == 1 ? (y0 + y1) / 2 + blockH / 2 : y0 + blockH);
    const float ascent = font_->ascender() * k;
    const float descent = lineH - ascent;
    (void)descent;

    if (uiTexture_ != whiteTexture_ && uiTexture_ != 0) {
        // Text draws with any sprite bound; no need to break the batch.
    }
    UiStyle st{};
    eng::Color c = t->color;
    SetRgba(st.rgba, c, alpha);
    st.mode = 1;
    st.bold = t->bold ? 0.07f : 0.0f;
    st.outline = t->outline ? std::min(0.2f, 0.1f + 2.0f / std::max(px, 1.0f)) : 0.0f;
    const float inv = 1.0f / static_cast<float>(Font::kAtlasSize);
    const float pad = t->outline ? 0 : 0;
    (void)pad;
    for (int l = 0; l < count; ++l) {
        const Line& ln = lines[l];
        float pen = col == 0 ? x0 : (col == 1 ? (x0 + x1) / 2 - ln.width / 2 : x1 - ln.width);
        const float baseline = top - ascent - lineH * static_cast<float>(l);
        for (size_t j = ln.begin; j < ln.end;) {
            const uint32_t cp = NextCodepoint(s, j);
            const Glyph g = font_->Get(cp);
            if (g.aw > 0) {
                const float gx0 = pen + g.left * k, gy1 = baseline + g.top * k;
                const float gx1 = gx0 + static_cast<float>(g.aw) * k,
                            gy0 = gy1 - static_cast<float>(g.ah) * k;
                UiQuad(gx0, gy0, gx1, gy1, static_cast<float>(g.ax) * inv,
                       static_cast<float>(g.ay + g.ah) * inv, static_cast<float>(g.ax + g.aw) * inv,
                       static_cast<float>(g.ay) * inv, st);
            }
            pen += g.advance * k;
        }
    }
}

void Renderer::UiNode(eng::GameObject& o, const UiFrame& parent) {
    if (!o.activeSelf()) return;
    UiFrame f = parent;
    if (auto* rt = o.GetComponent<eng::RectTransform>()) {
        f.rect = eng::PlaceRect(*rt, parent.rect, uiArea_);
        const float pivX = f.rect.x + f.rect.width * rt->pivot.x;
        const float pivY = f.rect.y + f.rect.height * rt->pivot.y;
        // The element's scale (and a pressed button's) acts about its pivot.
        Vec3 sc = o.transform().localScale();
        if (auto* b = o.GetComponent<eng::Button>(); b && b->pressed() && b->interactable)
            sc = sc * 0.95f;
        if (sc.x == 0 || sc.y == 0) return;
        f.bx = parent.ax * pivX * (1 - sc.x) + parent.bx;
        f.ax = parent.ax * sc.x;
        f.by = parent.ay * pivY * (1 - sc.y) + parent.by;
        f.ay = parent.ay * sc.y;
    }
    if (auto* g = o.GetComponent<eng::CanvasGroup>(); g && g->enabled()) f.alpha *= g->alpha;
    if (f.alpha <= 0.002f) return;
    UiImage(o, f, f.alpha);
    UiText(o, f, f.alpha);
    const eng::Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        eng::GameObject& child = t.GetChild(i)->gameObject();
        if (child.GetComponent<eng::Canvas>()) continue;  // drawn on its own
        UiNode(child, f);
    }
}

void Renderer::DrawUi(eng::World& world, int width, int height) {
    const auto& listed = eng::SceneList::Of<eng::Canvas>(world).Ordered();
    canvases_.assign(listed.begin(), listed.end());
    if (canvases_.empty()) return;
    // Canvases by sorting order, scene order within one (an insertion sort:
    // stable and without a buffer).
    for (size_t i = 1; i < canvases_.size(); ++i) {
        eng::Component* c = canvases_[i];
        const int order = static_cast<eng::Canvas*>(c)->sortingOrder;
        size_t j = i;
        while (j > 0 && static_cast<eng::Canvas*>(canvases_[j - 1])->sortingOrder > order) {
            canvases_[j] = canvases_[j - 1];
            --j;
        }
        canvases_[j] = c;
    }
    UploadFontAtlas();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram_);
    glUniform2f(u_.uiScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(u_.uiSprite, 0);
    glUniform1i(u_.uiFont, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao_);
    uiTexture_ = whiteTexture_;
    ui_.clear();
    for (eng::Component* c : canvases_) {
        auto* canvas = static_cast<eng::Canvas*>(c);
        UiFrame f;
        uiArea_ = canvas->AreaFor(width, height, world.input().safeArea);
        f.rect = uiArea_.window;
        const float scale = canvas->ScaleFor(width, height);
        const eng::Vec2 off = canvas->OffsetFor(width, height);
        f.ax = f.ay = scale;
        f.bx = off.x;
        f.by = off.y;
        eng::GameObject& o = canvas->gameObject();
        if (auto* g = o.GetComponent<eng::CanvasGroup>(); g && g->enabled()) f.alpha = g->alpha;
        UiImage(o, f, f.alpha);
        UiText(o, f, f.alpha);
        const eng::Transform& t = o.transform();
        for (int i = 0; i < t.childCount(); ++i) UiNode(t.GetChild(i)->gameObject(), f);
    }
    UiFlush();
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace sdl
