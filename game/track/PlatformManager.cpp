/*
 * Lays the track as a chain: each platform is set at spawnPoint, which then jumps to that
 * platform's own end marker, so the next one joins on there. A coroutine builds the first
 * platforms from the templates. After that, a once-a-second check on a platform's marker hands a
 * passed platform back to the same placing step, so the track goes on with platforms it already
 * has.
 */
#include "game/track/PlatformManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/track/BlockManager.h"
#include "game/track/MainCamera.h"

ENG_DEFINE_COMPONENT(PlatformManager) {
    ENG_METHOD(gameStartFunction);
}

void PlatformManager::Awake() {
    instance_ = this;
}

void PlatformManager::gameStartFunction() {
    // A second start would lay a second track over the first and run past
    // the end of the template list.
    if (started_) {
        eng::Log::Error("platform manager: the track of this run is already started");
        return;
    }
    started_ = true;
    platformArrayList.clear();
    spawnPoint = startPos;
    StartCoroutine(GenerateInitialPlatforms());
}

eng::Routine PlatformManager::GenerateInitialPlatforms() {
    for (int i = 0; i < minNoOfPlatform; ++i) {
        ++Count;
        // Count has just been raised, so the first pass has Count 1 and uses template 0.
        const size_t k = static_cast<size_t>(Count - 1);
        const eng::GameObject* original = k < platform.size() ? platform[k].get() : nullptr;
        if (!original) {
            eng::Log::Error("platform manager: no platform template " + std::to_string(k) +
                            "; the track stops here");
            co_return;
        }
        eng::GameObject& p = world().Instantiate(*original, spawnPoint, eng::Quat::identity());
        platformArrayList.emplace_back(p);
        Place(p);
        co_await eng::WaitForSeconds(0.3);
    }
}

void PlatformManager::OnOriginShift(eng::Vec3 by) {
    // Both are world positions: left unshifted, the next platform would land away from the end of
    // the track.
    startPos -= by;
    spawnPoint -= by;
}

void PlatformManager::RePosition(eng::GameObject& temp) {
    Place(temp);
}

void PlatformManager::Place(eng::GameObject& p) {
    // Must come before the marker is read, because the marker's world position moves with the
    // platform.
    p.transform().SetPosition(spawnPoint);
    if (eng::Transform* next = p.transform().Find("Spwan Point")) {
        spawnPoint = next->position();
    } else {
        eng::Log::Error("platform '" + p.name + "' has no \"Spwan Point\"");
    }
    if (BlockManager* bm = BlockManager::instance()) {
        bm->GenerateBlock(p.transform().position());
    } else {
        eng::Log::Error("platform manager: no block manager in the scene");
    }
}

ENG_DEFINE_COMPONENT(DestroyPointOnPlatform) {
    ENG_METHOD(CheckForCameraPosition);
}

void DestroyPointOnPlatform::Start() {
    InvokeRepeating<&DestroyPointOnPlatform::CheckForCameraPosition>(1, 1);
}

void DestroyPointOnPlatform::CheckForCameraPosition() {
    float camZ;
    // The order matters: camZ holds a value only once MainCameraZ has succeeded.
    if (!MainCameraZ(camZ) || transform().position().z >= camZ) return;
    eng::Transform* parent = transform().parent();
    PlatformManager* pm = PlatformManager::instance();
    if (!parent || !pm) return;
    pm->RePosition(parent->gameObject());
}
