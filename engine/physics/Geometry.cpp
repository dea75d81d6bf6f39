#include "engine/physics/Geometry.h"

#include <limits>

namespace eng::physics {

namespace {
// Newton steps on a convex distance converge in a handful of steps; the cap
// only matters for near-grazing passes.
constexpr int kIterations = 24;
}  // namespace

Affine WorldAffine(const Transform& tr) {
    const Quat& q = tr.localRotation;
    const Vec3 s = tr.localScale;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Affine local;
    local.c0 = Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * s.x;
    local.c1 = Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * s.y;
    local.c2 = Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * s.z;
    local.t = tr.localPosition;
    const Transform* parent = tr.parent();
    if (!parent) return local;
    const Affine up = WorldAffine(*parent);
    return {up.ApplyLinear(local.c0), up.ApplyLinear(local.c1), up.ApplyLinear(local.c2),
            up.Apply(local.t)};
}

Vec3 LeastOverlapAxis(const RoundedBox& a, const RoundedBox& b, float& depth) {
    const float alo[3] = {a.lo.x, a.lo.y, a.lo.z}, ahi[3] = {a.hi.x, a.hi.y, a.hi.z};
    const float blo[3] = {b.lo.x, b.lo.y, b.lo.z}, bhi[3] = {b.hi.x, b.hi.y, b.hi.z};
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    depth = std::numeric_limits<float>::max();
    Vec3 n = axes[1];
    for (int i = 0; i < 3; ++i) {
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
        if (closing <= 0) return {};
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
    return false;
}

}  // namespace eng::physics
