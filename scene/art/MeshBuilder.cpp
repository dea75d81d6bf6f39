/*
 * Appends simple shapes to the vertex and index arrays of one mesh. A shape works out its corners
 * in local space; Vertex carries them through the current placement and stamps them with the
 * current colour and texture coordinate, and Tri then joins them by index. Placement, colour,
 * texture coordinate and the open-bottom switch are held state, so they must be set before the
 * shapes they are meant for. Build hands the mesh over and leaves the builder empty for another
 * one.
 */
#include "scene/art/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace scene::art {

using eng::Vec2;
using eng::Vec3;

namespace {
constexpr float kPi = 3.14159265358979f;
}

Vec3 Normalized(Vec3 v) {
    float m = v.magnitude();
    // A vector too short to have a direction becomes straight up, which avoids a division by
    // almost zero.
    return m > 1e-8f ? v / m : Vec3{0, 1, 0};
}

// Replaces the placement whole; it does not add to the one before.
void MeshBuilder::Place(Vec3 at, eng::Quat rot, Vec3 scale) {
    at_ = at;
    rot_ = rot;
    scale_ = scale;
}

void MeshBuilder::Paint(eng::Color c, float tint) {
    // The tint takes the place of the colour's own alpha, so c.a has no effect.
    color_ = {c.r, c.g, c.b, tint};
}

Vec3 MeshBuilder::P(Vec3 local) const {
    // Scale first, then turn, then move: the scale acts along the shape's own axes.
    return at_ + rot_.Rotate(local.Scaled(scale_));
}

Vec3 MeshBuilder::N(Vec3 local) const {
    // Normals go through the inverse scale so squashed shapes stay lit right.
    Vec3 n{local.x / scale_.x, local.y / scale_.y, local.z / scale_.z};
    return Normalized(rot_.Rotate(n));
}

uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n) {
    // The four arrays grow together, so one index serves them all.
    mesh_.vertices.push_back(P(p));
    mesh_.normals.push_back(N(n));
    mesh_.uvs.push_back(uv_);
    mesh_.colors.push_back(color_);
    return static_cast<uint32_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::Tri(uint32_t a, uint32_t b, uint32_t c) {
    // A pole of a sphere or the tip of a cone makes triangles without area:
    // nothing to draw.
    const std::vector<Vec3>& v = mesh_.vertices;
    // Compares placed positions, not indices: corners closer than 1e-6 count as one.
    auto same = [&](uint32_t i, uint32_t j) {
        const Vec3 d = v[i] - v[j];
        return eng::Dot(d, d) < 1e-12f;
    };
    if (same(a, b) || same(b, c) || same(a, c)) return;
    mesh_.indices.push_back(a);
    mesh_.indices.push_back(b);
    mesh_.indices.push_back(c);
}

void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // The first three corners set the normal for all four. The corners get vertices of their own,
    // so the edges between faces stay sharp.
    Vec3 n = Normalized(eng::Cross(b - a, c - a));
    uint32_t i = Vertex(a, n), j = Vertex(b, n), k = Vertex(c, n), l = Vertex(d, n);
    Tri(i, j, k);
    Tri(i, k, l);
}

void MeshBuilder::Box(Vec3 c, Vec3 s) {
    Frustum(c, s, 0, 0);
}

