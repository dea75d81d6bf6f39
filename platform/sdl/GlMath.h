#pragma once
// Column-major 4×4 matrices for the renderer (GL's layout).
#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace sdl {

// A colour channel in [0, 1] as the byte GL reads, clamped and rounded.
inline uint8_t UnitToByte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

inline Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ) {
    Mat4 p;
    const float f = 1.0f / std::tan(fovYDeg * eng::kDeg2Rad * 0.5f);
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farZ + nearZ) / (nearZ - farZ);
    p.m[11] = -1;
    p.m[14] = 2 * farZ * nearZ / (nearZ - farZ);
    p.m[15] = 0;
    return p;
}

// The camera's basis: right, up and the way it looks, in world space.
struct CameraBasis {
    eng::Vec3 position, right, up, forward;
};

inline CameraBasis BasisOf(eng::Vec3 position, eng::Quat rotation) {
    return {position, rotation.Rotate({1, 0, 0}), rotation.Rotate({0, 1, 0}),
            rotation.Rotate({0, 0, 1})};
}

// World to view space: x right, y up, looking down -z.
inline Mat4 ViewMatrix(const CameraBasis& c) {
    Mat4 v;
    const eng::Vec3 r = c.right, u = c.up, f = c.forward;
    v.at(0, 0) = r.x;
    v.at(0, 1) = r.y;
    v.at(0, 2) = r.z;
    v.at(1, 0) = u.x;
    v.at(1, 1) = u.y;
    v.at(1, 2) = u.z;
    v.at(2, 0) = -f.x;
    v.at(2, 1) = -f.y;
    v.at(2, 2) = -f.z;
    v.at(0, 3) = -eng::Dot(r, c.position);
    v.at(1, 3) = -eng::Dot(u, c.position);
    v.at(2, 3) = eng::Dot(f, c.position);
    return v;
}

}  // namespace sdl
