#pragma once
#include <cstdint>

namespace eng {

// The one shared generator of the game. Its sequence depends only on the seed,
// on every platform, so a seed and a script replay a run exactly.
class Random {
  public:
    static void InitState(uint64_t seed);
    // Uniform float in [0, 1], both ends included.
    static float value();
    // Uniform float in [min, max].
    static float Range(float min, float max);
    // Uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);

  private:
    static uint64_t Next();
};

}  // namespace eng
