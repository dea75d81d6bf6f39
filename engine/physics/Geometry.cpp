/*
 * Finds how two rounded boxes separate and when one moving in a straight line reaches the other.
 * Both sweeps measure the gap between cores, divide it by the closing speed and step forward until
 * the gap is within tolerance. Sweep falls back on LeastOverlapAxis when the cores already
 * overlap.
 */
#include "engine/physics/Geometry.h"

#include <limits>

namespace eng::physics {

namespace {
// Newton steps on a convex distance converge in a handful of steps; the cap
// only matters for near-grazing passes.
constexpr int kIterations = 24;
}  // namespace

Vec3 LeastOverlapAxis(const RoundedBox& a, const RoundedBox& b, float& depth) {
    const float alo[3] = {a.lo.x, a.lo.y, a.lo.z}, ahi[3] = {a.hi.x, a.hi.y, a.hi.z};
    const float blo[3] = {b.lo.x, b.lo.y, b.lo.z}, bhi[3] = {b.hi.x, b.hi.y, b.hi.z};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    depth = std::numeric_limits<float>::max();
    Vec3 n = axes[1];
    for (int i = 0; i < 3; ++i) {
        // Travel needed to leave b through its high or low side: a 0..2 against b 1..4 gives up 4
        // and down 1, so a leaves downwards by 1.
        const float up = bhi[i] - alo[i], down = ahi[i] - blo[i];
        if (up < depth) depth = up, n = axes[i];
        if (down < depth) depth = down, n = -axes[i];
    }
    return n;
}

SweepHit Sweep(const RoundedBox& a, Vec3 d, const RoundedBox& b, float gap, float tol) {
    const float reach = a.radius + b.radius + gap;
    float t = 0;
    Vec3 n;
    for (int i = 0; i < kIterations; ++i) {
        const RoundedBox at = a.Shifted(d * t);
        const Vec3 s = Separation(at, b);
        const float len = s.magnitude();
        if (len <= 0) {
            // Cores overlap: only possible when the move started inside.
            float depth;
            n = LeastOverlapAxis(at, b, depth);
            return Dot(n, d) < 0 ? SweepHit{true, t, n} : SweepHit{};
        }
        n = s / len;
        const float f = len - reach;
        const float closing = -Dot(n, d);
        if (f <= tol) return closing > 0 ? SweepHit{true, t, n} : SweepHit{};
        // The distance is convex in time, so once it stops shrinking it cannot shrink later in the
        // move.
        if (closing <= 0) return {};
        // With 4 left to close and a closing speed of 8 per full move, t advances by 0.5.
        t += f / closing;
        if (t > 1) return {};
    }
    // Not converged: stopping here is short of contact, so still safe.
    return {true, t, n};
}

bool SweptOverlap(const RoundedBox& a, Vec3 d, const RoundedBox& b) {
    const float reach = a.radius + b.radius;
    const float tol = 1e-4f * std::max(1.0f, reach);
    float t = 0;
    for (int i = 0; i < kIterations; ++i) {
        const Vec3 s = Separation(a.Shifted(d * t), b);
        const float len = s.magnitude();
        if (len - reach <= tol) return true;
        const float closing = -Dot(s / len, d);
        if (closing <= 0) return false;
        t += (len - reach) / closing;
        if (t > 1) return false;
    }
    // Unlike Sweep, running out of steps counts as a miss here.
    return false;
}

}  // namespace eng::physics
