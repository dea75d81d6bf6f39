#include "engine/render/RenderData.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessStatic.h"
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

namespace {
ProcessStatic<std::vector<std::string>> s_unresolvedMeshes{{}};
}  // namespace

void MeshRenderer::Awake() {
    if (!mesh || Resources::Resolves(*mesh)) return;
    auto& told = s_unresolvedMeshes.ref();
    if (std::find(told.begin(), told.end(), mesh->name) != told.end()) return;
    told.push_back(mesh->name);
    Log::Error("no mesh resource '" + mesh->name + "' for '" + gameObject().name + "'");
}

Material& MeshRenderer::material() {
    if (!ownsMaterial_) {
        sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial)
                                        : std::make_shared<Material>();
        ownsMaterial_ = true;
    }
    return *sharedMaterial;
}

void ParticleEffect::Play() {
    playing_ = true;
    elapsed_ = 0;
}
void ParticleEffect::Stop() {
    playing_ = false;
}
void ParticleEffect::OnEnable() {
    if (playOnEnable) Play();
}
void ParticleEffect::Update() {
    if (!playing_) return;
    elapsed_ += Time::deltaTime();
    if (elapsed_ >= duration) playing_ = false;
}

}  // namespace eng