void MeshBuilder::Frustum(Vec3 c, Vec3 s, float taperX, float taperZ) {
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    const float tx = x * (1 - taperX), tz = z * (1 - taperZ);
    // The world bends per vertex: a long shape is cut into short pieces
    // along z so that it follows the curve with what stands on it.
    const int pieces = std::max(1, static_cast<int>(std::ceil(s.z / kMaxRun)));
    auto at = [&](int k, float half) {
        return -half + 2 * half * static_cast<float>(k) / static_cast<float>(pieces);
    };
    for (int k = 0; k < pieces; ++k) {
        // Bottom and top are cut into the same number of pieces, so neighbours share their corners
        // even when the top is shorter.
        const float b0z = at(k, z), b1z = at(k + 1, z), t0z = at(k, tz), t1z = at(k + 1, tz);
        // Bottom corners b*, top corners t*.
        Vec3 b0 = c + Vec3{-x, -y, b0z}, b1 = c + Vec3{x, -y, b0z}, b2 = c + Vec3{x, -y, b1z},
             b3 = c + Vec3{-x, -y, b1z};
        Vec3 t0 = c + Vec3{-tx, y, t0z}, t1 = c + Vec3{tx, y, t0z}, t2 = c + Vec3{tx, y, t1z},
             t3 = c + Vec3{-tx, y, t1z};
        Quad(t0, t3, t2, t1);                       // top
        if (!openBottom_) Quad(b0, b1, b2, b3);     // bottom
        if (k == 0) Quad(b0, t0, t1, b1);           // -z
        if (k == pieces - 1) Quad(b2, t2, t3, b3);  // +z
        Quad(b3, t3, t0, b0);                       // -x
        Quad(b1, t1, t2, b2);                       // +x
    }
}

void MeshBuilder::Pane(Vec3 c, Vec3 s, Vec3 out) {
    // The face toward `out` and, on a side wall, the edge toward -z: the
    // side that every view along the track meets.
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    const Vec3 b0 = c + Vec3{-x, -y, -z}, b1 = c + Vec3{x, -y, -z}, b2 = c + Vec3{x, -y, z},
               b3 = c + Vec3{-x, -y, z};
    const Vec3 t0 = c + Vec3{-x, y, -z}, t1 = c + Vec3{x, y, -z}, t2 = c + Vec3{x, y, z},
               t3 = c + Vec3{-x, y, z};
    if (out.x > 0.5f)
        Quad(b1, t1, t2, b2);
    else if (out.x < -0.5f)
        Quad(b3, t3, t0, b0);
    else if (out.y > 0.5f)
        Quad(t0, t3, t2, t1);
    else if (out.y < -0.5f)
        Quad(b0, b1, b2, b3);
    else if (out.z > 0.5f)
        Quad(b2, t2, t3, b3);
    // For an `out` of -z no branch above has matched, and this quad is the face itself. For +z it
    // is left out.
    if (out.z < 0.5f) Quad(b0, t0, t1, b1);  // -z
}

void MeshBuilder::Cylinder(Vec3 base, float r0, float r1, float h, int seg, bool caps) {
    // Tilts the side normals upward when the shape narrows: radii 2 and 0 over a height of 4 give
    // 0.5. A height of 0 divides by 1 instead.
    const float slope = (r0 - r1) / (h > 0 ? h : 1);
    uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    for (int i = 0; i <= seg; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
        float cx = std::sin(a), cz = std::cos(a);
        Vec3 n = Normalized({cx, slope, cz});
        Vertex(base + Vec3{cx * r0, 0, cz * r0}, n);
        Vertex(base + Vec3{cx * r1, h, cz * r1}, n);
    }
    for (int i = 0; i < seg; ++i) {
        // Each step added a bottom and a top vertex, so b and b + 1 are this pair and b + 2 and b
        // + 3 the next. The ring repeats its first pair at the end, so no index wraps.
        uint32_t b = first + static_cast<uint32_t>(2 * i);
        Tri(b, b + 3, b + 1);
        Tri(b, b + 2, b + 3);
    }
    if (!caps) return;
    for (int top = 0; top < 2; ++top) {
        float r = top ? r1 : r0;
        // The tip of a cone needs no disc.
        if (r <= 0) continue;
        Vec3 n{0, top ? 1.0f : -1.0f, 0};
        Vec3 mid = base + Vec3{0, top ? h : 0, 0};
        uint32_t m = Vertex(mid, n);
        uint32_t ring = static_cast<uint32_t>(mesh_.vertices.size());
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
            Vertex(mid + Vec3{std::sin(a) * r, 0, std::cos(a) * r}, n);
        }
        for (int i = 0; i < seg; ++i) {
            uint32_t u = ring + static_cast<uint32_t>(i);
            // The order is reversed for the bottom disc so that its front side faces down.
            if (top)
                Tri(m, u, u + 1);
            else
                Tri(m, u + 1, u);
        }
    }
}

