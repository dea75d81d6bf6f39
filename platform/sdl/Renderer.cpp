#include "platform/sdl/Renderer.h"

#include <GLES3/gl3.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/RenderData.h"

namespace sdl {

Renderer::Renderer() {
    cache_.SetStats(&stats_);
}

Renderer::~Renderer() {
    Release();
}

void Renderer::Release() {
    ui_.Release();
    world_.Release();
    cache_.Release();
}

bool Renderer::Init(std::string& error) {
    if (!world_.Init(cache_, error) || !ui_.Init(cache_, error)) return false;
    cache_.Init();
    framesDrawn_ = 0;
    warm_ = false;
    return true;
}

void Renderer::Warm() {
    // Software GL compiles a program's variants when first drawn with each
    // set of states; drawing each once keeps that out of the run.
    warm_ = true;
    cache_.gl().Viewport(0, 0, 4, 4);
    world_.Warm();
    ui_.Warm();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::Render(eng::World& world, int width, int height) {
    stats_ = {};
    GlState& gl = cache_.gl();
    // The first frame builds only the art it shows and compiles only the
    // variants it draws, so it is on screen sooner; the rest follows on the
    // next frame, long before a run.
    gl.Switch(GlState::kScissorTest, false);
    if (framesDrawn_++ > 0) {
        if (!warm_) Warm();
        // The art is built where a scene registers it, not mid-run when first seen.
        cache_.BuildRegistered();
    }
    eng::Camera* cam = MainCamera();
    // The sky: the fog's colour at the horizon, the camera's overhead.
    WorldPass::Sky sky{eng::RenderSettings::fogColor, {0.3f, 0.55f, 0.95f, 1}};
    if (cam) {
        const eng::Color b = cam->backgroundColor;
        sky.zenith = {b.r * 0.55f, b.g * 0.75f, b.b * 0.98f, 1};
    }
    const bool skyShown = drawWorld_ && drawSky_;
    gl.Viewport(0, 0, width, height);
    gl.DepthMask(true);
    // Below the horizon the sky is the horizon's colour: the clear paints
    // it, and the sky's mesh starts at the horizon.
    if (skyShown)
        gl.ClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1);
    else
        gl.ClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1;
    const float fov = cam ? cam->VerticalFov(aspect) : 60;
    const float tanY = std::tan(fov * eng::kDeg2Rad * 0.5f);
    const float tanX = tanY * aspect;
    CameraBasis basis;
    if (cam) {
        const eng::Transform& t = cam->transform();
        basis = BasisOf(t.position(), t.rotation());
    } else {
        basis = BasisOf({0, 10, 0}, eng::Quat::Euler(10, 0, 0));
    }
    if (drawWorld_ && (cam || drawSky_))
        world_.Draw(world, cam, basis, tanX, tanY, width, height, skyShown ? &sky : nullptr,
                    stats_);
    if (drawUi_) ui_.Draw(world, width, height, stats_);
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

}  // namespace sdl
