#include "engine/render/RenderData.h"

#include "engine/core/World.h"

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
