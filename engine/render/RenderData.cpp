/*
 * Supplies the camera's view maths and keeps drawable components listed for whoever draws them.
 * Enabling a renderer, emitter or effect puts it on its world's scene list, and disabling takes it
 * off again. A renderer also reports a mesh that can't be resolved and splits off its own material
 * when asked for one. An effect is a small timer: Play starts it, Update runs it out, and the
 * spark code reads its state.
 */
#include "engine/render/RenderData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessStatic.h"
#include "engine/core/SceneList.h"
#include "engine/core/World.h"
#include "engine/render/Resources.h"

namespace eng {

ENG_DEFINE_COMPONENT(Camera) {}
ENG_DEFINE_COMPONENT(MeshRenderer) {}
ENG_DEFINE_COMPONENT(ParticleEmitter) {}
ENG_DEFINE_COMPONENT(ParticleEffect) {
    ENG_METHOD(Play);
    ENG_METHOD(Stop);
}

Camera* Camera::main() {
    World* w = World::Current();
    if (!w) return nullptr;
    Camera* found = nullptr;
    w->ForEachActiveWithTag("MainCamera", [&](GameObject& o) {
        if (found) return;
        if (Camera* c = o.GetComponent<Camera>(); c && c->enabled()) found = c;
    });
    return found;
}

float Camera::VerticalFov(float aspect) const {
    if (maxHorizontalFov <= 0 || aspect <= 0) return fieldOfView;
    const float tanY = std::tan(fieldOfView * kDeg2Rad * 0.5f);
    // The horizontal limit as a vertical half-angle tangent. With a 60 degree view, a limit of 90
    // and aspect 2, tanY is 0.577 and widest 0.5, so the result narrows to about 53.1 degrees.
    const float widest = std::tan(maxHorizontalFov * kDeg2Rad * 0.5f) / aspect;
    if (tanY <= widest) return fieldOfView;
    return 2 * std::atan(widest) / kDeg2Rad;
}

Vec3 Camera::ScreenPointToRay(Vec2 pixel, int width, int height) const {
    const Transform& t = gameObject().transform();
    const Quat q = t.rotation();
    const Vec3 forward = q.Rotate({0, 0, 1});
    if (width <= 0 || height <= 0) return forward;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float tanY = std::tan(VerticalFov(aspect) * kDeg2Rad * 0.5f);
    // Maps the pixel to -1..1 across the view, so the centre, 400 of 800, gives 0 and adds no
    // sideways part.
    const float nx = 2 * pixel.x / static_cast<float>(width) - 1;
    const float ny = 2 * pixel.y / static_cast<float>(height) - 1;
    const Vec3 d =
        forward + q.Rotate({1, 0, 0}) * (nx * tanY * aspect) + q.Rotate({0, 1, 0}) * (ny * tanY);
    return d * (1.0f / std::sqrt(Dot(d, d)));
}

namespace {
ProcessStatic<std::vector<std::string>> s_unresolvedMeshes{{}};
}  // namespace

void MeshRenderer::Awake() {
    // A null mesh passes silently. Ten objects naming the same missing mesh give one line, which
    // names the first of them.
    if (!mesh || Resources::Resolves(*mesh)) return;
    auto& told = s_unresolvedMeshes.ref();
    if (std::find(told.begin(), told.end(), mesh->name) != told.end()) return;
    told.push_back(mesh->name);
    Log::Error("no mesh resource '" + mesh->name + "' for '" + gameObject().name + "'");
}

void MeshRenderer::OnEnable() {
    SceneList::Of<MeshRenderer>(world()).Add(*this);
}
void MeshRenderer::OnDisable() {
    SceneList::Of<MeshRenderer>(world()).Remove(*this);
}

void ParticleEmitter::OnEnable() {
    SceneList::Of<ParticleEmitter>(world()).Add(*this);
}
void ParticleEmitter::OnDisable() {
    SceneList::Of<ParticleEmitter>(world()).Remove(*this);
}

Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        // Replaces this renderer's pointer, so others keep the old material. The copy still points
        // at the same texture.
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                        : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return *sharedMaterial;
}

void ParticleEffect::Play() {
    playing_ = true;
    // Calling Play during a run restarts it from zero.
    elapsed_ = 0;
}
void ParticleEffect::Stop() {
    playing_ = false;
}
// Effects join the emitters' list, so that sparks spawn in scene order.
void ParticleEffect::OnEnable() {
    SceneList::Of<ParticleEmitter>(world()).Add(*this);
    if (playOnEnable) Play();
}
void ParticleEffect::OnDisable() {
    SceneList::Of<ParticleEmitter>(world()).Remove(*this);
}
void ParticleEffect::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    // With duration 1 and steps of 0.4 the third update, at 1.2, ends it. The elapsed time then
    // stays until the next Play.
    if (elapsed_ >= duration) playing_ = false;
}

}  // namespace eng
