#pragma once
// One launch of the game: the world with the game's scenes over the given
// services, from a fresh process state to the first scene loaded.
#include <cstdint>
#include <memory>

#include "engine/core/World.h"

class GameSession {
  public:
    GameSession(eng::Services services, uint64_t seed);
    ~GameSession();
    eng::World& world() { return *world_; }
    // One frame, then the preference store's turn (its commits when it has no thread of
    // its own, and its messages).
    void Frame(float dt);

  private:
    std::unique_ptr<eng::World> world_;
};
