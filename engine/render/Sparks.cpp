/*
 * Simulates a capped pool of sparks. Each update first moves the old sparks into the world's
 * current origin, ages them and drops the dead, then spawns new ones from the emitters and effects
 * on the scene list. Counts and spawn values draw on one random sequence, so changing the order of
 * draws changes every later spark.
 */
#include "engine/render/Sparks.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneList.h"

namespace eng {

// Zero is replaced because the shifts and xors in Random would keep it at zero forever.
SparkField::SparkField(uint32_t seed) : seed_(seed ? seed : kDefaultSeed) {
    sparks_.reserve(kMaxSparks);
}

float SparkField::Random() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // Takes the low 24 bits, so the result runs from 0 to 1 with both ends possible.
    return static_cast<float>(seed_ & 0xffffff) / 16777215.0f;
}

void SparkField::Spawn(Vec3 at, Color c, float life, float speed) {
    if (sparks_.size() >= kMaxSparks) return;
    Spark s;
    // Each draw in its own statement: the order of the numbers is fixed.
    const float jx = Random() - 0.5f, jy = Random() - 0.5f, jz = Random() - 0.5f;
    s.position = at + Vec3{jx, jy, jz} * 1.2f;
    const float vx = (Random() - 0.5f) * 2;
    const float vy = 0.6f + Random();
    const float vz = (Random() - 0.5f) * 2;
    s.velocity = Vec3{vx, vy, vz} * speed;
    s.life = life * (0.6f + 0.4f * Random());
    s.size = 0.25f + 0.25f * Random();
    s.color = c;
    sparks_.push_back(s);
}

void SparkField::Update(World& world, float dt) {
    const WorldOrigin& origin = world.origin();
    const Vec3 shift{static_cast<float>(origin.x - origin_.x),
                     static_cast<float>(origin.y - origin_.y),
                     static_cast<float>(origin.z - origin_.z)};
    origin_ = origin;
    size_t kept = 0;
    for (size_t i = 0; i < sparks_.size(); ++i) {
        Spark s = sparks_[i];
        // If the origin moves by 1000 along x, a spark at 1005 becomes 5 and stays at the same
        // place in the world.
        s.position -= shift;
        s.age += dt;
        if (s.age >= s.life) continue;
        s.position += s.velocity * dt;
        s.velocity.y -= 6 * dt;
        // Packs survivors in place, in order; kept never passes i, so no unread spark is
        // overwritten.
        sparks_[kept++] = s;
    }
    sparks_.resize(kept);
    if (dt <= 0) return;
    // Emitters and one-shot effects share one list, so they spawn in scene order.
    for (Component* c : SceneList::Of<ParticleEmitter>(world).Ordered()) {
        const Vec3 at = c->transform().position();
        if (&c->GetType() == &ParticleEmitter::StaticType()) {
            auto& e = static_cast<ParticleEmitter&>(*c);
            if (!e.emit) continue;
            const float n = e.rate * dt;
            // The fraction becomes a chance: rate 30 and dt 0.05 give 1.5, so one spark, and a
            // second half the time.
            const int count = static_cast<int>(n) + (Random() < n - std::floor(n) ? 1 : 0);
            for (int k = 0; k < count; ++k) Spawn(at, e.color, std::max(e.lifetime, 0.1f), 4);
        } else {
            auto& e = static_cast<ParticleEffect&>(*c);
            if (!e.isPlaying()) continue;
            const int count = static_cast<int>(60 * dt) + (Random() < 0.5f ? 1 : 0);
            for (int k = 0; k < count; ++k) Spawn(at, e.color, 0.8f, 6);
        }
    }
}

}  // namespace eng
