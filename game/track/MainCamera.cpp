/*
 * Finds the main camera's z, searching anew only when the camera kept from the last search is
 * gone, disabled, inactive, being destroyed or no longer tagged.
 */
#include "game/track/MainCamera.h"

#include "engine/core/World.h"
#include "engine/render/RenderData.h"

namespace {
eng::Ref<eng::Camera> s_cached;

bool StillMain(const eng::Camera* c) {
    if (!c || !c->enabled()) return false;
    const eng::GameObject& o = c->gameObject();
    return o.activeInHierarchy() && !o.destroyPending() && o.CompareTag("MainCamera");
}
}  // namespace

bool MainCameraZ(float& z) {
    eng::Camera* cam = s_cached.get();
    if (!StillMain(cam)) {
        cam = eng::Camera::main();
        // A failed search stores null, so the next call searches again.
        s_cached = cam;
    }
    if (!cam) return false;
    z = cam->transform().position().z;
    return true;
}
