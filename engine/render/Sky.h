#pragma once
// The sky as one mesh around the camera, so that it is drawn by the world's
// own program (on software GL a program of its own cost a first frame about
// 150 ms of shader compiling): a dome shaded from the horizon's colour up to
// the zenith's, and cartoon clouds a little in front of it. Below the
// horizon the sky is the horizon's colour: the backend clears to it. The mesh is in
// directions from the camera, world-aligned; the backend draws it past every
// object. Each vertex carries, besides its colour, the cloud's density (uv.x)
// and how white the cloud is there (uv.y); the fragment shader turns density
// into a soft edge, so the clouds stay round however coarse the mesh.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderData.h"

namespace eng {

struct SkyMesh {
    // Position, normal, uv, colour: the world pass's merged vertex layout.
    static constexpr size_t kFloats = 12;
    // The dome's radius; the clouds hang in front of it, at kCloudRadius.
    static constexpr float kDomeRadius = 1.0f;
    static constexpr float kCloudRadius = 0.9f;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    // Each cloud's vertices, a grid of `rows` rows of `cols`, and its
    // indices; the clouds follow the dome in the index list, in bearing
    // order, so those in view can be drawn alone. `bearing` is the middle,
    // `halfSpan` half the width, both in degrees.
    struct Cloud {
        uint32_t first, rows, cols;
        uint32_t firstIndex, indexCount;
        float bearing, halfSpan;
    };
    // The dome's indices come first, column by column from bearing 0 on,
    // each column spanning 360 / domeColumns degrees.
    uint32_t domeIndices = 0, domeColumns = 1;
    std::vector<Cloud> clouds;
    size_t vertexCount() const { return vertices.size() / kFloats; }
};

// The dome's colour toward unit direction `dir`: the horizon's colour at and
// below the horizon, rising to the zenith's.
Color SkyGradient(Vec3 dir, Color horizon, Color zenith);

// Where a cloud's density turns white, as the fragment shader reads it.
float CloudCover(float density);

// The whole sky for these colours. The clouds' shapes and places are fixed.
SkyMesh BuildSky(Color horizon, Color zenith);

}  // namespace eng
