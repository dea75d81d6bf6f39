#include "engine/render/Sky.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kRad = 3.14159265f / 180.0f;

float Smoothstep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A direction from its elevation and its bearing (0 is straight down the
// track, +z), both in degrees.
Vec3 Direction(float elevation, float bearing) {
    const float e = elevation * kRad, b = bearing * kRad;
    return {std::cos(e) * std::sin(b), std::sin(e), std::cos(e) * std::cos(b)};
}

void PutVertex(SkyMesh& m, Vec3 dir, float radius, float density, float white, Color c) {
    const float v[SkyMesh::kFloats] = {
        dir.x * radius, dir.y * radius, dir.z * radius, 0, 1, 0, density, white, c.r, c.g, c.b, 0};
    m.vertices.insert(m.vertices.end(), v, v + SkyMesh::kFloats);
}

// Quads between `rows` rows of `cols` vertices each, from vertex `base` on.
void Grid(SkyMesh& m, uint32_t base, uint32_t rows, uint32_t cols) {
    for (uint32_t r = 0; r + 1 < rows; ++r)
        for (uint32_t c = 0; c + 1 < cols; ++c) {
            const uint32_t a = base + r * cols + c, b = a + cols;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// The dome's rows, in degrees: from the horizon up (below it the sky is the
// horizon's colour, which the backend clears to), close together low down,
// where the shading changes fastest, and under the clouds, whose edges lie
// on it.
std::vector<float> DomeRows() {
    std::vector<float> rows = {0, 0.25f, 0.5f, 1, 1.5f, 2, 3, 4, 5, 6};
    for (float e = 7.5f; e < 45; e += 1.5f) rows.push_back(e);
    for (float e = 45; e < 90; e += 3) rows.push_back(e);
    rows.push_back(90);
    return rows;
}

struct Puff {
    float x, y, r;  // degrees across the cloud, up from its base, radius
};

// A small generator of its own: the clouds are the same on every run and
// take nothing from the game's numbers.
struct Numbers {
    uint32_t s = 0x2545f491u;
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// One cloud: puffs of a few sizes on a flat base, on a grid of its own whose
// edge has no density, so it meets the dome without a seam.
struct Cloud {
    static constexpr uint32_t kCols = 30, kRows = 14;
    float width, height, base, margin;
    std::vector<Puff> puffs;

    explicit Cloud(Numbers& n) {
        // Low: the cameras look down on the track and see little more than
        // ten degrees above the horizon.
        width = n.Range(10, 20);
        height = width * n.Range(0.28f, 0.36f);
        base = n.Range(1, 5);
        margin = height * 0.5f;
        const int count = 3 + static_cast<int>(n.Next() * 3);
        for (int i = 0; i < count; ++i) {
            // Biggest in the middle.
            const float t = static_cast<float>(i) / static_cast<float>(count - 1);
            const float r =
                height * (0.55f + 0.45f * std::sin(t * 3.14159265f)) * n.Range(0.85f, 1.1f);
            const float x = (t - 0.5f) * (width - 1.2f * height) + n.Range(-0.08f, 0.08f) * width;
            puffs.push_back({x, r * 0.55f, r});
        }
    }
    float x0() const { return -width * 0.5f - margin; }
    float y0() const { return -margin; }
    float y1() const { return height * 1.4f + margin; }
    // Half its span in bearing, widest at its top.
    float HalfSpan() const { return -x0() / std::cos((base + y1()) * kRad); }

    void Put(SkyMesh& m, float bearing, Color horizon, Color zenith) const {
        const uint32_t first = static_cast<uint32_t>(m.vertexCount());
        const uint32_t firstIndex = static_cast<uint32_t>(m.indices.size());
        for (uint32_t r = 0; r < kRows; ++r) {
            const float y = y0() + (y1() - y0()) * static_cast<float>(r) / (kRows - 1);
            const float elevation = base + y;
            for (uint32_t c = 0; c < kCols; ++c) {
                const float x = x0() * (1 - 2 * static_cast<float>(c) / (kCols - 1));
                float density = 0;
                if (r > 0 && c > 0 && r + 1 < kRows && c + 1 < kCols) {
                    for (const Puff& p : puffs) {
                        const float dx = (x - p.x) / p.r, dy = (y - p.y) / p.r;
                        density = std::max(density, 1 - (dx * dx + dy * dy));
                    }
                    // Flat underneath.
                    density *= Smoothstep(-0.25f * height, 0.2f * height, y);
                }
                // Whiter on top, the sky showing through underneath.
                const float white = 0.55f + 0.25f * std::clamp(y / height, 0.0f, 1.0f);
                const Vec3 dir = Direction(elevation, bearing + x / std::cos(elevation * kRad));
                PutVertex(m, dir, SkyMesh::kCloudRadius, std::max(density, 0.0f), white,
                          SkyGradient(dir, horizon, zenith));
            }
        }
        Grid(m, first, kRows, kCols);
        m.clouds.push_back({first, kRows, kCols, firstIndex,
                            static_cast<uint32_t>(m.indices.size()) - firstIndex, bearing,
                            HalfSpan()});
    }
};

}  // namespace

Color SkyGradient(Vec3 dir, Color horizon, Color zenith) {
    const float h = std::pow(std::clamp(dir.y, 0.0f, 1.0f), 0.55f);
    return {horizon.r + (zenith.r - horizon.r) * h, horizon.g + (zenith.g - horizon.g) * h,
            horizon.b + (zenith.b - horizon.b) * h, 1};
}

float CloudCover(float density) {
    return Smoothstep(0.55f, 0.8f, density);
}

SkyMesh BuildSky(Color horizon, Color zenith) {
    SkyMesh m;
    const std::vector<float> rows = DomeRows();
    constexpr uint32_t kCols = 25;  // the last meets the first
    for (float e : rows)
        for (uint32_t c = 0; c < kCols; ++c) {
            const Vec3 dir = Direction(e, 360.0f * static_cast<float>(c) / (kCols - 1));
            PutVertex(m, dir, SkyMesh::kDomeRadius, 0, 0, SkyGradient(dir, horizon, zenith));
        }
    // Column by column, so that the columns in view are one run of indices
    // (two where the run wraps round).
    const uint32_t rowCount = static_cast<uint32_t>(rows.size());
    for (uint32_t c = 0; c + 1 < kCols; ++c)
        for (uint32_t r = 0; r + 1 < rowCount; ++r) {
            const uint32_t a = r * kCols + c, b = a + kCols;
            m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    m.domeIndices = static_cast<uint32_t>(m.indices.size());
    m.domeColumns = kCols - 1;
    // Side by side all the way round, none over another: one drawn over
    // another would cut it off with its clear edge.
    Numbers n;
    // From a little left of straight ahead, where every camera looks.
    constexpr float kStart = -24;
    float bearing = kStart;
    for (;;) {
        const Cloud cloud(n);
        const float gap = n.Range(1, 7);
        const float at = bearing + gap + cloud.HalfSpan();
        if (at + cloud.HalfSpan() > kStart + 360) break;
        cloud.Put(m, at, horizon, zenith);
        bearing = at + cloud.HalfSpan();
    }
    return m;
}

}  // namespace eng
