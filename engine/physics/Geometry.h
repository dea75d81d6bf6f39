#pragma once
// Shape maths of the physics layer. Every volume is a box "core" grown by a
// radius: a box has radius 0, a sphere a point core, an upright capsule a
// vertical segment core. The distance between two volumes is the gap between
// their cores less both radii, so every test is exact and cheap, and under a
// straight move that distance is convex in time, which makes sweeps a short
// root search instead of sampling.
#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng::physics {

using eng::Affine;

// The transform's own cached map to world space.
inline const Affine& WorldAffine(const Transform& t) {
    return t.localToWorld();
}

struct Aabb {
    Vec3 lo, hi;
    bool Overlaps(const Aabb& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y &&
               lo.z <= o.hi.z && o.lo.z <= hi.z;
    }
    Aabb Union(const Aabb& o) const {
        return {{std::min(lo.x, o.lo.x), std::min(lo.y, o.lo.y), std::min(lo.z, o.lo.z)},
                {std::max(hi.x, o.hi.x), std::max(hi.y, o.hi.y), std::max(hi.z, o.hi.z)}};
    }
    Aabb Grown(float by) const { return {lo - Vec3{by, by, by}, hi + Vec3{by, by, by}}; }
};

struct RoundedBox {
    Vec3 lo, hi;  // the core
    float radius = 0;
    Aabb Bounds() const { return Aabb{lo, hi}.Grown(radius); }
    RoundedBox Shifted(Vec3 d) const { return {lo + d, hi + d, radius}; }
};

// Per axis, how far a's core lies beyond b's (signed, pointing from b to a);
// zero on axes where the cores overlap.
inline Vec3 Separation(const RoundedBox& a, const RoundedBox& b) {
    auto axis = [](float alo, float ahi, float blo, float bhi) {
        if (alo > bhi) return alo - bhi;
        if (blo > ahi) return ahi - blo;
        return 0.0f;
    };
    return {axis(a.lo.x, a.hi.x, b.lo.x, b.hi.x), axis(a.lo.y, a.hi.y, b.lo.y, b.hi.y),
            axis(a.lo.z, a.hi.z, b.lo.z, b.hi.z)};
}

// The way out of b for a when their cores overlap: the axis of least overlap.
// Returns the unit direction and writes the core overlap along it.
Vec3 LeastOverlapAxis(const RoundedBox& a, const RoundedBox& b, float& depth);

struct SweepHit {
    bool hit = false;
    float t = 1;  // fraction of the move
    Vec3 normal;  // from b towards a
};

// When a, moving by d, first comes within `gap` of b (within `tol`). A move
// that starts already there counts only when it closes in further.
SweepHit Sweep(const RoundedBox& a, Vec3 d, const RoundedBox& b, float gap, float tol);

// Whether a touches b anywhere along its move by d.
bool SweptOverlap(const RoundedBox& a, Vec3 d, const RoundedBox& b);

}  // namespace eng::physics