void MeshBuilder::CylinderZ(Vec3 base, float r, float depth, int seg) {
    // A y-cylinder turned to lie along +z.
    Vec3 at = at_, scale = scale_;
    eng::Quat rot = rot_;
    // Place replaces the placement, so the old one is worked in here by hand: P(base) still uses
    // it, and its rotation comes before the quarter turn.
    Place(P(base), rot_ * eng::Quat::Euler(90, 0, 0), scale_);
    Cylinder({}, r, r, depth, seg, true);
    // Puts the caller's placement back for the shapes that follow.
    Place(at, rot, scale);
}

void MeshBuilder::Sphere(Vec3 c, Vec3 radii, int rings, int seg) {
    uint32_t first = static_cast<uint32_t>(mesh_.vertices.size());
    for (int j = 0; j <= rings; ++j) {
        float v = kPi * static_cast<float>(j) / static_cast<float>(rings);
        for (int i = 0; i <= seg; ++i) {
            float u = 2 * kPi * static_cast<float>(i) / static_cast<float>(seg);
            Vec3 n{std::sin(v) * std::sin(u), -std::cos(v), std::sin(v) * std::cos(u)};
            Vec3 p{n.x * radii.x, n.y * radii.y, n.z * radii.z};
            // On a stretched sphere the normal is not the direction from the centre; dividing by
            // the radii once more gives the true one. No radius may be 0.
            Vec3 nn{n.x / radii.x, n.y / radii.y, n.z / radii.z};
            Vertex(c + p, Normalized(nn));
        }
    }
    const uint32_t row = static_cast<uint32_t>(seg + 1);
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            uint32_t a = first + static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
            // In the bottom row a and a + 1 are the same point, so Tri drops this triangle and the
            // second one closes the pole.
            Tri(a, a + 1, a + row + 1);
            Tri(a, a + row + 1, a + row);
        }
}

void MeshBuilder::Prism(Vec3 c, Vec3 s) {
    const float x = s.x / 2, y = s.y / 2, z = s.z / 2;
    Vec3 l0 = c + Vec3{-x, -y, -z}, r0 = c + Vec3{x, -y, -z}, t0 = c + Vec3{0, y, -z};
    Vec3 l1 = c + Vec3{-x, -y, z}, r1 = c + Vec3{x, -y, z}, t1 = c + Vec3{0, y, z};
    Quad(l0, l1, t1, t0);
    Quad(r0, t0, t1, r1);
    Quad(l0, r0, r1, l1);
    Vec3 nf{0, 0, -1}, nb{0, 0, 1};
    // The gable ends get their own vertices, since their normals differ from those of the slopes.
    uint32_t a = Vertex(l0, nf), b = Vertex(t0, nf), d = Vertex(r0, nf);
    Tri(a, b, d);
    a = Vertex(l1, nb);
    b = Vertex(r1, nb);
    d = Vertex(t1, nb);
    Tri(a, b, d);
}

void MeshBuilder::GroundQuad(Vec3 c, float w, float d) {
    Vec3 up{0, 1, 0};
    // The corners need coordinates of their own; the caller's is put back before returning.
    const Vec2 keep = uv_;
    const float x = w / 2, z = d / 2;
    uv_ = {0, 0};
    uint32_t a = Vertex(c + Vec3{-x, 0, -z}, up);
    uv_ = {0, 1};
    uint32_t b = Vertex(c + Vec3{-x, 0, z}, up);
    uv_ = {1, 1};
    uint32_t e = Vertex(c + Vec3{x, 0, z}, up);
    uv_ = {1, 0};
    uint32_t f = Vertex(c + Vec3{x, 0, -z}, up);
    uv_ = keep;
    Tri(a, b, e);
    Tri(a, e, f);
}

std::shared_ptr<eng::Mesh> MeshBuilder::Build(const std::string& name) {
    auto m = std::make_shared<eng::Mesh>(std::move(mesh_));
    m->name = name;
    // A moved-from mesh has no promised content, so it is cleared explicitly. Reset then clears
    // the placement, but paint, texture coordinate and the open-bottom switch carry over.
    mesh_ = {};
    Reset();
    return m;
}

}  // namespace scene::art
