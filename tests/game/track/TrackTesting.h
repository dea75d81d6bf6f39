#pragma once
// A world with the game's track in it, a game manager for the lane positions
// and a main camera that the tests move by hand.
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderData.h"
#include "game/core/RunTuning.h"
#include "game/track/BlockManager.h"
#include "game/track/ObjectPooling.h"
#include "scene/Track.h"
#include "tests/support/TestWorld.h"

namespace track_testing {

inline constexpr float kFrame = 1.0f / 60.0f;

// A game manager tuned as the scene tunes it.
RunTuning* AddGameManager(eng::World& w);

struct TrackWorld {
    testing_support::LogCapture log;
    testing_support::TestWorld tw;
    eng::World& w = *tw.world;
    RunTuning* gm = nullptr;  // the game manager's tuning, as the scene sets it
    eng::Camera* camera = nullptr;

    explicit TrackWorld(bool withTrack = true, bool withPhysics = false, uint64_t seed = 7) {
        eng::Random::InitState(seed);
        if (withPhysics) w.AddSystem<eng::PhysicsWorld>();
        eng::World::BuildScope scope(w);
        gm = AddGameManager(w);
        eng::GameObject& cam = w.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = cam.AddComponent<eng::Camera>();
        if (withTrack) scene::BuildTrack(w);
    }

    void Frames(int n) { tw.Frames(n, kFrame); }
    void Seconds(float s) { tw.Seconds(s, kFrame); }
    void CameraAt(float z) { camera->transform().SetLocalPosition({0, 10, z}); }

    ObjectPoolingManager& pools() { return *ObjectPoolingManager::instance(); }
    BlockManager& blocks() { return *BlockManager::instance(); }

    // The active objects of a pool, in creation order.
    static std::vector<eng::GameObject*> InUse(ObjectPooling& pool) {
        std::vector<eng::GameObject*> out;
        // Skips destroyed objects, whose reference gives null, and those switched off, which are
        // waiting in the pool.
        for (auto& r : pool.objectArrayList)
            if (eng::GameObject* o = r.get(); o && o->activeSelf()) out.push_back(o);
        return out;
    }

    bool HasError(const std::string& part) const {
        for (const std::string& l : log.lines)
            if (l.rfind("error: ", 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }
};

}  // namespace track_testing
