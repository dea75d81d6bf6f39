#pragma once
// Builds meshes from primitives. Vertex colours carry the look; their alpha
// says how much the material's colour tints the vertex (1: fully, as a plain
// material would; 0: the art's own colour stays), so one train mesh can be
// red or green while its windows keep their glass colour.
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace scene::art {

class MeshBuilder {
  public:
    // Placement applied to the shapes added after it.
    void Place(eng::Vec3 at, eng::Quat rot = eng::Quat::identity(), eng::Vec3 scale = {1, 1, 1});
    void Reset() { Place({}); }
    // Colour of the next shapes and how much the material tints them.
    void Paint(eng::Color c, float tint = 0);
    // Texture coordinate of the next shapes (a cell of a palette texture).
    void Uv(eng::Vec2 uv) { uv_ = uv; }

    // Boxes longer than this along z are made of pieces no longer than it.
    static constexpr float kMaxRun = 5;

    void Box(eng::Vec3 center, eng::Vec3 size);
    // Boxes and frusta made while this is on have no bottom face: they
    // stand on the ground or on another shape, where no view sees under
    // them.
    void OpenBottom(bool on) { openBottom_ = on; }
    // A thin plate on a wall (a window, a door): its face toward `out` (an
    // axis) and its edge toward -z, which views along the track meet; the
    // other edges are too thin to see and the back lies on the wall.
    void Pane(eng::Vec3 center, eng::Vec3 size, eng::Vec3 out);
    // A box whose top is narrowed by `taper` (0..1) on x and z.
    void Frustum(eng::Vec3 center, eng::Vec3 size, float taperX, float taperZ);
    // Along +y from `base`; radii at bottom and top; optional caps.
    void Cylinder(eng::Vec3 base, float r0, float r1, float height, int segments, bool caps = true);
    // Along +z from `base` (discs facing the runner).
    void CylinderZ(eng::Vec3 base, float radius, float depth, int segments);
    void Sphere(eng::Vec3 center, eng::Vec3 radii, int rings, int segments);
    // A roof prism: ridge along z, `size` is the bounding box.
    void Prism(eng::Vec3 center, eng::Vec3 size);
    // One flat quad, corners in order around the face (front side by the
    // right-hand rule).
    void Quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d);
    // A flat quad facing up with texture coordinates 0..1 over it (blob
    // shadows take their soft edge from the texture).
    void GroundQuad(eng::Vec3 center, float width, float depth);

    size_t vertexCount() const { return mesh_.vertices.size(); }
    std::shared_ptr<eng::Mesh> Build(const std::string& name);

  private:
    uint32_t Vertex(eng::Vec3 p, eng::Vec3 n);
    void Tri(uint32_t a, uint32_t b, uint32_t c);
    eng::Vec3 P(eng::Vec3 local) const;
    eng::Vec3 N(eng::Vec3 local) const;

    eng::Mesh mesh_;
    eng::Vec3 at_, scale_{1, 1, 1};
    eng::Quat rot_;
    eng::Color color_{1, 1, 1, 0};
    eng::Vec2 uv_{0.5f, 0.5f};
    bool openBottom_ = false;
};

eng::Vec3 Normalized(eng::Vec3 v);

}  // namespace scene::art
