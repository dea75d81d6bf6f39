/*
 * Draws floats and integers from one state shared by every caller, so each draw changes what the
 * next caller gets.
 */
#include "engine/core/Random.h"

namespace eng {
namespace {
uint64_t g_state[2] = {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull};

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(uint64_t seed) {
    uint64_t s = seed;
    // SplitMix advances s and maps distinct inputs to distinct outputs, so the two words differ
    // and are never both zero, a state Next() could not leave.
    g_state[0] = SplitMix(s);
    g_state[1] = SplitMix(s);
}

// xorshift128+: small, fast, and the same everywhere.
uint64_t Random::Next() {
    uint64_t s1 = g_state[0];
    const uint64_t s0 = g_state[1];
    g_state[0] = s0;
    s1 ^= s1 << 23;
    g_state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return g_state[1] + s0;
}

float Random::value() {
    // 24 random bits over 2^24 - 1 so that both 0 and 1 can come up.
    return static_cast<float>(Next() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int Random::Range(int min, int max) {
    // An empty range returns without a draw and keeps span from being 0 in the modulo.
    if (max <= min) return min;
    // Widened first because the difference can exceed an int: -2000000000 to 2000000000 spans
    // 4000000000.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

}  // namespace eng
