#pragma once
// The sparks of the world's particle emitters and one-shot effects: a small
// simulation that any backend draws (as points or quads). It draws its own
// numbers from a seeded generator of its own, so it never takes from the
// game's shared one, and the same frames give the same sparks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/RenderData.h"

namespace eng {

struct Spark {
    Vec3 position, velocity;
    float age = 0, life = 0, size = 0;
    Color color;
    // 1 when new, 0 at the end of its life.
    float fade() const { return 1 - age / life; }
};

class SparkField {
  public:
    static constexpr size_t kMaxSparks = 1024;
    static constexpr uint32_t kDefaultSeed = 0x9e3779b9u;

    explicit SparkField(uint32_t seed = kDefaultSeed);

    // Ages and moves the sparks by `dt` seconds (they fall), drops those past
    // their life, follows the world's origin shifts, and spawns new ones from
    // every live emitter and playing effect of `world`, in scene order.
    void Update(World& world, float dt);
    const std::vector<Spark>& sparks() const { return sparks_; }
    void Clear() { sparks_.clear(); }

  private:
    float Random();
    void Spawn(Vec3 at, Color c, float life, float speed);

    std::vector<Spark> sparks_;
    uint32_t seed_;
    // The origin the sparks were placed against.
    WorldOrigin origin_;
};

}  // namespace eng
