/*
 * Gives the engine its small value types for points, turns and placements, with scalar helpers
 * around them. A Quat product and an Affine product both apply the right-hand side first, so a
 * parent goes on the left of its child. Affine::Of turns a position, a Quat and a scale into one
 * map; it expects a Quat of unit length, as Rotate and Inverse do, and nothing here normalises
 * one. Equality compares floats exactly, with no tolerance.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <limits>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    constexpr Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
};

inline float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}
// t is not clamped: 0 gives a, 1 gives about b, and 1.5 runs half the distance past b.
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr bool operator==(const Quat&) const = default;
    static constexpr Quat identity() { return {}; }
    // Rotation from Euler angles in degrees, applied z, then x, then y.
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    // Negative angles come back with 360 added, so a turn of -30 about x reads as 330.
    Vec3 EulerAngles() const;
    Quat operator*(const Quat& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    // Rotates without building a matrix. A turn of 90 about y has y = w = 0.707; for v = (0, 0,
    // 1), t is (1.414, 0, 0), t * w adds (1, 0, 0) and the last cross product takes the z away,
    // leaving (1, 0, 0).
    Vec3 Rotate(Vec3 v) const {
        Vec3 u{x, y, z};
        Vec3 t = Cross(u, v) * 2.0f;
        return v + t * w + Cross(u, t);
    }
    // Flips the axis and keeps w, which undoes the turn only at unit length.
    Quat Inverse() const { return {-x, -y, -z, w}; }
};

// Object space to world space: the linear part by columns, then the offset.
struct Affine {
    Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};
    Vec3 t;
    Vec3 Apply(Vec3 p) const { return c0 * p.x + c1 * p.y + c2 * p.z + t; }
    Vec3 ApplyLinear(Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
    // This map after `inner`.
    Affine operator*(const Affine& inner) const {
        // The inner columns are directions and take the linear part alone; the inner offset is a
        // point, so it also gets this map's offset.
        return {ApplyLinear(inner.c0), ApplyLinear(inner.c1), ApplyLinear(inner.c2),
                Apply(inner.t)};
    }
    // Rotation, then scale along the rotated axes, then the offset.
    static Affine Of(Vec3 position, const Quat& q, Vec3 scale) {
        const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
        const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        // Each column is where one local axis lands, times that axis's scale. With 90 about y and
        // scale.x = 2, yy and wy are 0.5, so c0 is (0, 0, -2).
        return {Vec3{1 - 2 * (yy + zz), 2 * (xy + wz), 2 * (xz - wy)} * scale.x,
                Vec3{2 * (xy - wz), 1 - 2 * (xx + zz), 2 * (yz + wx)} * scale.y,
                Vec3{2 * (xz + wy), 2 * (yz - wx), 1 - 2 * (xx + yy)} * scale.z, position};
    }
};

constexpr float kDeg2Rad = 0.017453292519943295f;

// A NaN fails both comparisons and comes back as NaN.
inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float LerpF(float a, float b, float t) {
    return a + (b - a) * t;
}
// Moves `from` towards `to` by at most `maxDelta`, never overshooting.
inline float MoveTowards(float from, float to, float maxDelta) {
    // Returning `to` itself makes the arrival exact, so callers can test for it with ==: from 9.5
    // to 10 by 1 gives 10.
    if (std::fabs(to - from) <= maxDelta) return to;
    return from + (to > from ? maxDelta : -maxDelta);
}

// Counters (coins, scores, counts) stop at the ends of int instead of
// wrapping: a full purse stays full, it never turns into a debt.
constexpr int SaturatingAdd(int a, int b) {
    const int64_t s = static_cast<int64_t>(a) + b;
    if (s > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (s < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(s);
}
constexpr int SaturatingMul(int a, int b) {
    // The product of two 32-bit ints fits in 64 bits, so it is exact before it is compared with
    // the limits.
    const int64_t p = static_cast<int64_t>(a) * b;
    if (p > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (p < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(p);
}
// The int nearest to `v` within int's range (NaN gives 0); a plain cast of a
// value out of range is undefined.
constexpr int SaturatingInt(double v) {
    // NaN is the one value unequal to itself; it must leave here, as it would pass both range
    // checks and reach the cast.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(v);
}

}  // namespace eng
