/*
 * Builds a world from reset process statics and steps it; the reset precedes the seed, and the
 * scenes are registered before the first is loaded by index.
 */
#include "app/GameSession.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessStatic.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PrefStore.h"
#include "scene/GameScene.h"
#include "scene/art/Art.h"

GameSession::GameSession(eng::Services services, uint64_t seed) {
    // What a new process would start with.
    eng::ProcessStatics::ResetAll();
    eng::Log::SetEnabled(true);
    eng::Random::InitState(seed);
    world_ = std::make_unique<eng::World>(services);
    world_->AddSystem<eng::PhysicsWorld>();
    scene::art::RegisterArt();
    scene::RegisterScenes(*world_);
    world_->LoadSceneNow(scene::kGameSceneIndex);
}

GameSession::~GameSession() = default;

void GameSession::Frame(float dt) {
    world_->Step(dt);
    // The store is optional; its turn comes after the step that may have written to it.
    if (eng::PrefStore* prefs = world_->services().prefs) prefs->Pump();
}
